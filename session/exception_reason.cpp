// The reason of a caught exception, for the record that reports it.
#include <cstdio>
#include <exception>

#include "session/session_process.h"

std::string session_core::CurrentExceptionReason() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (const CAtlException& e) {
    char text[32];
    std::snprintf(text, sizeof text, "HRESULT 0x%08X", static_cast<unsigned>(e.m_hr));
    return text;
  } catch (...) {
    return "an exception of unknown type";
  }
}
