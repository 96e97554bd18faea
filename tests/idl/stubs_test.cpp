// The stubs of the report server's interface and of the platform modules,
// against a scripted in-process channel: what each operation sends, how
// replies, forwards and exceptions come back, and what the caller's out
// pointer holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ASFTypes/ASFTypes.h"
#include "OVVSKServer/OVVSKServer.h"
#include "ci/ci.h"
#include "ovvsk_operations.h"
#include "scripted_channel.h"

namespace idl_test {
namespace {

using giop_test::CdrWriter;

// Each value is narrowed to uint8_t, so expected bodies can be written as short literal lists.
std::vector<uint8_t> Bytes(std::initializer_list<unsigned> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

// A reply for the row's operation: a result, then its answer.
ScriptedReply AnswerFor(const Operation& op, uint32_t result, const std::string& answer,
                        bool bigEndian = false) {
  // For getBlobs the body holds the result, a count of 2, then mimeType and content for each blob.
  // The first blob is "t/x" carrying `answer`; the second has an empty type and the two bytes 0
  // and 0xff, which tests an embedded zero.
  if (!op.answersBlobs) return ResultAndText(result, answer, bigEndian);
  ScriptedReply reply;
  reply.bigEndian = bigEndian;
  reply.body = [=](CdrWriter& w) {
    w.ulong(result).ulong(2);
    w.octetSeq({'t', '/', 'x'}).octetSeq(std::vector<uint8_t>(answer.begin(), answer.end()));
    w.octetSeq({}).octetSeq({0, 0xff});
  };
  return reply;
}

std::string AnswerText(const Operation& op, const Outs& outs) {
  if (!op.answersBlobs) return outs.text ? TextOf(*outs.text) : "<none>";
  if (!outs.blobs || outs.blobs->length() != 2) return "<blobs?>";
  const OVVSKServer_BlobSeq& blobs = *outs.blobs;
  // The fixed parts of the blob reply from AnswerFor are checked here, so the caller only compares
  // the first blob's content.
  EXPECT_EQ("t/x", TextOf(blobs[0].mimeType));
  EXPECT_EQ("", TextOf(blobs[1].mimeType));
  EXPECT_EQ(std::string("\0\xff", 2), TextOf(blobs[1].blobContent));
  return TextOf(blobs[0].blobContent);
}

TEST(IdlStubs, TheTableCoversEveryOperationInDeclarationOrder) {
  std::vector<std::string> names;
  for (const Operation& op : OvvskOperations()) {
    // Rows that repeat an operation to cover more enum values sit next to each other, so
    // collapsing neighbours leaves each name once. A repeat that is not adjacent would show up
    // twice and fail the comparison.
    if (names.empty() || names.back() != op.name) names.push_back(op.name);
  }
  EXPECT_EQ(OvvskOperationNames(), names);
  EXPECT_EQ(41u, names.size());
}

// Each operation sends its name and its arguments in CDR, aligned from the
// message start (a 13-byte header misaligns the body), and reads its reply in
// either byte order.
TEST(IdlStubs, EveryOperationSendsItsArgumentsAndReadsItsReply) {
  // A 13-byte header makes the first ulong need 3 padding bytes where a 16-byte one needs none.
  // Each row runs four times, with a fresh channel each time so requests holds exactly that call.
  for (const CORBA_ULong headerSize : {16u, 13u}) {
    for (const bool bigEndianReply : {false, true}) {
      for (const Operation& op : OvvskOperations()) {
        SCOPED_TRACE(std::string(op.name) + " header " + std::to_string(headerSize) +
                     (bigEndianReply ? " big-endian reply" : ""));
        auto channel = std::make_shared<ScriptedChannel>(headerSize);
        // The four bytes of 0xa1b2c3d4 all differ, so reading the result in the wrong byte order
        // shows up as a different value.
        channel->script({AnswerFor(op, 0xa1b2c3d4u, "odd")});
        OVVSKServer_OVVSK_var server(BoundStub<OVVSKServer_OVVSK>(channel));
        Outs outs;

        const CORBA_ULong result = op.call(*server.in(), op.args, outs);

        ASSERT_EQ(1u, channel->requests.size());
        EXPECT_EQ(op.name, channel->requests[0].operation);
        EXPECT_EQ(op.oneway, channel->requests[0].oneway);
        // ExpectedBody computes the CDR independently of the stub, with the same header size for
        // alignment.
        EXPECT_EQ(ExpectedBody(op.args, headerSize), channel->requests[0].body);
        // A oneway call reads no reply, so there is no result or out parameter to check.
        if (op.oneway) {
          EXPECT_FALSE(outs.written);
          continue;
        }
        EXPECT_EQ(0xa1b2c3d4u, result);
        EXPECT_TRUE(outs.written);
        EXPECT_EQ("odd", AnswerText(op, outs));
      }
    }
  }
}

TEST(IdlStubs, GetPagesSendsTwoBooleanOctetsThenTheAlignedEnum) {
  // A 56-byte header is a multiple of 4, so the body aligns as if it began at 0. "a" takes 8 bytes
  // (length, 0x61, three pad), "" takes 4, "xy" takes 8 and "abc" takes 7. The booleans then fill
  // offsets 27 and 28, and three pad bytes put the enum at offset 32.
  auto channel = std::make_shared<ScriptedChannel>(56);
  OVVSKServer_OVVSK_var server(BoundStub<OVVSKServer_OVVSK>(channel));
  ASFTypes_UTF8String* answer = nullptr;
  server->getPages(Text("a"), Text(""), Text("xy"), Text("abc"), true, false, OVVSKServer_GPM_DRILL, answer);
  // The stub hands back a new answer that the caller owns, so it is freed here.
  std::unique_ptr<ASFTypes_UTF8String> owned(answer);
  EXPECT_EQ(Bytes({1, 0, 0, 0, 0x61, 0, 0,    0,    0,    0, 0, 0, 2, 0, 0, 0, 0x78, 0x79,
                   0, 0, 3, 0, 0,    0, 0x61, 0x62, 0x63, 1, 0, 0, 0, 0, 1, 0, 0,    0}),
            channel->requests.at(0).body);
}

TEST(IdlStubs, AnEnumOutsideItsEnumerationIsSentUnchanged) {
  auto channel = std::make_shared<ScriptedChannel>(16);
  OVVSKServer_OVVSK_var server(BoundStub<OVVSKServer_OVVSK>(channel));
  ASFTypes_UTF8String* answer = nullptr;
  // 0xfffffffe is outside the enumeration. The stub sends it as given: two empty texts of four
  // zero bytes each, then fe ff ff ff.
  server->cancelRequest(Text(""), Text(""), static_cast<OVVSKServer_CancelMode>(0xfffffffeu), answer);
  std::unique_ptr<ASFTypes_UTF8String> owned(answer);
  EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff}), channel->requests.at(0).body);
}

