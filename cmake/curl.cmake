# URL inputs (http://, https://, ftp://, ftps://) are downloaded with libcurl,
# which the program opens at its first URL input (src/input/curl_library.h)
# instead of linking it: the build needs libcurl's headers, and the soname of
# the library found here, which is the one opened at run time.

# The oldest libcurl with every call and option the URL manager uses
# (CURLOPT_PROTOCOLS_STR); the Debian package depends on it too.
set(QUARVEL_CURL_MINIMUM 7.85.0)
find_package(CURL ${QUARVEL_CURL_MINIMUM} REQUIRED)

# The soname is read from the library's dynamic section (libcurl.so, the
# development package's link, points to the versioned file that carries it).
if(NOT CMAKE_OBJDUMP)
  message(FATAL_ERROR "objdump (binutils) is needed to read the soname of ${CURL_LIBRARY}")
endif()
execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${CURL_LIBRARY}
  OUTPUT_VARIABLE QUARVEL_CURL_DYNAMIC RESULT_VARIABLE QUARVEL_CURL_OBJDUMP_STATUS ERROR_QUIET)
if(QUARVEL_CURL_OBJDUMP_STATUS EQUAL 0 AND QUARVEL_CURL_DYNAMIC MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
  set(QUARVEL_CURL_SONAME ${CMAKE_MATCH_1})
else()
  message(FATAL_ERROR "no soname in ${CURL_LIBRARY}: a shared libcurl is needed")
endif()
message(STATUS "libcurl opened at the first URL input: ${QUARVEL_CURL_SONAME}")

target_include_directories(quarvel_input SYSTEM PUBLIC ${CURL_INCLUDE_DIRS})
target_compile_definitions(quarvel_input PRIVATE QUARVEL_CURL_SONAME="${QUARVEL_CURL_SONAME}")
