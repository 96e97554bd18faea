// The GIOP channel against a scripted raw GIOP server on 127.0.0.1: request
// bytes, replies of every form, and every way a connection can fail.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "norvex/iiop/ob_connection_pool.h"
#include "norvex/norvex.h"
#include "stub_call.h"
#include "support/giop_script_peer.h"

namespace {

using giop_test::BodyWriter;
using giop_test::CdrWriter;
using giop_test::GiopScriptPeer;
using giop_test::ReplyOptions;
using norvex_test::CallOneway;
using norvex_test::CallTextOperation;
using norvex_test::Text;
using norvex_test::TextOf;

// Body of a normal reply for a text operation: a ulong result followed by the text as an octet
// sequence.
BodyWriter Answer(uint32_t result, const std::string& text) {
  return [result, text](CdrWriter& w) {
    w.ulong(result).octetSeq(std::vector<uint8_t>(text.begin(), text.end()));
  };
}

// Body of a forward reply: an IOR with one profile pointing at the given port.
BodyWriter ForwardTo(uint16_t port) {
  return [port](CdrWriter& w) {
    giop_test::ProfileSpec profile;
    profile.port = port;
    giop_test::WriteIor(w, "IDL:Test/Peer:1.0", {profile});
  };
}

// Body of a system-exception reply: repository id, minor code and completion status, the last two
// as ulongs.
BodyWriter SystemException(const std::string& id, uint32_t minor, uint32_t completed) {
  return [=](CdrWriter& w) { w.string(id).ulong(minor).ulong(completed); };
}

// A loopback port that refuses connections: bound, never listened on.
uint16_t RefusingPort() {
  // Binding to port 0 lets the system choose a free loopback port; once the socket is closed,
  // nothing listens there and connects are refused.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(fd);
  EXPECT_TRUE(bound);
  // Returns 0 when binding failed, and that failure is already recorded above.
  return bound ? ntohs(address.sin_port) : 0;
}

// Each test starts with 5-second connect and call timeouts, GIOP minor 2 allowed, and an empty
// connection pool; the settings in force before the test are restored afterwards.
class GiopChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CORBA_ORB::settings();
    OBOrbSettings settings = saved_;
    settings.connectTimeoutMs = 5000;
    settings.callTimeoutMs = 5000;
    settings.maxGiopMinor = 2;
    CORBA_ORB::settings(settings);
    // Closing idle connections first keeps connections pooled by earlier tests out of each peer's
    // connection count.
    CORBA_ORB::closeIdleConnections();
  }
  void TearDown() override {
    CORBA_ORB::closeIdleConnections();
    CORBA_ORB::settings(saved_);
  }

  CORBA_Object* Reference(GiopScriptPeer& peer, uint8_t iiopMinor = 2) {
    // The reference carries object key "K" and the given IIOP minor, which selects the GIOP
    // version of the request.
    return CORBA_ORB::string_to_object(peer.ior("K", iiopMinor).c_str());
  }
  // One call of a text operation; returns its result and answer text.
  std::pair<CORBA_ULong, std::string> Call(CORBA_Object* obj, const char* op = "ping", const char* in = "") {
    // The operation hands back a heap sequence through `answer`; the unique_ptr takes ownership
    // before TextOf reads it.
    OBFixSeq<CORBA_Octet>* answer = nullptr;
    const CORBA_ULong result = CallTextOperation(obj, op, Text(in), answer);
    std::unique_ptr<OBFixSeq<CORBA_Octet> > owned(answer);
    return {result, TextOf(*owned)};
  }
  // Returns a copy of the expected exception. Any other system exception is reported and rethrown;
  // if nothing is thrown, a failure is recorded and a default E is returned so the caller's checks
  // still run.
  template <class E>
  E CallExpecting(CORBA_Object* obj) {
    try {
      Call(obj);
    } catch (const E& e) {
      return e;
    } catch (const CORBA_SystemException& e) {
      ADD_FAILURE() << "got " << e._rep_id() << " (" << e.reason() << ")";
      throw;
    }
    ADD_FAILURE() << "no exception";
    return E();
  }

  OBOrbSettings saved_;
};