TEST(IdlStubs, AReferenceWithoutChannelFailsEveryOperationWithNoImplement) {
  // A never-bound stub has no channel, so every call must fail before sending, with an empty
  // reason, minor 0 and COMPLETED_NO.
  OVVSKServer_OVVSK_var server(new OVVSKServer_OVVSK);  // never bound
  for (const Operation& op : OvvskOperations()) {
    SCOPED_TRACE(op.name);
    Outs outs;
    try {
      op.call(*server.in(), op.args, outs);
      ADD_FAILURE() << "no exception";
    } catch (const CORBA_NO_IMPLEMENT& e) {
      EXPECT_STREQ("", e.reason());
      EXPECT_EQ(0u, e.minor());
      EXPECT_EQ(CORBA_COMPLETED_NO, e.completed());
    }
    EXPECT_FALSE(outs.written);
  }
  // The inherited operations and the ci interface fail the same way. The delete inside
  // EXPECT_THROW frees any result that might be returned.
  EXPECT_THROW(delete server->getObjectInfos(), CORBA_NO_IMPLEMENT);
  EXPECT_THROW(server->getProcessLoad(), CORBA_NO_IMPLEMENT);
  EXPECT_THROW(delete server->getEntityId(), CORBA_NO_IMPLEMENT);
  ci_ciobject_var query(new ci_ciobject);
  OBFixSeq<CORBA_Octet>* answer = nullptr;
  EXPECT_THROW(query->ProcessQuery("q", Text(""), Text(""), answer), CORBA_NO_IMPLEMENT);
  EXPECT_THROW(query->Notify(1, Text("")), CORBA_NO_IMPLEMENT);
  // The out pointer stays null because the failure comes before any reply is read.
  EXPECT_EQ(nullptr, answer);
}

