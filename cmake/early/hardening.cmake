# Hardening of the release builds (the default RelWithDebInfo and Release):
# fortified libc calls, stack protector and stack clash protection,
# control-flow protection, position-independent executables, full RELRO with
# immediate binding. Included before any target exists, so that it applies
# to every target of the project. The Sanitize and fuzz builds stay as they
# are: their runtimes replace the same libc calls.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

set(QUARVEL_HARDENED_CONFIGS Release RelWithDebInfo)
# True when this (single-configuration) build is hardened; the packaging
# tests check the binary only then.
set(QUARVEL_HARDENED OFF)
if(NOT QUARVEL_FUZZ AND CMAKE_BUILD_TYPE IN_LIST QUARVEL_HARDENED_CONFIGS)
  set(QUARVEL_HARDENED ON)
endif()

if(NOT QUARVEL_FUZZ)
  # Level 3 needs __builtin_dynamic_object_size (GCC 12, clang 9).
  check_cxx_source_compiles([[
    int main() { char buffer[8]; return static_cast<int>(__builtin_dynamic_object_size(buffer, 0)); }
  ]] QUARVEL_HAVE_DYNAMIC_OBJECT_SIZE)
  if(QUARVEL_HAVE_DYNAMIC_OBJECT_SIZE)
    set(QUARVEL_FORTIFY_LEVEL 3)
  else()
    set(QUARVEL_FORTIFY_LEVEL 2)
  endif()
  # A toolchain that defines its own level would otherwise warn of a redefinition.
  set(QUARVEL_HARDENING_COMPILE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${QUARVEL_FORTIFY_LEVEL})
  # -fPIE rather than CMake's position-independent property, which gives the
  # static libraries -fPIC and its interposable calls.
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection -fPIE)
    string(MAKE_C_IDENTIFIER "QUARVEL_HAVE${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
      list(APPEND QUARVEL_HARDENING_COMPILE ${flag})
    endif()
  endforeach()

  string(JOIN "," configs ${QUARVEL_HARDENED_CONFIGS})
  set(hardened "$<CONFIG:${configs}>")
  add_compile_options("$<${hardened}:${QUARVEL_HARDENING_COMPILE}>")
  set(QUARVEL_HARDENING_LINK "LINKER:-z,relro,-z,now")
  if(QUARVEL_HAVE_fPIE)
    list(APPEND QUARVEL_HARDENING_LINK -pie)
  endif()
  add_link_options("$<${hardened}:${QUARVEL_HARDENING_LINK}>")
  unset(configs)
  unset(hardened)
endif()
