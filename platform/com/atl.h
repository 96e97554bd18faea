// CAtlException: the exception by which the helper classes (CComBSTR,
// CComVariant) and the library report a failed COM call, above all
// E_OUTOFMEMORY when a BSTR cannot be allocated. It carries the HRESULT and
// nothing else; it is not a std::exception.
#ifndef COM_ATL_H
#define COM_ATL_H

#include "com/hresult.h"

class CAtlException {
 public:
  CAtlException() noexcept = default;
  CAtlException(HRESULT hr) noexcept : m_hr(hr) {}    // NOLINT: implicit like the platform's
  operator HRESULT() const noexcept { return m_hr; }  // NOLINT

  HRESULT m_hr = E_FAIL;
};

// Throws CAtlException(hr).
[[noreturn]] void AtlThrow(HRESULT hr);

#endif  // COM_ATL_H