// No operation declares a user exception: any user-exception reply is
// UNKNOWN, and the caller's out pointer stays as it was.
TEST(IdlStubs, AUserExceptionReplyIsUnknownAndLeavesTheOutPointer) {
  for (const Operation& op : OvvskOperations()) {
    // Oneway operations read no reply, so a user exception cannot reach them.
    if (op.oneway) continue;
    SCOPED_TRACE(op.name);
    auto channel = std::make_shared<ScriptedChannel>();
    // The id is a declared exception of another interface, and it still counts as unknown for
    // these operations.
    channel->script({UserException("IDL:ASFTypes/EntityHome/EntityNotAvailable:1.0")});
    OVVSKServer_OVVSK_var server(BoundStub<OVVSKServer_OVVSK>(channel));
    Outs outs;
    try {
      op.call(*server.in(), op.args, outs);
      ADD_FAILURE() << "no exception";
    } catch (const CORBA_UNKNOWN& e) {
      EXPECT_STREQ("", e.reason());
      EXPECT_EQ(0u, e.minor());
      EXPECT_EQ(CORBA_COMPLETED_NO, e.completed());
    }
    EXPECT_FALSE(outs.written);
  }
}

// A reply that ends inside the answer fails with MARSHAL; the out pointer is
// written only once the whole reply was read, so nothing is handed out.
TEST(IdlStubs, ATruncatedReplyLeavesTheOutPointer) {
  ScriptedReply truncated;
  // The result is 0, then a length word of 100 with only three bytes behind it, so reading runs
  // off the end of the reply.
  truncated.body = [](CdrWriter& w) { w.ulong(0).ulong(100).raw({'a', 'b', 'c'}); };
  for (const Operation& op : OvvskOperations()) {
    if (op.oneway) continue;
    SCOPED_TRACE(op.name);
    auto channel = std::make_shared<ScriptedChannel>();
    channel->script({truncated});
    OVVSKServer_OVVSK_var server(BoundStub<OVVSKServer_OVVSK>(channel));
    Outs outs;
    EXPECT_THROW(op.call(*server.in(), op.args, outs), CORBA_MARSHAL);
    EXPECT_FALSE(outs.written);
  }
}

TEST(IdlStubs, AHugeBlobCountIsRefusedBeforeAnythingIsAllocated) {
  ScriptedReply hostile;
  // The element count is 0xffffffff, but only eight bytes follow it, which cannot hold that many
  // blobs.
  hostile.body = [](CdrWriter& w) { w.ulong(0).ulong(0xffffffffu).ulong(0).ulong(0); };
  auto channel = std::make_shared<ScriptedChannel>();
  channel->script({hostile});
  OVVSKServer_OVVSK_var server(BoundStub<OVVSKServer_OVVSK>(channel));
  OVVSKServer_BlobSeq* answer = nullptr;
  EXPECT_THROW(server->getBlobs(Text(""), ASFTypes_UTF8StringSeq(), answer), CORBA_MARSHAL);
  EXPECT_EQ(nullptr, answer);
}

TEST(IdlStubs, AForwardRepeatsTheCallOnTheNewTargetWhichLaterCallsKeep) {
  auto first = std::make_shared<ScriptedChannel>();
  auto second = std::make_shared<ScriptedChannel>();
  // first's forwarded reference is bound to second, so the repeated call and the rebound stub
  // reach second.
  first->forwardTarget = second;
  first->script({Forward()});
  second->script({ResultAndText(5, "from second")});
  OVVSKServer_OVVSK_var server(BoundStub<OVVSKServer_OVVSK>(first));

  ASFTypes_UTF8String* answer = nullptr;
  EXPECT_EQ(5u, server->ping(Text("p"), Text(""), Text("q"), answer));
  std::unique_ptr<ASFTypes_UTF8String> owned(answer);
  EXPECT_EQ("from second", TextOf(*owned));
  ASSERT_EQ(1u, first->requests.size());
  ASSERT_EQ(1u, second->requests.size());
  // The repeat sends the same argument bytes as the first attempt.
  EXPECT_EQ(first->requests[0].body, second->requests[0].body);

  answer = nullptr;
  server->ping(Text(""), Text(""), Text(""), answer);
  owned.reset(answer);
  // After the forward the stub stays bound to second, and first sees no further request.
  EXPECT_EQ(1u, first->requests.size());
  EXPECT_EQ(2u, second->requests.size());
}

