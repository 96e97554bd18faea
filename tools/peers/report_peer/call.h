// A call-log line built from the served interfaces' argument types.
#ifndef REPORT_PEER_CALL_H
#define REPORT_PEER_CALL_H

#include <string>
#include <utility>

#include "ASFTypes.hh"
#include "call_log.h"

namespace report_peer {

class Call : public CallLine {
 public:
  explicit Call(std::string operation) : CallLine(std::move(operation)) {}

  // Any octet sequence (each typedef of one is a class of its own here).
  template <typename Octets>
  Call& text(const char* name, const Octets& value) {
    bytes(name, value.get_buffer(), value.length());
    return *this;
  }
  Call& texts(const char* name, const ASFTypes::UTF8StringSeq& value) {
    begin_list(name, value.length());
    for (CORBA::ULong i = 0; i < value.length(); ++i) list_item(value[i].get_buffer(), value[i].length());
    return *this;
  }
  Call& ulong(const char* name, CORBA::ULong value) {
    number(name, value);
    return *this;
  }
  Call& boolean(const char* name, CORBA::Boolean value) {
    flag(name, value != 0);
    return *this;
  }
  Call& string(const char* name, const char* value) {
    const std::string text = value ? value : "";
    bytes(name, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return *this;
  }
};

}  // namespace report_peer

#endif  // REPORT_PEER_CALL_H