TEST_F(GiopChannelTest, RequestsAreTheExactGiop12BytesAndShareOneConnection) {
  GiopScriptPeer peer;
  peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(0, "ok")), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(5, "failed"))});
  CORBA_Object_var obj(Reference(peer));
  // closeInstance carries one empty text, which appears as the final four zero bytes of the image
  // checked below.
  EXPECT_EQ(std::make_pair(CORBA_ULong(0), std::string("ok")), Call(obj.in(), "closeInstance"));

  // getPages(in1 "a", in2 "", in3 "xy", in4 "abc", in5 true, in6 false, in7 1): the
  // booleans unaligned, then the enum padded to 4.
  const std::shared_ptr<OBChannel> channel = obj->_OB_channel();
  const CORBA_ULong header = channel->headerSize("getPages");
  // 56 for "getPages": 12 header + 4 request id + 4 flags and reserved + 4 addressing disposition
  // and padding + 5 key and 3 padding + 4 length and 9 name and 3 padding + 4 service-context
  // count = 52, then the body aligned to 8 gives 56.
  EXPECT_EQ(56u, header);
  CORBA_ULong size = header;
  for (const char* text : {"a", "", "xy", "abc"}) OBMarshalCount(Text(text), size);
  OBMarshalCount(true, size);
  OBMarshalCount(false, size);
  // Counted with 0 and written with 1: a ulong is the same size either way.
  OBMarshalCount(CORBA_ULong(0), size);
  OBBuffer buffer(size);
  OBWritePos out(buffer, header);
  for (const char* text : {"a", "", "xy", "abc"}) OBMarshal(Text(text), out);
  OBMarshal(true, out);
  OBMarshal(false, out);
  OBMarshal(CORBA_ULong(1), out);
  const OBReplyInfo reply = channel->invoke("getPages", buffer, 0, true);
  // The result is read from the offset and in the byte order the reply reports.
  OBReadPos in(buffer, reply.offset);
  CORBA_ULong result = 0;
  OBUnmarshal(result, in, reply.swap);
  EXPECT_EQ(5u, result);
  // An empty string from finish() means the peer ran every scripted step as expected.
  ASSERT_EQ("", peer.finish());

  const std::vector<giop_test::Request> requests = peer.requests();
  ASSERT_EQ(2u, requests.size());
  // The request id is chosen by the channel, so the expected image takes it from what the peer
  // recorded.
  const uint32_t id = requests[0].requestId;
  const std::vector<uint8_t> closeInstance = {'G',
                                              'I',
                                              'O',
                                              'P',
                                              1,
                                              2,
                                              1,
                                              0,
                                              0x30,
                                              0,
                                              0,
                                              0,  // header, size 48
                                              uint8_t(id),
                                              uint8_t(id >> 8),
                                              uint8_t(id >> 16),
                                              uint8_t(id >> 24),  // request id
                                              3,
                                              0,
                                              0,
                                              0,  // response flags, reserved
                                              0,
                                              0,
                                              0,
                                              0,  // KeyAddr, padding
                                              1,
                                              0,
                                              0,
                                              0,
                                              'K',
                                              0,
                                              0,
                                              0,  // object key
                                              14,
                                              0,
                                              0,
                                              0,
                                              'c',
                                              'l',
                                              'o',
                                              's',
                                              'e',
                                              'I',
                                              'n',
                                              's',
                                              't',
                                              'a',
                                              'n',
                                              'c',
                                              'e',
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,  // no service contexts
                                              0,
                                              0,
                                              0,
                                              0};  // in1: empty text
  EXPECT_EQ(closeInstance, requests[0].message);
  EXPECT_EQ("getPages", requests[1].operation);
  // Requests on one connection get distinct ids.
  EXPECT_NE(id, requests[1].requestId);
  // Alignment counts from the message start, and 56 is a multiple of 8, so the body pads as if it
  // started at 0: texts of lengths 1, 0, 2 and 3 each padded to 4, the two booleans back to back,
  // then two padding bytes before the ulong.
  const std::vector<uint8_t> getPagesBody = {1, 0, 0, 0, 'a', 0, 0,   0,   0,   0, 0, 0, 2, 0, 0, 0, 'x', 'y',
                                             0, 0, 3, 0, 0,   0, 'a', 'b', 'c', 1, 0, 0, 0, 0, 1, 0, 0,   0};
  EXPECT_EQ(56u, requests[1].bodyOffset);
  EXPECT_EQ(getPagesBody, requests[1].body());
  // Both calls went over the same connection.
  EXPECT_EQ(1, peer.connections());
}

TEST_F(GiopChannelTest, BigEndianAndFragmentedRepliesAreRead) {
  // 5000 bytes spans several fragments of the size set below.
  const std::string longText(5000, 'z');
  ReplyOptions bigEndian;
  bigEndian.bigEndian = true;
  ReplyOptions fragments;
  fragments.firstFragment = 32;
  fragments.fragmentSize = 1024;
  ReplyOptions bigFragments = fragments;
  bigFragments.bigEndian = true;
  GiopScriptPeer peer;
  peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(0x01020304, "big"), bigEndian), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(7, longText), fragments), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(8, longText), bigFragments)});
  CORBA_Object_var obj(Reference(peer));
  // Each byte of 0x01020304 differs, so a missing or wrong swap gives a different result.
  EXPECT_EQ(std::make_pair(CORBA_ULong(0x01020304), std::string("big")), Call(obj.in()));
  EXPECT_EQ(std::make_pair(CORBA_ULong(7), longText), Call(obj.in()));
  EXPECT_EQ(std::make_pair(CORBA_ULong(8), longText), Call(obj.in()));
  EXPECT_EQ("", peer.finish());
  // Every reply form, fragmented or big-endian, leaves the connection in use for the next call.
  EXPECT_EQ(1, peer.connections());
}

