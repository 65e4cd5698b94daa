/*
 * Defines the storage behind the last-error code, which starts at zero.
 */
#include "base/error_codes.h"

std::atomic<int64_t> g_nLastError{0};
