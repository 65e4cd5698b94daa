/*
 * Builds the table of libcurl calls on first use: the library's name is picked, each function is
 * looked up by its exported name, and the outcome is kept for the process.
 */
#include "input/curl_library.h"

#include <cstdlib>

namespace {

// Names another libcurl to load, for the tests.
constexpr const char* kSonameVariable = "QUARVEL_LIBCURL_SONAME";

const char* curlSoname() {
  // Not taken from the environment of a program run with raised privileges.
  const char* named = ::secure_getenv(kSonameVariable);
  // A variable set to nothing counts as unset.
  return named != nullptr && named[0] != '\0' ? named : QUARVEL_CURL_SONAME;
}

void bindCurlFunctions(CSharedLibrary& library, CCurlFunctions& curl) {
// easy_init fills curl.easy_init from "curl_easy_init"; the full name exists only as a string, out
// of reach of curl.h's macros.
#define QUARVEL_BIND_CURL(entry) library.bind(curl.entry, "curl_" #entry)
  QUARVEL_BIND_CURL(global_init);
  QUARVEL_BIND_CURL(easy_init);
  QUARVEL_BIND_CURL(easy_setopt);
  QUARVEL_BIND_CURL(easy_getinfo);
  QUARVEL_BIND_CURL(easy_header);
  QUARVEL_BIND_CURL(easy_pause);
  QUARVEL_BIND_CURL(easy_strerror);
  QUARVEL_BIND_CURL(easy_cleanup);
  QUARVEL_BIND_CURL(multi_init);
  QUARVEL_BIND_CURL(multi_add_handle);
  QUARVEL_BIND_CURL(multi_remove_handle);
  QUARVEL_BIND_CURL(multi_poll);
  QUARVEL_BIND_CURL(multi_perform);
  QUARVEL_BIND_CURL(multi_info_read);
  QUARVEL_BIND_CURL(multi_strerror);
  QUARVEL_BIND_CURL(multi_cleanup);
#undef QUARVEL_BIND_CURL
}

}  // namespace

const CLoadedTable<CCurlFunctions>& curlLibrary() {
  // The environment is read at the first call only; a later change has no effect.
  static const CLoadedTable<CCurlFunctions> table =
      loadFunctionTable<CCurlFunctions>(curlSoname(), bindCurlFunctions);
  return table;
}
