#include "base/error_codes.h"

std::atomic<int32_t> g_nLastError{0};
