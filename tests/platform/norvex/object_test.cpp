// Object references: counting, the narrowing root, binding and location
// forwarding (with a scripted in-process channel).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "norvex/norvex.h"
#include "stub_call.h"
#include "support/giop_script_peer.h"

namespace {

using norvex_test::CallTextOperation;
using norvex_test::Text;
using norvex_test::TextOf;

// A channel that answers from a script instead of a server.
class ScriptedChannel : public OBChannel, public std::enable_shared_from_this<ScriptedChannel> {
 public:
  // The three scripted replies: a normal result, a location forward carrying a new reference, or a
  // user exception.
  enum class Answer { normal, forward, user };
  explicit ScriptedChannel(std::string name) : name_(std::move(name)) {}

  Answer answer = Answer::normal;
  std::shared_ptr<ScriptedChannel> forwardTo;  // null: forward to itself
  int invocations = 0;
  std::vector<std::string> operations;

  CORBA_ULong headerSize(const char*) const override { return 16; }
  // Gives the channel a forwarded reference is rebound to: `forwardTo` when set, otherwise this
  // channel, so a forward without `forwardTo` keeps landing here.
  std::shared_ptr<OBChannel> channelFor(const OBIor&) const override {
    if (forwardTo) return forwardTo;
    // shared_from_this() in a const method yields a pointer to const, hence the cast; it needs the
    // channel to be owned by a shared_ptr, as make_shared does in every test.
    return std::const_pointer_cast<ScriptedChannel>(shared_from_this());
  }

 protected:
  // Counts and records each call, then replaces the request in `buffer` with the reply: 16 zero
  // bytes that the reply offset of 16 skips, followed by the body the script chooses.
  OBReplyInfo doInvoke(const char* operation, OBBuffer& buffer, CORBA_ULong, bool, OBOctetAnswer*) override {
    ++invocations;
    operations.push_back(operation);
    giop_test::CdrWriter w(OBHostIsLittleEndian());
    w.raw(std::vector<uint8_t>(16, 0));
    OBReplyInfo info;
    info.offset = 16;
    if (answer == Answer::forward) {
      giop_test::ProfileSpec profile;
      // The forward body only has to parse as a reference; channelFor ignores it, so the port does
      // not choose the target.
      profile.port = 1;
      giop_test::WriteIor(w, "IDL:X:1.0", {profile});
      info.forward = true;
    } else if (answer == Answer::user) {
      // Only the flag is set; the stub turns it into CORBA_UNKNOWN without reading a body.
      info.userException = true;
    } else if (std::strcmp(operation, "_is_a") == 0) {
      // Answers the remote type check with true, so `_OB_remoteIsA` succeeds on a bound stub.
      w.boolean(true);
    } else {
      // Result 7 and an octet sequence holding the channel's name, which is how the tests tell
      // which channel answered.
      w.ulong(7).octetSeq(std::vector<uint8_t>(name_.begin(), name_.end()));
    }
    // The buffer is cut to exactly the reply written, so the stub reads nothing past it.
    buffer.resize(static_cast<CORBA_ULong>(w.size()));
    std::memcpy(buffer.data(), w.bytes().data(), w.size());
    return info;
  }
  // Oneway calls are only counted; they have no reply to write.
  void doInvokeOneway(const char*, OBBuffer&, bool) override { ++invocations; }