TEST_F(GiopChannelTest, MisalignedFragmentIsRefusedAndTheConnectionDropped) {
  ReplyOptions bad;
  bad.firstFragment = 30;  // not a multiple of 8
  bad.fragmentSize = 64;
  GiopScriptPeer peer;
  peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(1, std::string(200, 'q')), bad),
            GiopScriptPeer::awaitClientClose()});
  CORBA_Object_var obj(Reference(peer));
  // MAYBE: the request had been sent before the bad reply arrived.
  EXPECT_EQ(CORBA_COMPLETED_MAYBE, CallExpecting<CORBA_MARSHAL>(obj.in()).completed());
  EXPECT_EQ("", peer.finish());
}

TEST_F(GiopChannelTest, SystemExceptionRepliesAreThrownAsTheirClass) {
  GiopScriptPeer peer;
  // Reply status 2 is a system exception and 1 a user exception; the completion values 1 and 2 map
  // to COMPLETED_NO and COMPLETED_MAYBE.
  peer.run(
      {GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
       GiopScriptPeer::reply(2, SystemException("IDL:omg.org/CORBA/OBJECT_NOT_EXIST:1.0", 9, 1)),
       GiopScriptPeer::readRequest(),
       GiopScriptPeer::reply(2, SystemException("IDL:vendor/NOT_STANDARD:1.0", 4, 2), ReplyOptions{true}),
       GiopScriptPeer::readRequest(), GiopScriptPeer::reply(2, SystemException("IDL:omg.org/CORBA/NO", 0, 0)),
       GiopScriptPeer::readRequest(), GiopScriptPeer::reply(1, [](CdrWriter& w) { w.string("IDL:U:1.0"); })});
  CORBA_Object_var obj(Reference(peer));
  const CORBA_OBJECT_NOT_EXIST gone = CallExpecting<CORBA_OBJECT_NOT_EXIST>(obj.in());
  EXPECT_EQ(9u, gone.minor());
  EXPECT_EQ(CORBA_COMPLETED_NO, gone.completed());
  // A non-standard id becomes UNKNOWN and keeps the minor code and completion from the big-endian
  // body.
  const CORBA_UNKNOWN unknown = CallExpecting<CORBA_UNKNOWN>(obj.in());
  EXPECT_EQ(4u, unknown.minor());
  EXPECT_EQ(CORBA_COMPLETED_MAYBE, unknown.completed());
  // A cut-off standard id is no known id either, and also becomes UNKNOWN.
  CallExpecting<CORBA_UNKNOWN>(obj.in());
  CallExpecting<CORBA_UNKNOWN>(obj.in());  // a user exception, for an operation without raises
  EXPECT_EQ("", peer.finish());
  EXPECT_EQ(1, peer.connections()) << "an exception reply leaves the connection usable";
}

TEST_F(GiopChannelTest, LocationForwardsRetargetTheReference) {
  GiopScriptPeer first;
  GiopScriptPeer second;
  GiopScriptPeer third;
  // The first server only forwards; 3 is LOCATION_FORWARD.
  first.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
             GiopScriptPeer::reply(3, ForwardTo(second.port()))});
  second.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
              GiopScriptPeer::reply(0, Answer(0, "second")), GiopScriptPeer::readRequest(),
              GiopScriptPeer::reply(4, ForwardTo(third.port()), ReplyOptions{true})});
  third.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
             GiopScriptPeer::reply(0, Answer(0, "third"))});
  // After the first forward the reference stays retargeted: the second call goes straight to the
  // second server, which the single request recorded by the first server confirms.
  CORBA_Object_var obj(Reference(first));
  EXPECT_EQ("second", Call(obj.in(), "ping", "x").second);
  EXPECT_EQ("third", Call(obj.in(), "ping", "y").second);  // LOCATION_FORWARD_PERM, big-endian body
  EXPECT_EQ("", first.finish());
  EXPECT_EQ("", second.finish());
  EXPECT_EQ("", third.finish());
  EXPECT_EQ(1u, first.requests().size());
  EXPECT_EQ(first.requests()[0].body(), second.requests()[0].body()) << "the forwarded call is the same call";
}

TEST_F(GiopChannelTest, ForwardLoopEndsInTransient) {
  GiopScriptPeer peer;
  std::vector<GiopScriptPeer::Step> steps = {GiopScriptPeer::acceptConnection()};
  // Eleven forwards back to the same server; the twelfth request is never sent, since finish()
  // would report a step that did not happen.
  for (int i = 0; i < 11; ++i) {
    steps.push_back(GiopScriptPeer::readRequest());
    steps.push_back(GiopScriptPeer::reply(3, ForwardTo(peer.port())));
  }
  peer.run(steps);
  CORBA_Object_var obj(Reference(peer));
  // COMPLETED_NO: no server ever ran the call, it only forwarded it.
  EXPECT_EQ(CORBA_COMPLETED_NO, CallExpecting<CORBA_TRANSIENT>(obj.in()).completed());
  EXPECT_EQ("", peer.finish());
  EXPECT_EQ(11u, peer.requests().size());
}

