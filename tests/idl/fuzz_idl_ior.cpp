// libFuzzer target: object references from hostile bytes, as stringified IORs
// and as references in a reply read into typed holders. Any CORBA exception is
// a correct outcome; a crash, a leak or a sanitizer report is not. Nothing is
// ever connected: references are parsed and bound, never invoked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ASFTypes/ASFTypes.h"
#include "OVVSKServer/OVVSKServer.h"

namespace {

std::string Stringified(const uint8_t* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "IOR:";
  for (size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[data[i] >> 4]);
    text.push_back(kDigits[data[i] & 0x0f]);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    CORBA_Object_var obj(CORBA_ORB::string_to_object(Stringified(data, size).c_str()));
    CORBA_String_var again(CORBA_ORB::object_to_string(obj.in()));
  } catch (const CORBA_Exception&) {
  }
  if (size == 0) return 0;
  const bool swap = (data[0] & 1) != 0;
  try {
    OBReadPos pos(data + 1, size - 1);
    OBObjVar<OVVSKServer_OVVSK> server;
    OBUnmarshal(server, pos, swap);
    ASFTypes_IntraServiceSeq services;
    OBUnmarshal(services, pos, swap);
  } catch (const CORBA_Exception&) {
  }
  return 0;
}
