# Compressed inputs are decoded with zlib, libbz2, liblzma and libzstd. Each
# library is opened (dlopen) when the first input of its format is met, so
# that a run without compressed inputs maps none of them: only their headers
# are needed to build.
include(CheckIncludeFileCXX)
foreach(header zlib.h bzlib.h lzma.h zstd.h zstd_errors.h)
  string(MAKE_C_IDENTIFIER ${header} variable)
  check_include_file_cxx(${header} QUARVEL_HAVE_${variable})
  if(NOT QUARVEL_HAVE_${variable})
    message(FATAL_ERROR "${header} is missing: install zlib1g-dev, libbz2-dev, liblzma-dev and libzstd-dev "
                        "(scripts/packages-build)")
  endif()
endforeach()
