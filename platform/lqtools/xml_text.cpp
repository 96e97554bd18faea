/*
 * XML text helpers. Escaping replaces the five special characters one byte at a time. Both
 * unescape entry points share one scanner that decodes the five named entities and, when asked,
 * numeric character references into UTF-8. Attribute lookups go through findAttribute, which finds
 * the name in the raw text and checks what surrounds it. ReadParam and GetAttributeString only
 * wrap it, and they return values as written.
 */
#include "lqtools/xml_text.h"

#include <algorithm>
#include <string>

#include "lqtools/number_text.h"
#include "talvoc/utf_codec.h"

namespace {

// Maps an entity name to the one byte it stands for; the scanner compares the whole body, so
// "ampx" matches none.
struct NamedEntity {
  const char* name;  // between '&' and ';'
  char character;
};

const NamedEntity kNamedEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

// The longest reference body we decode ("#x10FFFF" with some leading zeros);
// a longer one stays as it is.
constexpr std::size_t kLongestReference = 16;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void appendUtf8(char32_t cp, std::string& out) {
  char bytes[4];
  out.append(bytes, zq_utf::encodeUtf8(cp, bytes));
}

int digitValue(char c, int radix) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  // A digit at or above the radix is refused: 'a' in base 10 gives -1.
  return v < radix ? v : -1;
}

// Decodes the body of "&#...;" ("#233" or "#xE9"); false when it names no
// character that XML allows.
bool decodeNumericReference(const std::string& body, char32_t& cp) {
  // The caller has checked that the body begins with '#'.
  std::size_t i = 1;  // past '#'
  int radix = 10;
  if (i < body.size() && (body[i] == 'x' || body[i] == 'X')) {
    radix = 16;
    ++i;
  }
  // A body of "#" or "#x" alone has no digits and is refused.
  if (i == body.size()) return false;
  char32_t value = 0;
  for (; i < body.size(); ++i) {
    const int d = digitValue(body[i], radix);
    if (d < 0) return false;
    value = value * static_cast<char32_t>(radix) + static_cast<char32_t>(d);
    // Checked after every digit, so leading zeros are harmless and the value never overflows
    // char32_t: the largest step is 0x10FFFF*16+15.
    if (value > 0x10FFFF) return false;
  }
  // Refuses control characters other than tab, LF and CR, the surrogates, and U+FFFE and U+FFFF,
  // so "&#0;" and "&#xD800;" stay as written.
  const bool allowed = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value < 0xD800) ||
                       (value >= 0xE000 && value != 0xFFFE && value != 0xFFFF);
  if (!allowed) return false;
  cp = value;
  return true;
}

std::string unescape(const std::string& text, bool numericReferences) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find('&', i);
    // No more '&': the rest is copied after the loop.
    if (amp == std::string::npos) break;
    out.append(text, i, amp - i);
    i = amp + 1;
    // Look for the ';' only as far as the longest reference reaches, so text
    // full of bare '&' is still read in linear time.
    const auto windowEnd =
        text.begin() + static_cast<std::ptrdiff_t>(i + std::min(text.size() - i, kLongestReference + 1));
    const auto semicolonAt = std::find(text.begin() + static_cast<std::ptrdiff_t>(i), windowEnd, ';');
    // No ';' close enough, so the '&' is kept literally and scanning resumes just after it; "a &
    // b" stays unchanged.
    if (semicolonAt == windowEnd) {
      out += '&';
      continue;
    }
    const auto semicolon = static_cast<std::size_t>(semicolonAt - text.begin());
    const std::string body = text.substr(i, semicolon - i);
    bool decoded = false;
    for (const NamedEntity& entity : kNamedEntities) {
      if (body == entity.name) {
        out += entity.character;
        decoded = true;
        break;
      }
    }
    // Named entities are tried first; numeric references are tried only for unescapeXMLFromOV, so
    // XMLUnescaped keeps "&#233;".
    char32_t cp = 0;
    if (!decoded && numericReferences && !body.empty() && body[0] == '#' &&
        decodeNumericReference(body, cp)) {
      appendUtf8(cp, out);
      decoded = true;
    }
    // When nothing matched, only the '&' is consumed: "&&amp;" gives "&&", because the body "&amp"
    // fails and the second '&' then decodes.
    if (decoded) {
      i = semicolon + 1;
    } else {
      out += '&';  // not ours: keep it and read on after the '&'
    }
  }
  // After a reference that ends the text, i equals the size and nothing is left to copy.
  if (i < text.size()) out.append(text, i, std::string::npos);
  return out;
}

// Position and length of the value of the first whole attribute `name` at or
// after `from`.
bool findAttribute(const std::string& name, const std::string& text, std::size_t from,
                   std::size_t& valueStart, std::size_t& valueLength) {
  if (name.empty() || from >= text.size()) return false;
  // After any failed check the search resumes one byte later and tries the next occurrence of the
  // name.
  for (std::size_t at = text.find(name, from); at != std::string::npos; at = text.find(name, at + 1)) {
    // The name must start the text or follow white space, so "data-id" is not taken for "id"; a
    // following check refuses "idx".
    if (at != 0 && !isSpace(text[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) continue;
    // The value ends at the next quote of the same kind, so a='x"y' gives x"y.
    const std::size_t close = text.find(text[i], i + 1);
    if (close == std::string::npos) continue;
    valueStart = i + 1;
    valueLength = close - valueStart;
    return true;
  }
  return false;
}

}  // namespace

zq_utf8string XMLEscaped(const zq_utf8string& text) {
  std::string out;
  out.reserve(text.length());
  for (const char c : text.str()) {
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
        break;
    }
  }
  return zq_utf8string(std::move(out));
}

void escapeXML(zq_utf8string& text) { text = XMLEscaped(text); }

zq_utf8string XMLUnescaped(const zq_utf8string& text) { return zq_utf8string(unescape(text.str(), false)); }

void unescapeXML(zq_utf8string& text) { text = XMLUnescaped(text); }

void unescapeXMLFromOV(zq_utf8string& text) { text = zq_utf8string(unescape(text.str(), true)); }

bool ReadParam(const zq_utf8string& name, const zq_utf8string& text, zq_utf8string& value) {
  bool found = false;
  // A missing attribute gives an empty value from GetAttributeString.
  value = GetAttributeString(name, text, 0, &found);
  return found;
}

bool ReadParam(const zq_utf8string& name, const zq_utf8string& text, int32_t& value) {
  zq_utf8string digits;
  const bool found = ReadParam(name, text, digits);
  // px_atol reads only the leading number, so "42px" gives 42, and a value with no number gives 0
  // while still returning true.
  value = found ? px_atol(digits) : 0;
  return found;
}

zq_utf8string GetAttributeString(const zq_utf8string& name, const zq_utf8string& text, std::size_t from,
                                 bool* found) {
  std::size_t start = 0;
  std::size_t length = 0;
  const bool exists = findAttribute(name.str(), text.str(), from, start, length);
  if (found != nullptr) *found = exists;
  // A `from` at or past the end is refused inside findAttribute and gives an empty text.
  return exists ? text.substr(start, length) : zq_utf8string();
}
