// libcurl, loaded at the first URL input rather than linked: a run over
// local files and standard input maps none of libcurl's tree of libraries
// (TLS, GSSAPI, LDAP, SSH, HTTP/2, ...), whose loading would cost more than
// analysing a small document.
//
// The library opened is the soname the build found (QUARVEL_CURL_SONAME),
// or the one the environment variable QUARVEL_LIBCURL_SONAME names, which
// the tests use to make libcurl unloadable. The calls are compiled against
// libcurl's headers, so every entry has the declared function's type.
#pragma once

#include <curl/curl.h>

#include "base/shared_library.h"

// The libcurl functions the URL manager calls, named without their curl_
// prefix (curl.h defines some of the full names as macros).
struct CCurlFunctions {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_header) easy_header;
  decltype(&::curl_easy_pause) easy_pause;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_strerror) multi_strerror;
  decltype(&::curl_multi_cleanup) multi_cleanup;
};

// libcurl's functions, loaded at the first call, from any thread, once per
// process; afterwards the same table every time, valid until the process
// ends. When the library cannot be opened or lacks one of the functions,
// the table is not usable and says why.
const CLoadedTable<CCurlFunctions>& curlLibrary();
