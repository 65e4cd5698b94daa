# Fuzz targets (libFuzzer), built only with clang and -DQUARVEL_FUZZ=ON;
# scripts/run-fuzzers drives them.
option(QUARVEL_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(QUARVEL_FUZZ)
  set(QUARVEL_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(quarvel_core PUBLIC ${QUARVEL_FUZZ_FLAGS})
  target_link_options(quarvel_core PUBLIC -fsanitize=address,undefined)
  foreach(target analysis markup_scanner utf8)
    add_executable(${target}_fuzzer ${CMAKE_SOURCE_DIR}/tests/fuzz/${target}_fuzzer.cpp)
    target_link_libraries(${target}_fuzzer PRIVATE quarvel_core)
    target_link_options(${target}_fuzzer PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
