#include "session/text_conversion.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "talvoc/utf_codec.h"

namespace {

std::atomic<std::size_t> g_heapScratchCount{0};

// The UTF-8 form of a wide string, read back up to its first NUL. Short texts
// go through a zeroed stack buffer; longer ones through one zeroed heap buffer.
zq_utf8string ToUtf8(const QUASTEL_NS::SWCharString& text) {
  const std::size_t n = text.getNBytesForUTF8();
  if (n <= text_conversion_detail::kStackScratchBytes) {
    char scratch[text_conversion_detail::kStackScratchBytes + 1];
    std::memset(scratch, 0, n + 1);
    text.toUTF8(scratch);
    return zq_utf8string(static_cast<const char*>(scratch));
  }
  g_heapScratchCount.fetch_add(1, std::memory_order_relaxed);
  std::unique_ptr<char[]> scratch(new char[n + 1]());
  text.toUTF8(scratch.get());
  return zq_utf8string(static_cast<const char*>(scratch.get()));
}

}  // namespace

QUASTEL_NS::SAnsiString WideToAnsi(const OLECHAR* text) {
  QUASTEL_NS::SAnsiString result;
  if (result.copyFrom(text)) return result;
  QUASTEL_NS::SAnsiString unknown;
  unknown.copyFrom(u"?");
  return unknown;
}

zq_utf8string WideToUtf8(const OLECHAR* text) {
  if (text == nullptr) return zq_utf8string();
  // Listings convert several texts of every record: a short text is written
  // straight into the result (the same bytes as through a scratch buffer,
  // since a text up to its first NUL has no NUL in its UTF-8 form).
  std::size_t length = 0;
  char16_t units = 0;
  for (; text[length] != 0; ++length) units |= text[length];
  if (units < 0x80 && length <= text_conversion_detail::kStackScratchBytes) {
    // ASCII, the common case: every unit is its own byte.
    zq_utf8string out(length, '\0');
    char* bytes = out.data();
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(text[i]);
    return out;
  }
  const std::size_t n = zq_utf::utf8Length(text, length);
  if (n > text_conversion_detail::kStackScratchBytes) return ToUtf8(QUASTEL_NS::SWCharString(text, length));
  zq_utf8string out(n, '\0');
  zq_utf::writeUtf8(text, length, out.data());
  return out;
}

BSTR Utf8ToBstr(zq_utf8string text) {
  QUASTEL_NS::SWCharString wide;
  wide.fromUTF8(text.c_str());  // invalid bytes come through as replacement characters
  return SysAllocString(wide.c_str());
}

zq_utf8string SWCharToUtf8(QUASTEL_NS::SWCharString text) { return ToUtf8(text); }

QUASTEL_NS::SWCharString WideToSWChar(const OLECHAR* text) { return QUASTEL_NS::SWCharString(text); }

BSTR SWCharToBstr(const QUASTEL_NS::SWCharString& text) { return SysAllocString(text.c_str()); }

std::size_t text_conversion_detail::HeapScratchCount() {
  return g_heapScratchCount.load(std::memory_order_relaxed);
}
