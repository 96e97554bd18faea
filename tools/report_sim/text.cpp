/*
 * Small text routines shared by answers and the store: escaping of the five XML special
 * characters, number writing and reading in fixed notation through std::to_chars and
 * std::from_chars so the process locale plays no part, a bounded decimal count reader, and a
 * splitter that drops empty words.
 */
#include "report_sim/text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace report_sim {

// Every other byte, UTF-8 multibyte sequences and control characters included, is copied
// unchanged.
void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

std::string attribute(std::string_view name, std::string_view value) {
  std::string out;
  // The 4 covers the space, '=' and both quotes; escaping may still grow the string past it.
  out.reserve(name.size() + value.size() + 4);
  out += ' ';
  out += name;
  out += "=\"";
  append_escaped(out, value);
  out += '"';
  return out;
}

std::string format_number(double value) {
  // NaN and infinities are written as "0"; to_chars without a precision gives the shortest text
  // that reads back exactly.
  if (!std::isfinite(value)) return "0";
  // Fixed notation of the largest double has 309 digits before the point.
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (written.ec != std::errc()) return "0";
  return std::string(buffer, written.ptr);
}

std::optional<double> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // Only the whole text counts: "1e5" stops after "1" and " 1" fails at once, so both are refused.
  if (read.ec != std::errc() || read.ptr != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int32_t> parse_count(std::string_view text) {
  // Ten digits at most cannot overflow the 64-bit sum; "2147483647" is accepted, "2147483648"
  // refused by the check below.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> words;
  std::size_t start = 0;
  // Running while start <= size takes a last word with no separator after it; "a,,b," split at ','
  // gives "a" and "b".
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

}  // namespace report_sim
