// CComBSTR: owns one BSTR (or null).
//
// Construction and assignment copy the text; when the copy cannot be
// allocated they throw CAtlException(E_OUTOFMEMORY) and the object holds no
// text. Members that return an HRESULT report E_OUTOFMEMORY instead of
// throwing. `&b` gives the BSTR* an out parameter writes (the old text is
// freed first). Comparisons take the full length, embedded NULs included;
// a null BSTR equals an empty one, except in `== nullptr`, which asks for null.
#ifndef COM_CCOMBSTR_H
#define COM_CCOMBSTR_H

#include <cstddef>

#include "com/bstr.h"
#include "com/hresult.h"

class CComBSTR {
 public:
  CComBSTR() noexcept = default;
  CComBSTR(std::nullptr_t) noexcept {}         // NOLINT: implicit like a BSTR
  CComBSTR(const OLECHAR* text);               // NOLINT: up to the first NUL
  CComBSTR(UINT length, const OLECHAR* text);  // `length` characters, NULs kept
  CComBSTR(const char* utf8);                  // NOLINT: UTF-8 text up to its first NUL
  CComBSTR(const CComBSTR& other);
  CComBSTR(CComBSTR&& other) noexcept : m_str(other.m_str) { other.m_str = nullptr; }
  ~CComBSTR() { Empty(); }

  CComBSTR& operator=(const CComBSTR& other);
  CComBSTR& operator=(CComBSTR&& other) noexcept;
  CComBSTR& operator=(const OLECHAR* text);
  CComBSTR& operator=(const char* utf8);

  operator BSTR() const noexcept { return m_str; }  // NOLINT: implicit like the platform's
  BSTR* operator&() noexcept {                      // NOLINT: out-parameter form
    Empty();
    return &m_str;
  }

  // Takes ownership of `text`, freeing the old text.
  void Attach(BSTR text) noexcept;
  // Hands the BSTR to the caller, who frees it.
  BSTR Detach() noexcept;
  void Empty() noexcept;
  // A new copy for the caller; null when empty or out of memory.
  BSTR Copy() const;
  HRESULT CopyTo(BSTR* out) const;

  UINT Length() const noexcept { return SysStringLen(m_str); }
  UINT ByteLength() const noexcept { return SysStringByteLen(m_str); }

  HRESULT Append(const CComBSTR& text);
  HRESULT Append(const OLECHAR* text);               // up to the first NUL
  HRESULT Append(const OLECHAR* text, UINT length);  // NULs kept
  HRESULT Append(const char* utf8);
  HRESULT AppendBSTR(BSTR text);  // full length
  // As Append, but throwing CAtlException on failure.
  CComBSTR& operator+=(const CComBSTR& text);
  CComBSTR& operator+=(const OLECHAR* text);

  bool operator!() const noexcept { return m_str == nullptr; }
  bool operator==(std::nullptr_t) const noexcept { return m_str == nullptr; }
  bool operator!=(std::nullptr_t) const noexcept { return m_str != nullptr; }
  bool operator==(const CComBSTR& other) const noexcept;
  bool operator!=(const CComBSTR& other) const noexcept { return !(*this == other); }
  bool operator==(const OLECHAR* text) const noexcept;
  bool operator!=(const OLECHAR* text) const noexcept { return !(*this == text); }
  // Code-point order, as VarBstrCmp with flags 0.
  bool operator<(const CComBSTR& other) const noexcept;
  // The reversed forms, so `u"text" == b` compares texts, not pointers.
  friend bool operator==(const OLECHAR* text, const CComBSTR& b) noexcept { return b == text; }
  friend bool operator!=(const OLECHAR* text, const CComBSTR& b) noexcept { return b != text; }

  BSTR m_str = nullptr;
};

#endif  // COM_CCOMBSTR_H