 private:
  std::string name_;
};

// Parses a stringified reference with one profile on port 9 and binds a new object to `channel`;
// the object starts with one count, which the caller owns (each test wraps it in a `_var`).
CORBA_Object* BoundTo(const std::shared_ptr<OBChannel>& channel) {
  giop_test::ProfileSpec profile;
  profile.port = 9;
  const OBIor ior = OBIor::fromString(giop_test::IorString("IDL:X:1.0", {profile}).c_str());
  CORBA_Object* obj = new CORBA_Object;
  obj->_OB_bind(ior, channel);
  return obj;
}

// Runs "op" through the stub and expects the scripted result 7; the unique_ptr takes over the out
// sequence, and if the call throws `answer` is never set and nothing leaks.
std::string Call(CORBA_Object* obj) {
  OBFixSeq<CORBA_Octet>* answer = nullptr;
  EXPECT_EQ(7u, CallTextOperation(obj, "op", Text("in"), answer));
  std::unique_ptr<OBFixSeq<CORBA_Octet> > owned(answer);
  return TextOf(*owned);
}

// Sets the flag its pointer names when destroyed, so the test sees exactly when the last count
// goes.
class Counted : public CORBA_Object {
 public:
  explicit Counted(bool* deleted) : deleted_(deleted) {}
  ~Counted() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

// After `new` the count is 1; `_duplicate` returns the same pointer and raises it to 2, the first
// release brings it back to 1, and the second deletes the object. The narrowing root matches only
// the exact Object id, not a longer or shorter one, and null passes through release and duplicate
// untouched.
TEST(NorvexObject, CountingAndTheNarrowingRoot) {
  bool deleted = false;
  CORBA_Object* obj = new Counted(&deleted);
  EXPECT_EQ(obj, CORBA_Object::_duplicate(obj));
  EXPECT_EQ(2, obj->_OB_getRef());
  OBRelease(obj);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(static_cast<void*>(obj), obj->_OB_narrowHelp("IDL:omg.org/CORBA/Object:1.0"));
  EXPECT_EQ(nullptr, obj->_OB_narrowHelp("IDL:omg.org/CORBA/Object:1.1"));
  EXPECT_EQ(nullptr, obj->_OB_narrowHelp("IDL:omg.org/CORBA/Object:1."));
  EXPECT_STREQ("IDL:omg.org/CORBA/Object:1.0", obj->_OB_repositoryId());
  OBRelease(obj);
  EXPECT_TRUE(deleted);
  OBRelease(static_cast<CORBA_Object*>(nullptr));
  EXPECT_EQ(nullptr, CORBA_Object::_duplicate(nullptr));
}

// `_OB_copyFrom` takes the source's channel, timeout and resend flag, so a fresh unbound stub can
// then call out through that channel.
TEST(NorvexObject, CopyFromTakesTargetChannelAndSettings) {
  auto channel = std::make_shared<ScriptedChannel>("a");
  CORBA_Object_var source(BoundTo(channel));
  source->_OB_setTimeout(1234);
  source->_OB_setResend(false);
  CORBA_Object_var stub(new CORBA_Object);
  EXPECT_EQ(nullptr, stub->_OB_channel());
  stub->_OB_copyFrom(source.in());
  EXPECT_EQ(channel, stub->_OB_channel());
  EXPECT_EQ(1234u, stub->_OB_timeout());
  EXPECT_FALSE(stub->_OB_resend());
  EXPECT_TRUE(stub->_OB_remoteIsA("IDL:X:1.0"));
  EXPECT_EQ("_is_a", channel->operations.back());
}

// The first channel answers with a forward whose target is the second; the stub rebinds and
// repeats the call, so each channel runs once and the second one's name comes back.
TEST(NorvexObject, ForwardRetargetsTheReferenceAndTheCallIsRepeated) {
  auto first = std::make_shared<ScriptedChannel>("first");
  auto second = std::make_shared<ScriptedChannel>("second");
  first->answer = ScriptedChannel::Answer::forward;
  first->forwardTo = second;
  CORBA_Object_var obj(BoundTo(first));
  EXPECT_EQ("second", Call(obj.in()));
  EXPECT_EQ(1, first->invocations);
  EXPECT_EQ(1, second->invocations);
  EXPECT_EQ(second, obj->_OB_channel()) << "later calls go straight to the new target";
  EXPECT_EQ("second", Call(obj.in()));
  // Still 1: the second call never touched the first channel.
  EXPECT_EQ(1, first->invocations);
}

// With no `forwardTo` the channel forwards to itself, so every call loops: 1 first call plus 10
// followed forwards gives 11 invocations before the 11th forward is refused with TRANSIENT.
TEST(NorvexObject, ForwardLoopEndsInTransientAfterTheLimit) {
  auto loop = std::make_shared<ScriptedChannel>("loop");
  loop->answer = ScriptedChannel::Answer::forward;
  CORBA_Object_var obj(BoundTo(loop));
  for (int round = 0; round < 2; ++round) {  // the count starts again for the next call
    // Reset per round so the second round shows the forward count is kept per call, not per
    // reference.
    loop->invocations = 0;
    try {
      Call(obj.in());
      FAIL();
    } catch (const CORBA_TRANSIENT& e) {
      EXPECT_EQ(CORBA_COMPLETED_NO, e.completed());
    }
    EXPECT_EQ(11, loop->invocations) << "10 forwards followed, the 11th refused";
  }
  // Ten forwards and then an answer are fine.
  auto last = std::make_shared<ScriptedChannel>("end");
  // Ten channels that each forward to the next, the tenth to "end", which answers: exactly ten
  // forwards reach the answer without hitting the limit.
  std::vector<std::shared_ptr<ScriptedChannel> > chain;
  for (int i = 0; i < 10; ++i) chain.push_back(std::make_shared<ScriptedChannel>("hop"));
  for (int i = 0; i < 10; ++i) {
    chain[i]->answer = ScriptedChannel::Answer::forward;
    chain[i]->forwardTo = i + 1 < 10 ? chain[i + 1] : last;
  }
  CORBA_Object_var hops(BoundTo(chain[0]));
  EXPECT_EQ("end", Call(hops.in()));
}

// A forward that cannot be followed leaves the reference alone, and the
// request was never run (COMPLETED_NO), so the retry proxy may recover.
TEST(NorvexObject, ForwardThatCannotBeFollowedLeavesTheReferenceAloneAndCompletedNo) {
  auto channel = std::make_shared<ScriptedChannel>("a");
  CORBA_Object_var obj(BoundTo(channel));
  const unsigned char nilIor[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // "" and no profiles
  OBReadPos pos(nilIor, sizeof(nilIor));
  try {
    // Called directly with the bytes the script would have put after the reply header; `false`
    // means no byte swap.
    obj->_OB_forward(pos, false);
    ADD_FAILURE() << "a nil forward was followed";
  } catch (const CORBA_INV_OBJREF& e) {
    EXPECT_EQ(CORBA_COMPLETED_NO, e.completed());
  }
  // The refused forward left the binding as it was.
  EXPECT_EQ(channel, obj->_OB_channel());
  const unsigned char cut[] = {9, 0, 0, 0, 'I', 'D'};
  OBReadPos cutPos(cut, sizeof(cut));
  try {
    obj->_OB_forward(cutPos, false);
    ADD_FAILURE() << "a cut forward was followed";
  } catch (const CORBA_MARSHAL& e) {
    EXPECT_EQ(CORBA_COMPLETED_NO, e.completed()) << "a forward that does not decode never ran the request";
  }
  EXPECT_EQ(channel, obj->_OB_channel());
}

// A user exception becomes CORBA_UNKNOWN with `answer` left null, for `_OB_remoteIsA` too; a stub
// never bound has no channel and fails with NO_IMPLEMENT before anything is marshalled.
TEST(NorvexObject, UserExceptionAndMissingChannel) {
  auto channel = std::make_shared<ScriptedChannel>("a");
  channel->answer = ScriptedChannel::Answer::user;
  CORBA_Object_var obj(BoundTo(channel));
  OBFixSeq<CORBA_Octet>* answer = nullptr;
  EXPECT_THROW(CallTextOperation(obj.in(), "op", Text(""), answer), CORBA_UNKNOWN);
  EXPECT_EQ(nullptr, answer);
  EXPECT_THROW(obj->_OB_remoteIsA("IDL:X:1.0"), CORBA_UNKNOWN);
  CORBA_Object_var local(new CORBA_Object);
  EXPECT_THROW(CallTextOperation(local.in(), "op", Text(""), answer), CORBA_NO_IMPLEMENT);
}

// a and b forward to each other, so each `_OB_forward` flips the binding between them. Four
// readers read the channel and marshal-count the reference meanwhile, and must always see one of
// the two channels and a reference larger than 8 bytes.
TEST(NorvexObject, ForwardWhileOtherThreadsCallStaysConsistent) {
  auto a = std::make_shared<ScriptedChannel>("a");
  auto b = std::make_shared<ScriptedChannel>("b");
  a->forwardTo = b;
  b->forwardTo = a;
  CORBA_Object_var obj(BoundTo(a));
  std::atomic<bool> stop(false);
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&]() {
      while (!stop.load()) {
        const std::shared_ptr<OBChannel> channel = obj->_OB_channel();
        ASSERT_TRUE(channel == a || channel == b);
        CORBA_ULong size = 0;
        OBMarshalCount(obj.in(), size);
        ASSERT_GT(size, 8u);
      }
    });
  }
  giop_test::ProfileSpec profile;
  profile.port = 2;
  giop_test::CdrWriter body(OBHostIsLittleEndian());
  giop_test::WriteIor(body, "IDL:X:1.0", {profile});
  // 2000 is even, so the flips end back on a, which the check after the join relies on.
  for (int i = 0; i < 2000; ++i) {
    OBReadPos pos(body.bytes().data(), body.size());
    obj->_OB_forward(pos, false);
  }
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(a, obj->_OB_channel());
  // a and b hold each other through shared_ptr, so without these resets neither would ever be
  // freed.
  a->forwardTo.reset();  // break the cycle
  b->forwardTo.reset();
}

