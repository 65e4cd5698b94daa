// printf-style formatting into a std::string of whatever length it needs.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

// Formats with a printf format held in a std::string (the report's formats
// come from its string table). Every argument is passed the way its
// conversion expects: integers widen to long (for "%ld"), std::string gives
// its characters (for "%s"); other arguments are passed unchanged.
std::string formatTextV(const char* format, ...);

namespace text_format_detail {
template <class T>
auto printfArgument(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value.c_str();
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    return static_cast<long>(value);
  } else {
    return value;
  }
}
}  // namespace text_format_detail

template <class... Args>
std::string formatText(const std::string& format, const Args&... args) {
  return formatTextV(format.c_str(), text_format_detail::printfArgument(args)...);
}

// x % of y: x * 100 / y in double precision.
inline double percentOf(int64_t x, int64_t y) { return static_cast<double>(x) * 100.0 / static_cast<double>(y); }
