#include "scripted_service.h"

#include <cstring>
#include <stdexcept>

namespace proxy_test {

CORBA_ULong ScriptedStub::ping(const ASFTypes_UTF8String& in1, const ASFTypes_UTF8String&,
                               const ASFTypes_UTF8String&, ASFTypes_UTF8String*& answer) {
  ++pings;
  const std::string mode = TextOf(&in1);
  if (mode == "flaky" && pings % 2 == 1) throw CORBA_TRANSIENT("peer went away", 2, CORBA_COMPLETED_NO);
  if (mode == "transient") throw CORBA_TRANSIENT("peer went away", 2, CORBA_COMPLETED_NO);
  if (mode == "unknown") throw CORBA_UNKNOWN("user exception reply", 0, CORBA_COMPLETED_NO);
  if (mode == "other") throw std::runtime_error("not a CORBA exception");
  answer = Text("pong");
  return 7;
}

ASFTypes_UTF8String* ScriptedStub::Text(const std::string& text) {
  auto* seq = new ASFTypes_UTF8String(static_cast<CORBA_ULong>(text.size()));
  seq->length(static_cast<CORBA_ULong>(text.size()));
  if (!text.empty()) std::memcpy(seq->data(), text.data(), text.size());
  return seq;
}

std::string ScriptedStub::TextOf(const ASFTypes_UTF8String* seq) {
  if (seq == nullptr || seq->length() == 0) return std::string();
  return std::string(reinterpret_cast<const char*>(seq->data() + seq->offset()), seq->length());
}

}  // namespace proxy_test
