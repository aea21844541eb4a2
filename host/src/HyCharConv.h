// std::from_chars and std::to_chars (shortest round trip) for the host's
// numbers. The web build's libc++ has them for integers only: there, floats
// go through the C library with the same results (the shortest digits that
// read back to the value, laid out fixed or scientific, whichever is shorter,
// fixed on a tie, a whole number exactly; no leading space, '+' or hexadecimal accepted).
#pragma once

#include <charconv>
#include <type_traits>

#if defined(__EMSCRIPTEN__)
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#endif

namespace hy {

#if !defined(__EMSCRIPTEN__)
using std::from_chars;
using std::to_chars;
#else
template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& out) {
  if constexpr (std::is_integral_v<T>) {
    return std::from_chars(first, last, out);
  } else {
    const std::string text(first, last);
    if (text.empty() || text.find_first_of(" \t\n\v\f\r+xX") == 0 || text.find_first_of("xX") != std::string::npos)
      return {first, std::errc::invalid_argument};
    errno = 0;
    char* end = nullptr;
    const T value = std::is_same_v<T, float> ? std::strtof(text.c_str(), &end) : std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && std::isinf(value)) return {stop, std::errc::result_out_of_range};
    out = value;
    return {stop, std::errc()};
  }
}

template <class T>
std::to_chars_result to_chars(char* first, char* last, T value) {
  if constexpr (std::is_integral_v<T>) {
    return std::to_chars(first, last, value);
  } else {
    std::string text;
    if (!std::isfinite(value)) {
      text = std::isnan(value) ? "nan" : "inf";
      if (std::signbit(value)) text = "-" + text;
    } else {
      // The fewest significant digits that read back as the value.
      char sci[48];
      for (int precision = 0; precision < std::numeric_limits<T>::max_digits10; ++precision) {
        std::snprintf(sci, sizeof sci, "%.*e", precision, static_cast<double>(value));
        const T back = std::is_same_v<T, float> ? std::strtof(sci, nullptr) : std::strtod(sci, nullptr);
        if (back == value) break;
      }
      const std::string s = sci;
      const bool negative = s[0] == '-';
      const std::size_t e = s.find('e');
      std::string digits;
      for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (s[i] != '.') digits += s[i];
      const int exponent = std::atoi(s.c_str() + e + 1);
      const int count = static_cast<int>(digits.size());
      std::string fixed;
      // A whole number is written exactly, as to_chars does ("123456792", not "123456790").
      if (exponent >= count - 1) {
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
        fixed = whole;
      } else if (exponent >= 0) fixed = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
      else fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
      std::string scientific = s.substr(negative ? 1 : 0);
      text = (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
    }
    if (text.size() > static_cast<std::size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
  }
}
#endif

}  // namespace hy
