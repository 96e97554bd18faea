// HRESULT: the 32-bit status every COM call returns. Negative means failure;
// S_OK and S_FALSE are both successes (S_FALSE: "done, but nothing to do").
#ifndef COM_HRESULT_H
#define COM_HRESULT_H

#include <cstdint>

using HRESULT = std::int32_t;
using SCODE = HRESULT;

// Failure is decided by the sign bit alone: a code written with its top bit set, such as
// 0x80004005, is negative once held as a signed 32-bit value. So S_OK, S_FALSE and any other
// non-negative code all count as success.
constexpr bool SUCCEEDED(HRESULT hr) noexcept { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) noexcept { return hr < 0; }

namespace com {
// The codes are written as the unsigned hexadecimal numbers they are known by.
constexpr HRESULT MakeHresult(std::uint32_t bits) noexcept { return static_cast<HRESULT>(bits); }
}  // namespace com

// S_FALSE is 1, so a test written as hr == S_OK and one written as SUCCEEDED(hr) disagree on it. A
// caller that must tell "done, nothing to do" apart compares against S_FALSE directly.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

// MakeHresult keeps the bit pattern unchanged. For example, 0x80004001 becomes a negative HRESULT,
// so FAILED(E_NOTIMPL) holds. The same is true of every code below, since each one is written with
// a leading 8.
inline constexpr HRESULT E_NOTIMPL = com::MakeHresult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = com::MakeHresult(0x80004002u);
inline constexpr HRESULT E_POINTER = com::MakeHresult(0x80004003u);
inline constexpr HRESULT E_ABORT = com::MakeHresult(0x80004004u);
inline constexpr HRESULT E_FAIL = com::MakeHresult(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = com::MakeHresult(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = com::MakeHresult(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = com::MakeHresult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = com::MakeHresult(0x80070057u);

// These dispatch codes, like the class, registry and apartment codes after them, have the top bit
// set, so FAILED is true for each of them.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = com::MakeHresult(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = com::MakeHresult(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = com::MakeHresult(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = com::MakeHresult(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = com::MakeHresult(0x80020006u);
inline constexpr HRESULT DISP_E_BADVARTYPE = com::MakeHresult(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = com::MakeHresult(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = com::MakeHresult(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = com::MakeHresult(0x8002000Bu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = com::MakeHresult(0x8002000Du);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = com::MakeHresult(0x8002000Eu);

inline constexpr HRESULT CLASS_E_NOAGGREGATION = com::MakeHresult(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = com::MakeHresult(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = com::MakeHresult(0x80040154u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = com::MakeHresult(0x800401F0u);
inline constexpr HRESULT CO_E_CLASSSTRING = com::MakeHresult(0x800401F3u);
inline constexpr HRESULT RPC_E_CHANGED_MODE = com::MakeHresult(0x80010106u);

#endif  // COM_HRESULT_H
