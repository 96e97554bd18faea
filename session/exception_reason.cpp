// The reason of a caught exception, for the record that reports it.
#include <cstdio>
#include <exception>

#include "lqtools/library_thread.h"
#include "session/session_process.h"

std::string session_core::CurrentExceptionReason() {
  // A COM failure carries only its HRESULT; every other kind is described
  // as the library's threads describe it.
  try {
    throw;
  } catch (const CAtlException& e) {
    char text[32];
    std::snprintf(text, sizeof text, "HRESULT 0x%08X", static_cast<unsigned>(e.m_hr));
    return text;
  } catch (...) {
    return lqtools::CurrentExceptionReason();
  }
}
