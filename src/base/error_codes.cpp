#include "base/error_codes.h"

thread_local CLastError g_nLastError;