TEST_F(GiopChannelTest, CloseConnectionInsteadOfAReplySendsOnceMore) {
  GiopScriptPeer peer;
  // CloseConnection in place of a reply means the request was not processed, so the channel opens
  // a new connection and sends again.
  peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::send(giop_test::CloseConnectionMessage(2)), GiopScriptPeer::closeConnection(),
            GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(0, "second try"))});
  CORBA_Object_var obj(Reference(peer));
  EXPECT_EQ("second try", Call(obj.in()).second);
  EXPECT_EQ("", peer.finish());
  const auto requests = peer.requests();
  ASSERT_EQ(2u, requests.size());
  // The request is sent again byte for byte, the request id included.
  EXPECT_EQ(requests[0].message, requests[1].message);
}

TEST_F(GiopChannelTest, CloseConnectionTwiceOrWithoutResendIsTransient) {
  const std::vector<GiopScriptPeer::Step> closeOnce = {
      GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
      GiopScriptPeer::send(giop_test::CloseConnectionMessage(2)), GiopScriptPeer::closeConnection()};
  GiopScriptPeer peer;
  // Two CloseConnections in a row: the channel sends once more after the first, then gives up with
  // TRANSIENT.
  std::vector<GiopScriptPeer::Step> twice = closeOnce;
  twice.insert(twice.end(), closeOnce.begin(), closeOnce.end());
  peer.run(twice);
  CORBA_Object_var obj(Reference(peer));
  EXPECT_EQ(CORBA_COMPLETED_NO, CallExpecting<CORBA_TRANSIENT>(obj.in()).completed());
  EXPECT_EQ("", peer.finish());

  peer.run(closeOnce);
  // With resend turned off, a single CloseConnection already ends in TRANSIENT.
  obj->_OB_setResend(false);
  EXPECT_EQ(CORBA_COMPLETED_NO, CallExpecting<CORBA_TRANSIENT>(obj.in()).completed());
  EXPECT_EQ("", peer.finish());
  // Two requests from the first script and one from the second.
  EXPECT_EQ(3u, peer.requests().size());
}

TEST_F(GiopChannelTest, BrokenExchangesAfterSendingAreCommFailureMaybe) {
  struct Case {
    const char* name;
    GiopScriptPeer::Step answer;
  } cases[] = {
      {"MessageError", GiopScriptPeer::send(giop_test::MessageErrorMessage(2))},
      {"EOF", GiopScriptPeer::closeConnection()},
      {"not GIOP", GiopScriptPeer::send({'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '4', '0', '0'})},
      {"another request id", GiopScriptPeer::reply(0, Answer(0, ""), ReplyOptions{false, 0, 0, true})},
      {"GIOP 1.0 reply to 1.2", GiopScriptPeer::send({'G', 'I', 'O', 'P', 1, 0, 1, 1, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GiopScriptPeer peer;
    peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(), c.answer});
    CORBA_Object_var obj(Reference(peer));
    EXPECT_EQ(CORBA_COMPLETED_MAYBE, CallExpecting<CORBA_COMM_FAILURE>(obj.in()).completed());
    EXPECT_EQ("", peer.finish());
  }
}

TEST_F(GiopChannelTest, IdleConnectionClosedByTheServerIsReplaced) {
  // The pooled connection is not checked before use: the request goes out on
  // it, the server's end answers with a reset, and the call goes on a new
  // connection, whatever the resend setting, since nothing reached the server.
  enum class Closing { closeConnectionThenEof, eofOnly, reset };
  for (Closing closing : {Closing::closeConnectionThenEof, Closing::eofOnly, Closing::reset}) {
    for (bool resend : {true, false}) {
      SCOPED_TRACE(closing == Closing::closeConnectionThenEof ? "CloseConnection, then EOF"
                   : closing == Closing::eofOnly              ? "EOF only"
                                                              : "reset");
      SCOPED_TRACE(resend ? "resend allowed" : "no resend");
      GiopScriptPeer peer;
      std::vector<GiopScriptPeer::Step> first = {GiopScriptPeer::acceptConnection(),
                                                 GiopScriptPeer::readRequest(),
                                                 GiopScriptPeer::reply(0, Answer(0, "one"))};
      if (closing == Closing::closeConnectionThenEof) {
        first.push_back(GiopScriptPeer::send(giop_test::CloseConnectionMessage(2)));
      }
      first.push_back(closing == Closing::reset ? GiopScriptPeer::resetConnection()
                                                : GiopScriptPeer::closeConnection());
      peer.run(first);
      CORBA_Object_var obj(Reference(peer));
      // The resend setting is varied to show it plays no part when the request never reached the
      // server.
      obj->_OB_setResend(resend);
      EXPECT_EQ("one", Call(obj.in()).second);
      ASSERT_EQ("", peer.finish());  // the server has closed the idle connection

      peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
                GiopScriptPeer::reply(0, Answer(0, "two"))});
      EXPECT_EQ("two", Call(obj.in()).second);
      EXPECT_EQ("", peer.finish());
      EXPECT_EQ(2, peer.connections());
      EXPECT_EQ(2u, peer.requests().size()) << "the server read nothing on the closed connection";
      // Empties the pool so the next iteration starts without the connection this one left.
      CORBA_ORB::closeIdleConnections();
    }
  }
}

TEST_F(GiopChannelTest, RequestReadOnAPooledConnectionThenClosedIsMaybeAndNotSentAgain) {
  // The server took the request in and went away without replying: it may
  // have run, so it is never sent again, however the connection ended.
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "EOF");
    GiopScriptPeer peer;
    // The second request is read by the server and then the connection ends with no reply.
    peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
              GiopScriptPeer::reply(0, Answer(0, "one")), GiopScriptPeer::readRequest(),
              reset ? GiopScriptPeer::resetConnection() : GiopScriptPeer::closeConnection()});
    CORBA_Object_var obj(Reference(peer));
    EXPECT_EQ("one", Call(obj.in()).second);
    EXPECT_EQ(CORBA_COMPLETED_MAYBE, CallExpecting<CORBA_COMM_FAILURE>(obj.in()).completed());
    EXPECT_EQ("", peer.finish());
    // One connection and two requests: the failed call was not sent again on a new connection.
    EXPECT_EQ(1, peer.connections());
    EXPECT_EQ(2u, peer.requests().size());
  }
}