// The stub repeats a forwarded call through its virtual function, so an
// override (the retry proxy's) sees the repeat.
TEST(IdlStubs, AForwardRepeatsThroughTheVirtualFunction) {
  // Counts entries into closeInstance. Each forward repeat re-enters through the virtual call, so
  // this count also takes in the repeats.
  struct Counting : OVVSKServer_OVVSK {
    int calls = 0;
    CORBA_ULong closeInstance(const ASFTypes_UTF8String& in1, ASFTypes_UTF8String*& answer) override {
      ++calls;
      return OVVSKServer_OVVSK::closeInstance(in1, answer);
    }
  };
  auto channel = std::make_shared<ScriptedChannel>();
  channel->script({Forward(), Forward(), ResultAndText(0, "done")});
  // Bound by hand because BoundStub would create a plain OVVSKServer_OVVSK rather than Counting.
  OBObjVar<Counting> server(new Counting);
  CORBA_Object_var plain(BoundReference(channel));
  server->_OB_copyFrom(plain.in());

  ASFTypes_UTF8String* answer = nullptr;
  server->closeInstance(Text(""), answer);
  std::unique_ptr<ASFTypes_UTF8String> owned(answer);
  // 3 is the first call plus one repeat for each of the two forwards.
  EXPECT_EQ(3, server->calls);
  EXPECT_EQ("done", TextOf(*owned));
}

// Each attempt frees its request buffer before the call is repeated; a chain
// of forwards that does not end fails with TRANSIENT and hands nothing out.
TEST(IdlStubs, ForwardsHoldOneBufferAtATimeAndEndAfterTheLimit) {
  auto channel = std::make_shared<ScriptedChannel>();
  channel->watchForwardChains = true;
  // forwardTarget is null, so each forward comes back to this channel. The result is 4 attempts,
  // and at each one no earlier buffer still holds storage.
  channel->script({Forward(), Forward(), Forward(), ResultAndText(0, "ok")});
  OVVSKServer_OVVSK_var server(BoundStub<OVVSKServer_OVVSK>(channel));
  ASFTypes_UTF8String* answer = nullptr;
  server->getDrillBar(Text("a"), Text("b"), Text("c"), answer);
  std::unique_ptr<ASFTypes_UTF8String> owned(answer);
  EXPECT_EQ(std::vector<size_t>(4, 0), channel->liveEarlierBuffers);

  auto loop = std::make_shared<ScriptedChannel>();
  loop->watchForwardChains = true;
  // A single Forward repeats forever because the last reply repeats, so only the ORB's forward
  // limit ends the call.
  loop->script({Forward()});
  OVVSKServer_OVVSK_var looping(BoundStub<OVVSKServer_OVVSK>(loop));
  answer = nullptr;
  EXPECT_THROW(looping->getDrillBar(Text("a"), Text("b"), Text("c"), answer), CORBA_TRANSIENT);
  EXPECT_EQ(nullptr, answer);
  // The first attempt plus one per allowed forward. A limit of 5 would give 6 requests.
  const size_t attempts = CORBA_ORB::settings().forwardLimit + 1;
  EXPECT_EQ(attempts, loop->requests.size());
  EXPECT_EQ(std::vector<size_t>(attempts, 0), loop->liveEarlierBuffers);

  // The failed chain leaves nothing behind: the next call starts afresh.
  loop->watchForwardChains = false;
  // script() also clears the channel's chain from the failed call, and this call has to finish
  // normally after one forward.
  loop->script({Forward(), ResultAndText(0, "")});
  looping->getDrillBar(Text(""), Text(""), Text(""), answer);
  owned.reset(answer);
}

