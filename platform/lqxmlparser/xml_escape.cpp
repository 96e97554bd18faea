#include "lqxmlparser/xml_escape.h"

#include <cstdint>

#include "talvoc/utf_codec.h"

namespace zq_xml {
namespace detail {
namespace {

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Length of the well-formed UTF-8 sequence at `text` (at most `available`
// bytes), with its code point; 0 when the bytes there are not UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t decodeUtf8(const unsigned char* text, std::size_t available, uint32_t& codePoint) {
  const zq_utf::Utf8Step step = zq_utf::decodeUtf8Step(text, available);
  codePoint = step.codePoint;
  return step.wellFormed ? step.length : 0;
}

// XML 1.0's Char production, which neither text nor a character reference
// can step outside.
bool isXmlChar(uint32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

// The replacement for an ASCII character in `context`, or null when it
// stands for itself.
const char* asciiEscape(char c, EscapeContext context) {
  const bool inAttribute = context == EscapeContext::AttributeValue;
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '\r':
      return "&#13;";
    case '"':
      return inAttribute ? "&quot;" : nullptr;
    case '\'':
      return inAttribute ? "&apos;" : nullptr;
    case '\t':
      return inAttribute ? "&#9;" : nullptr;
    case '\n':
      return inAttribute ? "&#10;" : nullptr;
    default:
      return nullptr;
  }
}

bool isAsciiNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isAsciiNameChar(unsigned char c) {
  return isAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

void appendEscaped(std::string& out, const char* text, std::size_t length, EscapeContext context) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < length) {
    uint32_t codePoint = 0;
    const std::size_t sequence = decodeUtf8(bytes + i, length - i, codePoint);
    if (sequence == 0 || !isXmlChar(codePoint)) {
      out.append(kReplacementCharacter);
      i += sequence == 0 ? 1 : sequence;
      continue;
    }
    if (sequence == 1) {
      const char* escaped = asciiEscape(text[i], context);
      if (escaped != nullptr) {
        out.append(escaped);
      } else {
        out.push_back(text[i]);
      }
    } else {
      out.append(text + i, sequence);
    }
    i += sequence;
  }
}

bool isXmlName(const std::string& name) {
  if (name.empty()) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  std::size_t i = 0;
  while (i < name.size()) {
    uint32_t codePoint = 0;
    const std::size_t sequence = decodeUtf8(bytes + i, name.size() - i, codePoint);
    if (sequence == 0 || !isXmlChar(codePoint)) return false;
    if (sequence == 1 && !(i == 0 ? isAsciiNameStart(bytes[i]) : isAsciiNameChar(bytes[i]))) return false;
    i += sequence;
  }
  return true;
}

}  // namespace detail
}  // namespace zq_xml