TEST_F(GiopChannelTest, LargeAnswersAreReceivedIntoTheirOwnStorage) {
  std::string large(300 * 1024, ' ');
  // A repeating 23-letter pattern, so a misplaced or missing byte changes the text.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 23);
  struct Case {
    const char* name;
    ReplyOptions options;
    std::string text;
    bool apart;
  };
  ReplyOptions oneMessage;
  ReplyOptions emptyLast;  // the form omniORB sends
  emptyLast.emptyLastFragment = true;
  ReplyOptions fragments;  // the first message ends with the sequence's length
  fragments.firstFragment = 32;
  fragments.fragmentSize = 8192;
  ReplyOptions bigEndianFragments = fragments;
  bigEndianFragments.bigEndian = true;
  bigEndianFragments.firstFragment = 4096;
  ReplyOptions lengthInASecondMessage = fragments;
  // Cut at 24, the first message ends before the sequence's length arrives, so the answer is read
  // with the reply instead of apart.
  lengthInASecondMessage.firstFragment = 24;
  const Case cases[] = {
      {"one message", oneMessage, large, true},
      {"whole message, then an empty fragment", emptyLast, large, true},
      {"fragments", fragments, large, true},
      {"big-endian fragments", bigEndianFragments, large, true},
      {"length not in the first message", lengthInASecondMessage, large, false},
      {"below the size worth it", oneMessage, large.substr(0, kOBOctetAnswerMinimum - 1), false},
  };
  GiopScriptPeer peer;
  std::vector<GiopScriptPeer::Step> steps = {GiopScriptPeer::acceptConnection()};
  CORBA_ULong result = 0;
  for (const Case& c : cases) {
    steps.push_back(GiopScriptPeer::readRequest());
    // Results count up from 1, so each reply pairs with its case.
    steps.push_back(GiopScriptPeer::reply(0, Answer(++result, c.text), c.options));
  }
  // Something after the sequence: read whole, the sequence as usual.
  steps.push_back(GiopScriptPeer::readRequest());
  steps.push_back(GiopScriptPeer::reply(0, [&large](CdrWriter& w) {
    // A ulong after the sequence means the reply cannot end with the answer, so it has to be read
    // whole.
    w.ulong(99).octetSeq(std::vector<uint8_t>(large.begin(), large.end())).ulong(5);
  }));
  peer.run(steps);
  CORBA_Object_var obj(Reference(peer));
  // Reset so the read loop expects the same numbering the replies were given.
  result = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBFixSeq<CORBA_Octet>* answer = nullptr;
    bool apart = false;
    EXPECT_EQ(++result, CallTextOperation(obj.in(), "getPages", Text(""), answer, &apart));
    std::unique_ptr<OBFixSeq<CORBA_Octet> > owned(answer);
    EXPECT_TRUE(TextOf(*owned) == c.text);
    EXPECT_EQ(c.apart, apart);
    // release() being true means the returned sequence owns its storage, whichever way it was
    // received.
    EXPECT_TRUE(owned->release());
  }
  OBFixSeq<CORBA_Octet>* answer = nullptr;
  bool apart = true;
  EXPECT_EQ(99u, CallTextOperation(obj.in(), "getPages", Text(""), answer, &apart));
  std::unique_ptr<OBFixSeq<CORBA_Octet> > owned(answer);
  EXPECT_TRUE(TextOf(*owned) == large);
  EXPECT_FALSE(apart);
  EXPECT_EQ("", peer.finish());
  EXPECT_EQ(1, peer.connections()) << "every exchange left the connection reusable";
}

