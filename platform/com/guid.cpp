/*
 * Turns GUIDs into text and back. Format writes the braced, upper-case form that both stream
 * output and StringFromGUID2 use. CLSIDFromString and IIDFromString measure the text with a
 * bounded count and pass it to com::ParseGuid; they differ only in the failure code.
 */
#include "com/guid.h"

#include <cstdio>
#include <ostream>

namespace {

// Counting stops at 39, one past the only accepted length. A long text is therefore not scanned to
// its end, and it still fails ParseGuid's length check.
std::size_t TextLength(LPCOLESTR text) {
  std::size_t n = 0;
  while (text[n] != 0 && n <= com::kGuidTextLength) ++n;
  return n;
}

void Format(const GUID& g, char (&buffer)[com::kGuidTextLength + 1]) {
  // The result is 38 characters plus the NUL, which fills the buffer exactly. The Data4 bytes are
  // promoted to int for %02X.
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const GUID& guid) {
  char buffer[com::kGuidTextLength + 1];
  Format(guid, buffer);
  return os << buffer;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out) {
  if (text == nullptr || out == nullptr) return E_INVALIDARG;
  return com::ParseGuid(text, TextLength(text), *out) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, IID* out) {
  if (text == nullptr || out == nullptr) return E_INVALIDARG;
  return com::ParseGuid(text, TextLength(text), *out) ? S_OK : E_INVALIDARG;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity) {
  // The caller's buffer must hold 39 characters: a capacity of 38 returns 0 and writes nothing.
  if (buffer == nullptr || capacity < static_cast<int>(com::kGuidTextLength + 1)) return 0;
  char text[com::kGuidTextLength + 1];
  Format(guid, text);
  // Runs i from 0 through 38 so the NUL is copied too. Each ASCII char is widened to one OLECHAR.
  for (std::size_t i = 0; i <= com::kGuidTextLength; ++i) buffer[i] = static_cast<OLECHAR>(text[i]);
  return static_cast<int>(com::kGuidTextLength + 1);
}