// With every variable unset the defaults show: GIOP minor 2 and a forward limit of 10, the limit
// the forward-loop test counts against.
TEST(NorvexSettings, EnvironmentOverridesDefaultsAndRefusesGarbage) {
  const char* names[] = {"TESSARAN_ORB_CONNECT_TIMEOUT_MS", "TESSARAN_ORB_CALL_TIMEOUT_MS",
                         "TESSARAN_ORB_GIOP_VERSION", "TESSARAN_ORB_MAX_MESSAGE"};
  for (const char* name : names) unsetenv(name);
  const OBOrbSettings defaults = OBOrbSettings::fromEnvironment();
  EXPECT_EQ(2, defaults.maxGiopMinor);
  EXPECT_EQ(10u, defaults.forwardLimit);

  setenv("TESSARAN_ORB_CONNECT_TIMEOUT_MS", "250", 1);
  // A call timeout of 0 is read as 0, not replaced by the default.
  setenv("TESSARAN_ORB_CALL_TIMEOUT_MS", "0", 1);
  // "1.0" sets the highest GIOP minor to 0.
  setenv("TESSARAN_ORB_GIOP_VERSION", "1.0", 1);
  setenv("TESSARAN_ORB_MAX_MESSAGE", "4096", 1);
  OBOrbSettings read = OBOrbSettings::fromEnvironment();
  EXPECT_EQ(250u, read.connectTimeoutMs);
  EXPECT_EQ(0u, read.callTimeoutMs);
  EXPECT_EQ(0, read.maxGiopMinor);
  EXPECT_EQ(4096u, read.maxMessageSize);
  // Unset again so that the cases below and later tests start from the defaults.
  for (const char* name : names) unsetenv(name);

  // A malformed value stops the ORB with the variable, the value and what
  // was expected; it never runs on the default instead.
  const struct {
    const char* name;
    const char* value;
    const char* expected;
  } garbage[] = {
      {"TESSARAN_ORB_CONNECT_TIMEOUT_MS", "-5",
       "a whole number of milliseconds from 0 to 4294967295 (decimal, or hexadecimal after 0x)"},
      {"TESSARAN_ORB_CALL_TIMEOUT_MS", "12ms",
       "a whole number of milliseconds from 0 to 4294967295 (decimal, or hexadecimal after 0x)"},
      {"TESSARAN_ORB_GIOP_VERSION", "1.1", "\"1.2\" or \"1.0\""},
      {"TESSARAN_ORB_MAX_MESSAGE", "99999999999",
       "a whole number of bytes from 0 to 4294967295 (decimal, or hexadecimal after 0x)"},
  };
  // Each bad value is set alone and must throw CORBA_INITIALIZE whose reason is name="value":
  // expected …; it is unset afterwards so the next case meets only its own variable.
  for (const auto& bad : garbage) {
    setenv(bad.name, bad.value, 1);
    try {
      OBOrbSettings::fromEnvironment();
      ADD_FAILURE() << bad.name << "=" << bad.value << " was accepted";
    } catch (const CORBA_INITIALIZE& e) {
      EXPECT_EQ(std::string(bad.name) + "=\"" + bad.value + "\": expected " + bad.expected, e.reason());
    }
    unsetenv(bad.name);
  }
}

}  // namespace
