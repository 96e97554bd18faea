/*
 * Byte-level text helpers on zq_utf8string. Comparisons return -1, 0 or 1, and searching and
 * tokenizing take int positions and return -1 for none. The reshaping functions edit the string in
 * place through text.str(). Case folding and white space are ASCII only, so multi-byte UTF-8
 * sequences are compared and kept byte for byte.
 */
#include "lqtools/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Works on the unsigned byte, so bytes 0x80 and above are never changed and sort after every ASCII
// letter.
unsigned char foldAscii(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// std::string::compare may return any magnitude; this maps it to -1, 0 or 1.
int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

int px_strcmp(const zq_utf8string& a, const zq_utf8string& b) {
  // std::char_traits<char> compares as unsigned char, which is byte order.
  return sign(a.str().compare(b.str()));
}

int px_stricmp(const zq_utf8string& a, const zq_utf8string& b) {
  const std::string& x = a.str();
  const std::string& y = b.str();
  const std::size_t common = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char cx = foldAscii(x[i]);
    const unsigned char cy = foldAscii(y[i]);
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  // A text that is a prefix of the other sorts first: "ab" before "abC".
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

int find_helper(const zq_utf8string& text, const zq_utf8string& pattern, int start, int length) {
  if (start < 0 || length < 0) return -1;
  // end is the byte limit of the search: length 3 on "hello" gives 3, and length 99 gives 5.
  const std::size_t end = std::min(static_cast<std::size_t>(length), text.length());
  const auto first = static_cast<std::size_t>(start);
  // Refuses a start past the limit or a pattern that cannot fit before it, so std::search never
  // runs past end.
  if (first > end || pattern.length() > end - first) return -1;
  const std::string& s = text.str();
  const auto regionEnd = s.begin() + static_cast<std::ptrdiff_t>(end);
  const auto found = std::search(s.begin() + start, regionEnd, pattern.str().begin(), pattern.str().end());
  // std::search returns the start for an empty pattern, so reaching regionEnd is a miss only for a
  // non-empty pattern; with start == end an empty pattern is found at end.
  if (found == regionEnd && !pattern.empty()) return -1;
  return static_cast<int>(found - s.begin());
}

void ReplaceAll(zq_utf8string& text, const zq_utf8string& from, const zq_utf8string& to) {
  if (from.empty()) return;
  std::string& s = text.str();
  std::string result;
  std::size_t copied = 0;
  // Each search resumes just past the last match, so inserted text is never searched again; "aaa"
  // with "aa" matches once, at 0.
  for (std::size_t at = s.find(from.str()); at != std::string::npos; at = s.find(from.str(), copied)) {
    result.append(s, copied, at - copied);
    result.append(to.str());
    copied = at + from.length();
  }
  // copied stays 0 only when nothing matched, because a non-empty `from` moves it forward at each
  // match; the text is then left untouched.
  if (copied == 0) return;  // nothing found
  result.append(s, copied, std::string::npos);
  s.swap(result);
}

void Clean(zq_utf8string& text) {
  std::string& s = text.str();
  const auto firstKept = std::find_if_not(s.begin(), s.end(), isSpace);
  s.erase(s.begin(), firstKept);
  CleanAfter(text);
}

void CleanAfter(zq_utf8string& text) {
  std::string& s = text.str();
  const auto lastKept = std::find_if_not(s.rbegin(), s.rend(), isSpace);
  // base() points one past the last kept byte; an all-blank text gives rend, whose base is begin,
  // so the text is emptied.
  s.erase(lastKept.base(), s.end());
}

zq_utf8string px_sprintf(const char* format, ...) {
  if (format == nullptr) return zq_utf8string();
  va_list args;
  va_start(args, format);
  va_list measured;
  // vsnprintf consumes a va_list, so the measuring call uses a copy and keeps args for the writing
  // call.
  va_copy(measured, args);
  const int needed = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);
  std::string text;
  // A format error (negative) or an empty result leaves the text empty.
  if (needed > 0) {
    text.resize(static_cast<std::size_t>(needed));
    // The extra byte lets vsnprintf put its NUL in the string's terminator slot, so all `needed`
    // bytes are kept.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  }
  va_end(args);
  return zq_utf8string(std::move(text));
}

int GetNextToken(const zq_utf8string& text, int from, char delimiter, zq_utf8string& token) {
  token.clear();
  // A `from` equal to the length gives -1, so a trailing delimiter yields no final empty token.
  if (from < 0 || static_cast<std::size_t>(from) >= text.length()) return -1;
  const std::size_t start = static_cast<std::size_t>(from);
  std::size_t end = text.find(delimiter, start);
  if (end == zq_utf8string::npos) end = text.length();
  // Two adjacent delimiters give end == start and so an empty token.
  token = text.substr(start, end - start);
  return static_cast<int>(end);
}
