// The standard system exceptions, by their IDL name ("TRANSIENT", "COMM_FAILURE").
#ifndef REPORT_PEER_SYSTEM_EXCEPTIONS_H
#define REPORT_PEER_SYSTEM_EXCEPTIONS_H

#include <cstdint>
#include <string>

namespace report_peer {

enum class Completion { kNo, kYes, kMaybe };

bool is_system_exception_name(const std::string& name);

// Throws the named system exception; the name must pass is_system_exception_name.
[[noreturn]] void throw_system_exception(const std::string& name, std::uint32_t minor, Completion completion);

}  // namespace report_peer

#endif  // REPORT_PEER_SYSTEM_EXCEPTIONS_H