TEST_F(GiopChannelTest, LargeAnswerLongerThanItsReplyIsMarshal) {
  const std::vector<uint8_t> octets(200 * 1024, 'x');
  const BodyWriter tooShort = [&octets](CdrWriter& w) {
    // The length claims 8 bytes more than the reply holds, with no padding before the raw octets.
    w.ulong(0).ulong(static_cast<uint32_t>(octets.size() + 8)).raw(octets);
  };
  ReplyOptions fragments;
  fragments.firstFragment = 32;
  fragments.fragmentSize = 64 * 1024;
  for (const ReplyOptions& options : {ReplyOptions(), fragments}) {
    SCOPED_TRACE(options.firstFragment == 0 ? "one message" : "fragments");
    GiopScriptPeer peer;
    peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
              GiopScriptPeer::reply(0, tooShort, options)});
    CORBA_Object_var obj(Reference(peer));
    // MAYBE: the request went out before the short answer was found.
    EXPECT_EQ(CORBA_COMPLETED_MAYBE, CallExpecting<CORBA_MARSHAL>(obj.in()).completed());
    EXPECT_EQ("", peer.finish());
  }
}

TEST_F(GiopChannelTest, OnewayIsSentWithoutWaiting) {
  for (uint8_t iiopMinor : {2, 0}) {
    SCOPED_TRACE(int(iiopMinor));
    GiopScriptPeer peer;
    // Two reads and no reply between them: the oneway expects none, and the next call must not
    // pick up a reply meant for it.
    peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
              GiopScriptPeer::readRequest(), GiopScriptPeer::reply(0, Answer(0, "after"))});
    CORBA_Object_var obj(Reference(peer, iiopMinor));
    CallOneway(obj.in(), "postMessage", Text("note"));
    EXPECT_EQ("after", Call(obj.in()).second);
    EXPECT_EQ("", peer.finish());
    const auto requests = peer.requests();
    ASSERT_EQ(2u, requests.size());
    // An IIOP 1.0 profile makes the request go out as GIOP 1.0; otherwise as 1.2.
    EXPECT_EQ(iiopMinor == 0 ? 0 : 2, requests[0].minor);
    // The oneway goes out flagged as expecting no response, and the ordinary call as expecting
    // one.
    EXPECT_FALSE(requests[0].responseExpected);
    EXPECT_TRUE(requests[1].responseExpected);
    EXPECT_EQ("postMessage", requests[0].operation);
    EXPECT_EQ(1, peer.connections());
  }
}

TEST_F(GiopChannelTest, Giop10RequestAndReplyWork) {
  GiopScriptPeer peer;
  peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(3, "v1.0"), ReplyOptions{true}), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, [](CdrWriter& w) { w.boolean(true); })});
  CORBA_Object_var obj(Reference(peer, 0));
  EXPECT_EQ(std::make_pair(CORBA_ULong(3), std::string("v1.0")), Call(obj.in(), "op", "arg"));
  // _is_a goes to the server as a remote call whose reply body is a single boolean.
  EXPECT_TRUE(obj->_OB_remoteIsA("IDL:Test/Peer:1.0"));
  EXPECT_EQ("", peer.finish());
  const auto requests = peer.requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(0, requests[0].minor);
  // In GIOP 1.0 the sixth octet is the byte-order flag; 1 means little-endian.
  EXPECT_EQ(1, requests[0].message[6]) << "byte-order octet";
  EXPECT_EQ(std::vector<uint8_t>({'K'}), requests[0].objectKey);
  EXPECT_EQ("_is_a", requests[1].operation);
  CdrWriter expectedBody(true);
  // Zero octets up to the body offset give the expected string the same alignment it had in the
  // request.
  for (size_t i = 0; i < requests[1].bodyOffset; ++i) expectedBody.octet(0);
  expectedBody.string("IDL:Test/Peer:1.0");
  EXPECT_EQ(std::vector<uint8_t>(expectedBody.bytes().begin() + static_cast<long>(requests[1].bodyOffset),
                                 expectedBody.bytes().end()),
            requests[1].body());
}

TEST_F(GiopChannelTest, ReplyTimeoutClosesTheConnection) {
  GiopScriptPeer peer;
  peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::awaitClientClose()});
  CORBA_Object_var obj(Reference(peer));
  // 100 ms replaces the 5-second call timeout for this reference.
  obj->_OB_setTimeout(100);
  // The request was sent, so the timeout reports COMPLETED_MAYBE, and the client closes the
  // connection, which ends the peer's wait.
  EXPECT_EQ(CORBA_COMPLETED_MAYBE, CallExpecting<CORBA_TIMEOUT>(obj.in()).completed());
  EXPECT_EQ("", peer.finish());
}

