# The two set-up commands: `make run` and `make test`.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

SANITIZE_DIR ?= build-sanitize
TSAN_DIR ?= build-tsan
BENCH_DIR ?= build-release
BENCH_FLAGS ?=

.PHONY: deps deps-build program build run test install package test-sanitize test-tsan bench clean

# scripts/packages-build: what building and running need; scripts/packages-test:
# what the test suite adds.
deps-build:
	@scripts/install-deps build

deps:
	@scripts/install-deps build test

# The program alone (with its man page and package documents), without the
# tests or their packages.
program: deps-build
	cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j$$(nproc)

build: deps
	cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j$$(nproc)

# Every output of the examples (reports, index, corpus view) goes into one
# directory.
RUN_OUT ?= examples/out
run: program
	mkdir -p $(RUN_OUT)
	$(BUILD_DIR)/quarvel -o $(RUN_OUT) -d examples
	@echo "Reports, index and corpus view of the examples written into $(RUN_OUT)/; the index:"
	@echo "$(RUN_OUT)/quarvel-index.html"

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$$(nproc)

# CMake's install: the stripped binary, the man page, the copyright file,
# the changelog, the JSON layout and schema and the bash completion under
# CMAKE_INSTALL_PREFIX (/usr/local unless configured
# otherwise, or PREFIX=...), below DESTDIR when set.
PREFIX ?=
install: program
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --strip $(if $(PREFIX),--prefix "$(PREFIX)")

# The Debian package, quarvel_VERSION_ARCH.deb in the build directory.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# but for the document past 2 GiB (label large), which would take too long.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Sanitize $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j$$(nproc)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$$(nproc) -LE large

# The whole suite again under ThreadSanitizer (but for the large document); a
# data race fails its test.
test-tsan: deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Tsan $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) -j$$(nproc)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --test-dir $(TSAN_DIR) --output-on-failure -j$$(nproc) -LE large

# Speed and memory against xmlwf on generated documents (not part of `make test`).
bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) -j$$(nproc) --target quarvel
	bench/run --quarvel $(BENCH_DIR)/quarvel $(BENCH_FLAGS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(BENCH_DIR)
