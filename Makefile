# The two set-up commands: `make run` and `make test`.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: deps build run test clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j$$(nproc)

run: build
	./$(BUILD_DIR)/quarvel -d examples || true
	@echo "Reports written next to the examples: examples/*.stats.html"

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$$(nproc)

clean:
	rm -rf $(BUILD_DIR)