// A pooled connection keeps the receive wait of the call it carried last: a
// later call with a shorter timeout must still end at its own deadline.
TEST_F(GiopChannelTest, ShorterTimeoutOnAReusedConnectionEndsTheWaitInTime) {
  GiopScriptPeer peer;
  peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(0, "first")), GiopScriptPeer::readRequest(),
            GiopScriptPeer::awaitClientClose()});
  CORBA_Object_var obj(Reference(peer));
  // The first call waits under the 5-second timeout, which stays with the pooled connection.
  EXPECT_EQ("first", Call(obj.in()).second);  // under the 5 s call timeout
  obj->_OB_setTimeout(100);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CORBA_COMPLETED_MAYBE, CallExpecting<CORBA_TIMEOUT>(obj.in()).completed());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3))
      << "the wait kept the earlier call's timeout";
  EXPECT_EQ("", peer.finish());
  // Both calls used one connection, so the timeout really had to be shortened on a reused one.
  EXPECT_EQ(1, peer.connections());
}

// Bytes that keep arriving do not stretch the call: a server that answers
// with endless empty fragments meets the call timeout like a silent one.
TEST_F(GiopChannelTest, EndlessEmptyFragmentsEndAtTheCallTimeout) {
  GiopScriptPeer peer;
  peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::floodEmptyFragments()});
  CORBA_Object_var obj(Reference(peer));
  obj->_OB_setTimeout(200);
  // The peer floods empty fragments until the client closes; the call must still end with TIMEOUT
  // at 200 ms.
  EXPECT_EQ(CORBA_COMPLETED_MAYBE, CallExpecting<CORBA_TIMEOUT>(obj.in()).completed());
  EXPECT_EQ("", peer.finish()) << "the client gave up and closed the connection";
}

// A host name (rather than a numeric address) goes through the resolver that
// the connect deadline bounds.
TEST_F(GiopChannelTest, HostNamesAreResolved) {
  GiopScriptPeer peer;
  peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(0, "by name"))});
  giop_test::ProfileSpec profile;
  // "localhost" must resolve to the loopback address the peer listens on.
  profile.host = "localhost";
  profile.port = peer.port();
  CORBA_Object_var obj(CORBA_ORB::string_to_object(giop_test::IorString("IDL:X:1.0", {profile}).c_str()));
  EXPECT_EQ("by name", Call(obj.in()).second);
  EXPECT_EQ("", peer.finish());
}

TEST_F(GiopChannelTest, RefusedConnectIsTransient) {
  giop_test::ProfileSpec profile;
  profile.port = RefusingPort();
  CORBA_Object_var obj(CORBA_ORB::string_to_object(giop_test::IorString("IDL:X:1.0", {profile}).c_str()));
  // Nothing was sent, so the refusal is TRANSIENT with COMPLETED_NO.
  EXPECT_EQ(CORBA_COMPLETED_NO, CallExpecting<CORBA_TRANSIENT>(obj.in()).completed());
}

// The pool keeps an endpoint's place while a channel refers to it or it
// holds an idle connection, and no longer: a process that reaches endpoint
// after endpoint keeps places only for those in use.
TEST_F(GiopChannelTest, PoolPlacesLastWhileAChannelOrAnIdleConnectionHoldsThem) {
  OBConnectionPool& pool = OBConnectionPool::instance();
  // Places left by earlier tests are counted, so only the change is checked.
  const size_t before = pool.slotCount();
  GiopScriptPeer kept;
  kept.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(0, "kept"))});
  CORBA_Object_var keptObj(Reference(kept));
  EXPECT_EQ("kept", Call(keptObj.in()).second);
  ASSERT_EQ("", kept.finish());

  constexpr size_t kEndpoints = 8;
  for (size_t i = 0; i < kEndpoints; ++i) {
    GiopScriptPeer peer;
    peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
              GiopScriptPeer::reply(0, Answer(0, "ok"))});
    {
      // The reference is released at the end of this block, leaving only the idle connection to
      // hold its place.
      CORBA_Object_var obj(Reference(peer));
      EXPECT_EQ("ok", Call(obj.in()).second);
    }
    EXPECT_EQ("", peer.finish());
    // A channel whose endpoint refuses leaves an empty place: it goes with the channel.
    giop_test::ProfileSpec refusing;
    refusing.port = RefusingPort();
    CORBA_Object_var obj(CORBA_ORB::string_to_object(giop_test::IorString("IDL:X:1.0", {refusing}).c_str()));
    CallExpecting<CORBA_TRANSIENT>(obj.in());
  }
  // One place for the kept reference plus one for each endpoint that still holds an idle
  // connection; the refusing endpoints' places went with their channels.
  EXPECT_EQ(before + 1 + kEndpoints, pool.slotCount())
      << "an idle connection keeps its place for a later channel";

  CORBA_ORB::closeIdleConnections();
  // Closing idle connections frees every place except the one the kept reference's channel points
  // to.
  EXPECT_EQ(before + 1, pool.slotCount()) << "only the place a channel refers to is left";

  // The place left empty still serves its channel.
  kept.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(0, "again"))});
  EXPECT_EQ("again", Call(keptObj.in()).second);
  EXPECT_EQ("", kept.finish());
  OBEndpoint endpoint;
  endpoint.host = "127.0.0.1";
  endpoint.port = kept.port();
  // The kept endpoint holds one idle connection again after the call.
  EXPECT_EQ(1u, pool.idleCount(endpoint));
  keptObj = CORBA_Object::_nil();
  // With the reference released, only the idle connection keeps the place.
  EXPECT_EQ(before + 1, pool.slotCount()) << "its idle connection keeps it";
  CORBA_ORB::closeIdleConnections();
  EXPECT_EQ(before, pool.slotCount());
}

