// Text helpers of the answers and the store: XML escaping, numbers written
// and read the same way whatever the process locale, and word lists.
#ifndef REPORT_SIM_TEXT_H
#define REPORT_SIM_TEXT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report_sim {

// Appends `text` escaped once for attribute values and character data alike
// (& < > " '): the client unescapes what expat gives it once more, so
// answers never use CDATA sections and never escape twice.
void append_escaped(std::string& out, std::string_view text);
std::string escaped(std::string_view text);

// ` NAME="value"` with the value escaped: one attribute of an answer's tag.
std::string attribute(std::string_view name, std::string_view value);

// The shortest decimal text that reads back as `value`, in fixed notation
// with '.' ("12.5", "100000", "-0.25"); what the client reads with its atof.
std::string format_number(double value);

// The whole text as a number in the form format_number writes; nothing for
// anything else (blanks, exponents and trailing text included).
std::optional<double> parse_number(std::string_view text);

// The whole text as a non-negative decimal integer below 2^31, or nothing.
std::optional<std::int32_t> parse_count(std::string_view text);

// The words of `text` separated by `separator`; empty words are dropped.
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace report_sim

#endif  // REPORT_SIM_TEXT_H
