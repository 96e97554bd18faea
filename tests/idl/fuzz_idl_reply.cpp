// libFuzzer target: replies decoded by the generated stubs. The first octet
// picks the reply's kind (normal, user exception, location forward) and byte
// order, the rest is the reply body. Any CORBA exception is a correct outcome;
// a crash, a leak or a sanitizer report is not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ASFTypes/ASFTypes.h"
#include "OVVSKServer/OVVSKServer.h"
#include "scripted_channel.h"

namespace {

using idl_test::ScriptedChannel;
using idl_test::ScriptedReply;

template <class F>
void Swallow(F&& call) {
  try {
    call();
  } catch (const CORBA_Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ScriptedReply reply;
  reply.kind = static_cast<ScriptedReply::Kind>(data[0] % 3);
  reply.bigEndian = (data[0] & 0x80) != 0;
  const std::vector<uint8_t> body(data + 1, data + size);
  reply.body = [&body](giop_test::CdrWriter& w) { w.raw(body); };

  auto channel = std::make_shared<ScriptedChannel>(16);
  channel->script({reply});
  OVVSKServer_OVVSK_var server(idl_test::BoundStub<OVVSKServer_OVVSK>(channel));
  const ASFTypes_UTF8String text;

  Swallow([&] {
    ASFTypes_UTF8String* answer = nullptr;
    server->ping(text, text, text, answer);
    delete answer;
  });
  Swallow([&] {
    OVVSKServer_BlobSeq* answer = nullptr;
    server->getBlobs(text, ASFTypes_UTF8StringSeq(), answer);
    delete answer;
  });
  Swallow([&] { delete server->getObjectInfos(); });
  Swallow([&] { CORBA_string_free(server->getPpn()); });

  ASFTypes_EntityHome_var home(idl_test::BoundStub<ASFTypes_EntityHome>(channel));
  Swallow([&] { OBRelease(home->getEntityById(text)); });
  ASFTypes_NamedTalky_var talky(idl_test::BoundStub<ASFTypes_NamedTalky>(channel));
  Swallow([&] { OBRelease(talky->getTalkyHome()); });
  ASFTypes_Chunking_BinaryDataChunks_var chunks(
      idl_test::BoundStub<ASFTypes_Chunking_BinaryDataChunks>(channel));
  Swallow([&] { delete chunks->next(); });
  return 0;
}