// A host's global reference may be released after the library's static
// objects are gone; its channel still gives its place back to the pool. A
// fresh process, so the pool is made only after the exit handler is
// registered (handlers and static objects go in reverse order of their
// making).
TEST(GiopChannelAtExitTest, AReferenceReleasedAfterTheStaticObjectsEndsCleanly) {
  // The threadsafe style runs the death test in a freshly started process, so the pool is made
  // there after the exit handler is registered.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The handler runs after the library's static objects are destroyed and releases the reference
  // then; the child has to exit with code 0, with no crash or abort on the way.
  EXPECT_EXIT(
      {
        static CORBA_Object* late = nullptr;
        std::atexit([] { OBRelease(late); });
        giop_test::ProfileSpec profile;
        profile.port = RefusingPort();
        late = CORBA_ORB::string_to_object(giop_test::IorString("IDL:X:1.0", {profile}).c_str());
        std::exit(late != nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(GiopChannelTest, MessagesOverTheMaximumAreRefused) {
  OBOrbSettings settings = CORBA_ORB::settings();
  // 1024 bytes is below the 4000-byte reply and the 2000-byte request used below.
  settings.maxMessageSize = 1024;
  CORBA_ORB::settings(settings);
  GiopScriptPeer peer;
  peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, Answer(0, std::string(4000, 'x'))), GiopScriptPeer::awaitClientClose()});
  CORBA_Object_var obj(Reference(peer));
  const CORBA_IMP_LIMIT refused = CallExpecting<CORBA_IMP_LIMIT>(obj.in());
  // The reply was refused after the request had gone out, so COMPLETED_MAYBE.
  EXPECT_EQ(CORBA_COMPLETED_MAYBE, refused.completed());
  // The reason names the limit met and the setting that moves it.
  EXPECT_STREQ("reply larger than the maximum message size: more than 1024 bytes (TESSARAN_ORB_MAX_MESSAGE)",
               refused.reason());
  EXPECT_EQ("", peer.finish());

  OBFixSeq<CORBA_Octet>* answer = nullptr;
  try {
    CallTextOperation(obj.in(), "ping", Text(std::string(2000, 'y').c_str()), answer);
    FAIL();
  } catch (const CORBA_IMP_LIMIT& e) {
    // The request is refused before it is sent, so COMPLETED_NO.
    EXPECT_EQ(CORBA_COMPLETED_NO, e.completed());
    EXPECT_NE(std::string(e.reason()).find("more than 1024 (TESSARAN_ORB_MAX_MESSAGE)"), std::string::npos)
        << e.reason();
  }
  EXPECT_EQ(1u, peer.requests().size()) << "the oversized request was not sent";
}

TEST_F(GiopChannelTest, NeedsAddressingModeAndMalformedExceptionBodies) {
  GiopScriptPeer peer;
  // Status 5 asks for another addressing mode; the channel answers with NO_IMPLEMENT and
  // COMPLETED_NO.
  peer.run({GiopScriptPeer::acceptConnection(), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(5, [](CdrWriter& w) { w.ushort(1); }), GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(2,
                                  [](CdrWriter& w) {
                                    // A system-exception id claiming 200 bytes when only 3 follow.
                                    w.ulong(200).raw({'I', 'D', 'L'});
                                  }),
            GiopScriptPeer::readRequest(),
            GiopScriptPeer::reply(0, [](CdrWriter& w) { w.ulong(0).ulong(70000); })});
  CORBA_Object_var obj(Reference(peer));
  EXPECT_EQ(CORBA_COMPLETED_NO, CallExpecting<CORBA_NO_IMPLEMENT>(obj.in()).completed());
  CallExpecting<CORBA_MARSHAL>(obj.in());
  // Length 70000 after result 0, but no octets follow.
  CallExpecting<CORBA_MARSHAL>(obj.in());  // an answer claiming more bytes than arrived
  EXPECT_EQ("", peer.finish());
}

}  // namespace