TEST(IdlStubs, NarrowingNullLocalAndRemoteObjects) {
  EXPECT_EQ(nullptr, OVVSKServer_OVVSK::_narrow(nullptr));

  // A local object of the class (or of a class deriving it) answers itself.
  struct Local : OVVSKServer_OVVSK {};
  // A local object of a class deriving OVVSKServer_OVVSK answers itself. Narrowing returns the
  // same object with one more count: 1 from local plus 1 from narrowed gives 2.
  OBObjVar<Local> local(new Local);
  OVVSKServer_OVVSK_var narrowed(OVVSKServer_OVVSK::_narrow(local.in()));
  EXPECT_EQ(static_cast<OVVSKServer_OVVSK*>(local.in()), narrowed.in());
  EXPECT_EQ(2, local->_OB_getRef());

  // A remote object is asked once; its answer decides.
  auto yes = std::make_shared<ScriptedChannel>(16);
  // The channel answers "_is_a" true only for ids in supportedIds.
  yes->supportedIds.insert(OVVSKServer_OVVSK::_OB_id());
  CORBA_Object_var remote(BoundReference(yes));
  OVVSKServer_OVVSK_var stub(OVVSKServer_OVVSK::_narrow(remote.in()));
  ASSERT_NE(nullptr, stub.in());
  // A remote narrow makes a new client object that shares the channel, and it adds no count to the
  // original reference.
  EXPECT_NE(static_cast<CORBA_Object*>(stub.in()), remote.in());
  EXPECT_EQ(1, stub->_OB_getRef());
  EXPECT_EQ(1, remote->_OB_getRef());
  ASSERT_EQ(1u, yes->requests.size());
  EXPECT_EQ("_is_a", yes->requests[0].operation);
  CdrWriter isA;
  // The id is written after 16 zero bytes so its alignment matches the request, and those 16 bytes
  // are then cut off for the comparison.
  isA.raw(std::vector<uint8_t>(16, 0)).string(OVVSKServer_OVVSK::_OB_id());
  EXPECT_EQ(std::vector<uint8_t>(isA.bytes().begin() + 16, isA.bytes().end()), yes->requests[0].body);
  EXPECT_EQ(stub->_OB_channel(), remote->_OB_channel());

  auto no = std::make_shared<ScriptedChannel>();
  CORBA_Object_var other(BoundReference(no));
  // An empty supportedIds answers "_is_a" false. Narrow then returns null after exactly one
  // request and takes no count.
  EXPECT_EQ(nullptr, OVVSKServer_OVVSK::_narrow(other.in()));
  EXPECT_EQ(1u, no->requests.size());
  EXPECT_EQ(1, other->_OB_getRef());
}

TEST(IdlStubs, AReportServerObjectAnswersItsOwnAndItsBasesIdsOnly) {
  OVVSKServer_OVVSK_var server(new OVVSKServer_OVVSK);
  OVVSKServer_OVVSK* self = server.in();
  // The id of the object's own class and each base id give back that base's subobject, hence the
  // static_casts in the comparisons.
  EXPECT_EQ(self, server->_OB_narrowHelp(OVVSKServer_OVVSK::_OB_id()));
  EXPECT_EQ(static_cast<ASFTypes_Entity*>(self), server->_OB_narrowHelp("IDL:ASFTypes/Entity:1.0"));
  EXPECT_EQ(static_cast<ASFTypes_PersistentObject*>(self),
            server->_OB_narrowHelp("IDL:ASFTypes/PersistentObject:1.0"));
  EXPECT_EQ(static_cast<ASFTypes_AbstractObject*>(self),
            server->_OB_narrowHelp("IDL:ASFTypes/AbstractObject:1.0"));
  EXPECT_EQ(static_cast<CORBA_Object*>(self), server->_OB_narrowHelp("IDL:omg.org/CORBA/Object:1.0"));
  // Near misses are all refused: another version, a cut-short id, no version, a trailing space, a
  // sibling interface, the id without its prefix, and the empty id.
  for (const char* id : {"IDL:ASFTypes/TransientObject:1.0", "IDL:ASFTypes/Entity:1.1",
                         "IDL:ASFTypes/Entity:1.", "IDL:ASFTypes/Entity", "IDL:ASFTypes/Entity:1.0 ",
                         "IDL:ASFTypes/EntityHome:1.0", "IDL:OVVSKServer/OVVSK:1.0", ""}) {
    EXPECT_EQ(nullptr, server->_OB_narrowHelp(id)) << id;
  }
  EXPECT_EQ(nullptr, server->_OB_narrowHelp(nullptr));

  // The class's repository id carries the TESSARAN_VSK_PREFIX segment, and the type code reports
  // the same id.
  const std::string expected = std::string("IDL:") + TESSARAN_VSK_PREFIX + "/OVVSKServer/OVVSK:1.0";
  EXPECT_EQ(expected, OVVSKServer_OVVSK::_OB_id());
  EXPECT_EQ(expected, server->_OB_repositoryId());
  EXPECT_STREQ(OVVSKServer_OVVSK::_OB_id(), static_cast<CORBA_TypeCode_ptr>(OVVSKServer__tc_OVVSK)->id());

  ASFTypes_IntraService_var intra(new ASFTypes_IntraService);
  // These two interfaces answer null for the AbstractObject id.
  EXPECT_EQ(nullptr, intra->_OB_narrowHelp("IDL:ASFTypes/AbstractObject:1.0"));
  ASFTypes_Chunking_PushedBinaryDataHandler_var handler(new ASFTypes_Chunking_PushedBinaryDataHandler);
  EXPECT_EQ(nullptr, handler->_OB_narrowHelp("IDL:ASFTypes/AbstractObject:1.0"));
}

