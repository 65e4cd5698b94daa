# Build type "Sanitize": AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer, every finding fatal.
set(QUARVEL_SANITIZE_FLAGS "-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all")
set(CMAKE_C_FLAGS_SANITIZE "${QUARVEL_SANITIZE_FLAGS}" CACHE STRING "C flags of the Sanitize build type" FORCE)
set(CMAKE_CXX_FLAGS_SANITIZE "${QUARVEL_SANITIZE_FLAGS}" CACHE STRING "C++ flags of the Sanitize build type" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_SANITIZE "-fsanitize=address,undefined" CACHE STRING "Linker flags of the Sanitize build type" FORCE)

# Build type "Tsan": ThreadSanitizer, every finding fatal.
set(QUARVEL_TSAN_FLAGS "-O1 -g -fsanitize=thread -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS_TSAN "${QUARVEL_TSAN_FLAGS}" CACHE STRING "C flags of the Tsan build type" FORCE)
set(CMAKE_CXX_FLAGS_TSAN "${QUARVEL_TSAN_FLAGS}" CACHE STRING "C++ flags of the Tsan build type" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_TSAN "-fsanitize=thread" CACHE STRING "Linker flags of the Tsan build type" FORCE)
