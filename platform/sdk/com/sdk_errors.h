// HRESULTs the SDK stand-in fails with, besides the COM run time's own
// (E_INVALIDARG, E_POINTER, E_ACCESSDENIED, E_NOTIMPL, E_OUTOFMEMORY,
// DISP_E_BADINDEX).
#ifndef SDK_COM_SDK_ERRORS_H
#define SDK_COM_SDK_ERRORS_H

#include "com/hresult.h"

inline constexpr HRESULT SDK_E_QUERY_SYNTAX = com::MakeHresult(0x80042A01u);
inline constexpr HRESULT SDK_E_NOT_FOUND = com::MakeHresult(0x80042A02u);
inline constexpr HRESULT SDK_E_LOCKED = com::MakeHresult(0x80042A03u);
inline constexpr HRESULT SDK_E_CONFLICT = com::MakeHresult(0x80042A04u);
inline constexpr HRESULT SDK_E_READ_ONLY = com::MakeHresult(0x80042A05u);
inline constexpr HRESULT SDK_E_LOGON_FAILED = com::MakeHresult(0x80042A06u);

#endif  // SDK_COM_SDK_ERRORS_H