TEST(IdlStubs, CountingDuplicateReleaseAndNil) {
  struct Watched : OVVSKServer_OVVSK {
    explicit Watched(bool* deleted) : deleted_(deleted) {}
    ~Watched() override { *deleted_ = true; }
    bool* deleted_;
  };
  bool deleted = false;
  OVVSKServer_OVVSK* server = new Watched(&deleted);
  // A new object starts at count 1. _duplicate and OBDuplicate raise it to 3, so only the third
  // release deletes it.
  EXPECT_EQ(server, OVVSKServer_OVVSK::_duplicate(server));
  OBDuplicate(server);
  EXPECT_EQ(3, server->_OB_getRef());
  OBRelease(server);
  OBRelease(server);
  EXPECT_FALSE(deleted);
  OBRelease(server);
  EXPECT_TRUE(deleted);
  // Duplicating and releasing null are no-ops, and nil is null.
  OBDuplicate(static_cast<OVVSKServer_OVVSK*>(nullptr));
  OBRelease(static_cast<OVVSKServer_OVVSK*>(nullptr));
  EXPECT_EQ(nullptr, OVVSKServer_OVVSK::_nil());
  EXPECT_EQ(nullptr, OVVSKServer_OVVSK::_duplicate(nullptr));
}

// Operations that declare an exception raise it for exactly its repository
// id; any other id (another version, cut short, longer) is UNKNOWN.
TEST(IdlStubs, DeclaredUserExceptionsMatchTheirExactRepositoryId) {
  const std::string id = "IDL:ASFTypes/EntityHome/EntityNotAvailable:1.0";
  auto channel = std::make_shared<ScriptedChannel>();
  ASFTypes_EntityHome_var home(BoundStub<ASFTypes_EntityHome>(channel));

  // The channel is reused, and each script() replaces the replies the previous one left.
  channel->script({UserException(id)});
  EXPECT_THROW(home->getEntityById(Text("e")), ASFTypes_EntityHome::EntityNotAvailable);
  EXPECT_THROW(home->createEntity(), ASFTypes_EntityHome::EntityNotAvailable);
  channel->script({UserException("IDL:ASFTypes/EntityHome/NotHostedEntity:1.0")});
  EXPECT_THROW(home->exposeEntityId(Text("e")), ASFTypes_EntityHome::NotHostedEntity);
  channel->script({UserException("IDL:ASFTypes/EntityHome/NotExposedEntity:1.0")});
  EXPECT_THROW(home->unexposeEntityId(Text("e")), ASFTypes_EntityHome::NotExposedEntity);

  for (const std::string& other :
       {std::string("IDL:ASFTypes/EntityHome/EntityNotAvailable:1.1"), id.substr(0, 30), id + "x",
        std::string("IDL:ASFTypes/TalkyNotAvailable:1.0"), std::string("")}) {
    SCOPED_TRACE(other);
    channel->script({UserException(other)});
    EXPECT_THROW(home->createEntityById(Text("e")), CORBA_UNKNOWN);
  }
  // An operation without a raises clause reads no id at all.
  channel->script({UserException(id)});
  // This operation declares no exceptions, so even the matching id ends as UNKNOWN.
  EXPECT_THROW(home->getEntityHomeName(), CORBA_UNKNOWN);

  // An id that is no CDR string is a malformed reply.
  ScriptedReply noNul;
  noNul.kind = ScriptedReply::kUserException;
  // The length says 3, but the three bytes have no terminating NUL, so they are no valid CDR
  // string.
  noNul.body = [](CdrWriter& w) { w.ulong(3).raw({'I', 'D', 'L'}); };
  channel->script({noNul});
  EXPECT_THROW(home->getEntityById(Text("e")), CORBA_MARSHAL);

  auto talkies = std::make_shared<ScriptedChannel>();
  talkies->script({UserException("IDL:ASFTypes/TalkyNotAvailable:1.0")});
  ASFTypes_TalkyHome_var talkyHome(BoundStub<ASFTypes_TalkyHome>(talkies));
  // TalkyNotAvailable is declared at module level, not inside the home, and is matched there.
  EXPECT_THROW(talkyHome->getTalky(CORBA__tc_long), ASFTypes_TalkyNotAvailable);
}

