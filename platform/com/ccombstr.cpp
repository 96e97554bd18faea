/*
 * Implements CComBSTR over the SysAlloc* functions. Constructors allocate through AllocateOrThrow.
 * Assignments allocate the new text first and hand it to Attach, which frees the old one. Append
 * builds a joined copy before replacing the held text. Equality compares string views, pairing the
 * counted length of a held BSTR with either another counted BSTR or a NUL-ended text, and ordering
 * goes through VarBstrCmp.
 */
#include "com/ccombstr.h"

#include <memory>
#include <string>
#include <string_view>

#include "com/atl.h"
#include "com/detail/utf16.h"
#include "com/variant.h"

namespace {

// The whole counted text of a BSTR.
std::u16string_view CountedView(BSTR text) {
  // A null BSTR gives an empty view, which is why a null CComBSTR equals an empty one in
  // operator==.
  return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

// A plain text up to its first NUL.
std::u16string_view ViewOf(const OLECHAR* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// A copy of `length` characters, or a CAtlException.
BSTR AllocateOrThrow(const OLECHAR* text, UINT length) {
  BSTR copy = SysAllocStringLen(text, length);
  if (copy == nullptr) AtlThrow(E_OUTOFMEMORY);
  return copy;
}

BSTR AllocateOrThrow(const std::u16string& text) {
  return AllocateOrThrow(text.data(), static_cast<UINT>(text.size()));
}

}  // namespace

CComBSTR::CComBSTR(const OLECHAR* text) {
  // A null text leaves m_str null instead of allocating an empty string.
  if (text != nullptr) m_str = AllocateOrThrow(text, static_cast<UINT>(ViewOf(text).size()));
}

// Always allocates, even for length 0; a null text gives `length` zero characters.
CComBSTR::CComBSTR(UINT length, const OLECHAR* text) : m_str(AllocateOrThrow(text, length)) {}

CComBSTR::CComBSTR(const char* utf8) {
  if (utf8 != nullptr) m_str = AllocateOrThrow(com::detail::Utf8ToUtf16(utf8));
}

CComBSTR::CComBSTR(const CComBSTR& other) {
  if (other.m_str != nullptr) m_str = AllocateOrThrow(other.m_str, other.Length());
}

// Assignments copy before freeing (the source may be part of this text);
// when the copy fails the old text is dropped all the same, so the object
// never keeps a stale value under an exception.
CComBSTR& CComBSTR::operator=(const CComBSTR& other) {
  if (this == std::addressof(other)) return *this;
  if (other.m_str == nullptr) {
    Empty();
    return *this;
  }
  BSTR copy = SysAllocStringLen(other.m_str, other.Length());
  Attach(copy);
  if (copy == nullptr) AtlThrow(E_OUTOFMEMORY);
  return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept {
  if (this != std::addressof(other)) Attach(other.Detach());
  return *this;
}

CComBSTR& CComBSTR::operator=(const OLECHAR* text) {
  // Only the held pointer itself is skipped. A pointer into the middle of the held text still
  // works, because SysAllocString copies before Attach frees.
  if (text == m_str) return *this;
  if (text == nullptr) {
    Empty();
    return *this;
  }
  BSTR copy = SysAllocString(text);
  Attach(copy);
  if (copy == nullptr) AtlThrow(E_OUTOFMEMORY);
  return *this;
}

CComBSTR& CComBSTR::operator=(const char* utf8) {
  if (utf8 == nullptr) {
    Empty();
    return *this;
  }
  const std::u16string text = com::detail::Utf8ToUtf16(utf8);
  BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  Attach(copy);
  if (copy == nullptr) AtlThrow(E_OUTOFMEMORY);
  return *this;
}

void CComBSTR::Attach(BSTR text) noexcept {
  // Attaching the held BSTR again must not free it, or m_str would dangle.
  if (text == m_str) return;
  SysFreeString(m_str);
  m_str = text;
}

BSTR CComBSTR::Detach() noexcept {
  BSTR held = m_str;
  m_str = nullptr;
  return held;
}

void CComBSTR::Empty() noexcept {
  SysFreeString(m_str);
  m_str = nullptr;
}

BSTR CComBSTR::Copy() const {
  if (m_str == nullptr) return nullptr;
  // Copies by byte length, so embedded NULs and an odd byte count both survive the copy.
  return SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), ByteLength());
}

HRESULT CComBSTR::CopyTo(BSTR* out) const {
  if (out == nullptr) return E_POINTER;
  *out = Copy();
  // A null result is an error only when there was text to copy; an empty object yields null with
  // S_OK.
  return (*out == nullptr && m_str != nullptr) ? E_OUTOFMEMORY : S_OK;
}

// Both parts are copied into the new text before the old one is freed, so
// `text` may lie inside this string.
HRESULT CComBSTR::Append(const OLECHAR* text, UINT length) {
  if (length == 0) return S_OK;
  const UINT old_length = Length();
  // Caps the result at 0x7FFFFFFF characters before the UINT sum could wrap. For example,
  // old_length 0x7FFFFFF0 plus length 0x20 fails here, since 0x20 > 0xF.
  if (length > 0x7FFFFFFFu - old_length) return E_OUTOFMEMORY;
  BSTR joined = SysAllocStringLen(nullptr, old_length + length);
  if (joined == nullptr) return E_OUTOFMEMORY;
  // When m_str is null, old_length is 0, and the empty literal only supplies a valid pointer.
  std::u16string_view(m_str == nullptr ? u"" : m_str, old_length).copy(joined, old_length);
  // A null text with a non-zero length leaves those appended characters zero, as allocated.
  if (text != nullptr) std::u16string_view(text, length).copy(joined + old_length, length);
  Attach(joined);
  return S_OK;
}

// A null source has length 0, so this returns S_OK without touching the held text.
HRESULT CComBSTR::Append(const CComBSTR& text) { return AppendBSTR(text.m_str); }

HRESULT CComBSTR::Append(const OLECHAR* text) {
  const std::u16string_view view = ViewOf(text);
  return Append(view.data(), static_cast<UINT>(view.size()));
}

HRESULT CComBSTR::Append(const char* utf8) {
  const std::u16string text = com::detail::Utf8ToUtf16(utf8);
  return Append(text.data(), static_cast<UINT>(text.size()));
}

HRESULT CComBSTR::AppendBSTR(BSTR text) { return Append(text, SysStringLen(text)); }

CComBSTR& CComBSTR::operator+=(const CComBSTR& text) {
  const HRESULT hr = Append(text);
  if (FAILED(hr)) AtlThrow(hr);
  return *this;
}

CComBSTR& CComBSTR::operator+=(const OLECHAR* text) {
  const HRESULT hr = Append(text);
  if (FAILED(hr)) AtlThrow(hr);
  return *this;
}

bool CComBSTR::operator==(const CComBSTR& other) const noexcept {
  return CountedView(m_str) == CountedView(other.m_str);
}

bool CComBSTR::operator==(const OLECHAR* text) const noexcept { return CountedView(m_str) == ViewOf(text); }

bool CComBSTR::operator<(const CComBSTR& other) const noexcept {
  // Only a strict less-than result counts; equal and greater both give false.
  return VarBstrCmp(m_str, other.m_str, LOCALE_USER_DEFAULT, 0) == VARCMP_LT;
}
