// The value a minimum keeps until something lowers it. No real minimum
// reaches it, so it marks "nothing seen" (shown as N/A).
#pragma once

#include <cstdint>

inline constexpr int64_t kUnsetMinimum = 2147483647;