TEST(IdlStubs, TheInheritedOperationsReadTheirResults) {
  auto channel = std::make_shared<ScriptedChannel>();
  OVVSKServer_OVVSK_var server(BoundStub<OVVSKServer_OVVSK>(channel));

  ScriptedReply infos;
  // A big-endian body makes the stub swap the strings' lengths and the ulong. 4242 only reads back
  // correctly if it does.
  infos.bigEndian = true;
  infos.body = [](CdrWriter& w) { w.string("host").string("").ulong(4242).string("IOR:00"); };
  channel->script({infos});
  std::unique_ptr<ASFTypes_ObjectInfos> objectInfos(server->getObjectInfos());
  EXPECT_STREQ("host", objectInfos->hostName);
  EXPECT_STREQ("", objectInfos->platformId);
  EXPECT_EQ(4242u, objectInfos->processId);
  EXPECT_STREQ("IOR:00", objectInfos->objectIOR);

  ScriptedReply load;
  load.body = [](CdrWriter& w) { w.float32(0.75f); };
  channel->script({load});
  EXPECT_FLOAT_EQ(0.75f, server->getProcessLoad());

  ScriptedReply flag;
  flag.body = [](CdrWriter& w) { w.boolean(true); };
  // The single scripted reply repeats, so both boolean operations read true from it.
  channel->script({flag});
  EXPECT_TRUE(server->isProcessOverloaded());
  EXPECT_TRUE(server->isObjectAvailable());

  ScriptedReply ppn;
  ppn.body = [](CdrWriter& w) { w.string("ppn-1"); };
  channel->script({ppn});
  CORBA_String_var text(server->getPpn());
  EXPECT_STREQ("ppn-1", text);

  ScriptedReply entityId;
  entityId.body = [](CdrWriter& w) { w.octetSeq({1, 2, 3}); };
  channel->script({entityId});
  std::unique_ptr<ASFTypes_EntityId> id(server->getEntityId());
  EXPECT_EQ("\x01\x02\x03", TextOf(*id));

  std::vector<std::string> operations;
  for (const SentRequest& request : channel->requests) operations.push_back(request.operation);
  EXPECT_EQ((std::vector<std::string>{"getObjectInfos", "getProcessLoad", "isProcessOverloaded",
                                      "isObjectAvailable", "getPpn", "getEntityId"}),
            operations);
  // None of these inherited operations takes arguments, so every request body is empty.
  for (const SentRequest& request : channel->requests) EXPECT_TRUE(request.body.empty());
}

// A typed reference result: nil is null; anything else becomes a new client
// object of the class, without a remote type check.
TEST(IdlStubs, ATypedReferenceResultIsReadWithoutARemoteCheck) {
  auto channel = std::make_shared<ScriptedChannel>();
  ASFTypes_NamedTalky_var talky(BoundStub<ASFTypes_NamedTalky>(channel));

  ScriptedReply nil;
  // An IOR with an empty type id and no profiles is the nil reference, and it is read as null.
  nil.body = [](CdrWriter& w) { giop_test::WriteIor(w, "", {}); };
  channel->script({nil});
  EXPECT_EQ(nullptr, talky->getTalkyHome());

  ScriptedReply reference;
  reference.body = [](CdrWriter& w) {
    giop_test::ProfileSpec profile;
    profile.port = 4242;
    giop_test::WriteIor(w, "IDL:ASFTypes/TalkyHome:1.0", {profile});
  };
  channel->script({reference});
  ASFTypes_TalkyHome_var home(talky->getTalkyHome());
  ASSERT_NE(nullptr, home.in());
  EXPECT_EQ(1, home->_OB_getRef());
  EXPECT_EQ("IDL:ASFTypes/TalkyHome:1.0", home->_OB_state()->ior.typeId);
  // Only the two calls went out; reading the reference sent no "_is_a" check.
  EXPECT_EQ(2u, channel->requests.size());  // no "_is_a"
}

