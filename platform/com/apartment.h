// Apartment entry and exit per thread.
//
// The run time has one apartment model in use, the multithreaded one; entry
// is counted per thread: the first CoInitializeEx of a thread returns S_OK,
// each further one S_FALSE, and every one is balanced by a CoUninitialize.
// Asking for the single-threaded model on a thread already in the
// multithreaded apartment (or the reverse) gives RPC_E_CHANGED_MODE and
// does not count. Other calls do not require the apartment: the library's
// threads are not announced to it the way they are on the original platform.
#ifndef COM_APARTMENT_H
#define COM_APARTMENT_H

#include "com/hresult.h"
#include "com/types.h"

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// `reserved` must be null.
HRESULT CoInitializeEx(void* reserved, DWORD coinit);
// Leaving for the last time also drops the thread's error object. A call
// without a matching CoInitializeEx does nothing.
void CoUninitialize();

#endif  // COM_APARTMENT_H