TEST(IdlStubs, TalkyHomeSendsAStringAndATypeCode) {
  auto channel = std::make_shared<ScriptedChannel>(16);
  ScriptedReply reference;
  reference.body = [](CdrWriter& w) { giop_test::WriteIor(w, "", {}); };
  channel->script({reference});
  ASFTypes_TalkyHome_var home(BoundStub<ASFTypes_TalkyHome>(channel));
  CORBA_Object_var found(home->getTalkyById("t1", ASFTypes__tc_ObjectInfos));
  EXPECT_EQ(nullptr, found.in());

  CdrWriter expected;
  // The string comes first, then padding to 4 from the message start, then the type code's own
  // encoding, with alignment counted from the 16-byte header.
  expected.raw(std::vector<uint8_t>(16, 0)).string("t1").align(4);
  expected.raw(static_cast<CORBA_TypeCode_ptr>(ASFTypes__tc_ObjectInfos)->_OB_encoding());
  EXPECT_EQ(std::vector<uint8_t>(expected.bytes().begin() + 16, expected.bytes().end()),
            channel->requests.at(0).body);
}

TEST(IdlStubs, TheCiOperations) {
  // With a 12-byte header, "cmd" goes as a CDR string of length 4 including the NUL. "ab" is an
  // octet sequence of length 2, padded by 2 before the empty one.
  auto channel = std::make_shared<ScriptedChannel>(12);
  channel->script({ResultAndText(3, "answer")});
  ci_ciobject_var query(BoundStub<ci_ciobject>(channel));

  OBFixSeq<CORBA_Octet>* answer = nullptr;
  EXPECT_EQ(3u, query->ProcessQuery("cmd", Text("ab"), Text(""), answer));
  std::unique_ptr<OBFixSeq<CORBA_Octet> > owned(answer);
  EXPECT_EQ("answer", TextOf(*owned));
  query->Notify(-2, Text("xyz"));

  ASSERT_EQ(2u, channel->requests.size());
  EXPECT_EQ("ProcessQuery", channel->requests[0].operation);
  EXPECT_EQ(Bytes({4, 0, 0, 0, 'c', 'm', 'd', 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0}),
            channel->requests[0].body);
  EXPECT_EQ("Notify", channel->requests[1].operation);
  EXPECT_TRUE(channel->requests[1].oneway);
  // Notify's long -2 is fe ff ff ff, followed by the octet sequence "xyz" with length 3.
  EXPECT_EQ(Bytes({0xfe, 0xff, 0xff, 0xff, 3, 0, 0, 0, 'x', 'y', 'z'}), channel->requests[1].body);

  // The ci stub does not match this exception id, so it ends as UNKNOWN and the answer stays null.
  channel->script({UserException("IDL:ov.zq/ci/SACorbaSubsystemException:1.0")});
  answer = nullptr;
  EXPECT_THROW(query->ProcessQuery("", Text(""), Text(""), answer), CORBA_UNKNOWN);
  EXPECT_EQ(nullptr, answer);
}

TEST(IdlStubs, ChunkingOperations) {
  auto channel = std::make_shared<ScriptedChannel>(16);
  ASFTypes_Chunking_BinaryDataChunks_var chunks(BoundStub<ASFTypes_Chunking_BinaryDataChunks>(channel));
  ScriptedReply chunk;
  // A chunk is read as an octet sequence for data followed by the hasNext boolean.
  chunk.body = [](CdrWriter& w) { w.octetSeq({9, 8}).boolean(true); };
  channel->script({chunk});
  std::unique_ptr<ASFTypes_Chunking_BinaryDataChunk> next(chunks->next());
  EXPECT_EQ("\x09\x08", TextOf(next->data));
  EXPECT_TRUE(next->hasNext);
  channel->script({ResultAndText(0, "")});
  chunks->destroy();  // two-way: it waits for (and reads) the reply
  EXPECT_EQ("destroy", channel->requests.back().operation);

  auto handlerChannel = std::make_shared<ScriptedChannel>(16);
  ScriptedReply count;
  count.body = [](CdrWriter& w) { w.ulong(77); };
  handlerChannel->script({count});
  ASFTypes_Chunking_PushedBinaryDataHandler_var handler(
      BoundStub<ASFTypes_Chunking_PushedBinaryDataHandler>(handlerChannel));
  ASFTypes_Chunking_BinaryDataChunk pushed;
  pushed.data = Text("q");
  EXPECT_EQ(77u, handler->pushBinaryDataChunk(pushed));
  // The pushed struct goes out as its data octet sequence of length 1 holding 'q', then the
  // hasNext octet.
  EXPECT_EQ(Bytes({1, 0, 0, 0, 'q', 0}), handlerChannel->requests.at(0).body);
}

}  // namespace
}  // namespace idl_test
