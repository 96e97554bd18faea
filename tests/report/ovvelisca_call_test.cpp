// The report-server calling convention: texts as octet sequences, the
// answer owned and turned into text on every path, and the readings of the
// document token.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "report/vsk_call.h"
#include "report_client_fakes.h"

namespace report_client_test {
namespace {

TEST(ReportCall, TextsCrossAsTheirBytesWithoutATerminator) {
  // The length is given explicitly so the embedded NUL and the two-byte UTF-8 sequence stay in the
  // text; a C-string constructor would stop at the NUL.
  const std::string withNul("a\0b\xc3\xa9", 5);
  const ASFTypes_UTF8String octets = report_call::Octets(zq_utf8string(withNul.data(), withNul.size()));
  EXPECT_EQ(withNul, Bytes(octets));
  EXPECT_EQ(0u, report_call::Octets("").length());
  EXPECT_EQ(0u, report_call::NoSessionKey().length());
}

// A null answer and an empty answer both leave the text untouched. Only an answer with content
// overwrites it.
TEST(ReportCall, AnEmptyAnswerLeavesTheReceivingTextAsItWas) {
  zq_utf8string text = "kept";
  report_call::AnswerToText(nullptr, text);
  EXPECT_EQ("kept", text);
  const ASFTypes_UTF8String empty;
  report_call::AnswerToText(&empty, text);
  EXPECT_EQ("kept", text);
  std::unique_ptr<ASFTypes_UTF8String> answer(NewAnswer("new"));
  report_call::AnswerToText(answer.get(), text);
  EXPECT_EQ("new", text);
}

// Answers by the session key it is sent: "ok", "fail", "throw" (after
// which nothing is answered), "late throw" (an answer, then the exception)
// or "none" (no answer at all). Under AddressSanitizer a lost answer shows.
class KeyScriptedServer : public OVVSKServer_OVVSK {
 public:
  CORBA_ULong getGroupsAndDomains(const ASFTypes_UTF8String& key, ASFTypes_UTF8String*& answer) override {
    if (Bytes(key) == "throw") throw CORBA_COMM_FAILURE("lost", 0, CORBA_COMPLETED_MAYBE);
    if (Bytes(key) == "none") return 0;
    if (Bytes(key) == "late throw") {
      answer = NewAnswer("<PARTIAL/>");
      throw CORBA_COMM_FAILURE("lost", 0, CORBA_COMPLETED_MAYBE);
    }
    // Only "fail" gives a nonzero status (12), and it still comes with an answer text. Every other
    // key that reaches here returns 0.
    answer = NewAnswer(Bytes(key) == "fail" ? "<ERROR/>" : "<GROUPS/>");
    return Bytes(key) == "fail" ? 12 : 0;
  }
};

// Call reports a failing status and the server's answer together. An exception from the server
// call is not caught, so it reaches the test.
TEST(ReportCall, CallGivesTheStatusAndTheAnswerTextAndLetsExceptionsThrough) {
  OBObjVar<OVVSKServer_OVVSK> server(new KeyScriptedServer);
  auto call = [&](const char* key) {
    return report_call::Call(server, [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
      return vsk.getGroupsAndDomains(report_call::Octets(key), answer);
    });
  };
  const report_call::Reply ok = call("ok");
  EXPECT_TRUE(ok.succeeded());
  EXPECT_EQ("<GROUPS/>", ok.answer);
  const report_call::Reply failed = call("fail");
  EXPECT_FALSE(failed.succeeded());
  EXPECT_EQ(12u, failed.status);
  EXPECT_EQ("<ERROR/>", failed.answer);
  EXPECT_THROW(call("throw"), CORBA_COMM_FAILURE);
}

// The octet form hands the answer over as received; its reply frees it.
TEST(ReportCall, CallForOctetsGivesTheAnswersBytesAndFreesThemOnEveryPath) {
  OBObjVar<OVVSKServer_OVVSK> server(new KeyScriptedServer);
  auto call = [&](const char* key) {
    return report_call::CallForOctets(server, [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
      return vsk.getGroupsAndDomains(report_call::Octets(key), answer);
    });
  };
  const auto bytes = [](const report_call::OctetReply& reply) {
    return std::string(reply.data(), reply.length());
  };
  const report_call::OctetReply ok = call("ok");
  EXPECT_TRUE(ok.succeeded());
  EXPECT_EQ("<GROUPS/>", bytes(ok));
  const report_call::OctetReply failed = call("fail");
  EXPECT_FALSE(failed.succeeded());
  EXPECT_EQ(12u, failed.status);
  EXPECT_EQ("<ERROR/>", bytes(failed));
  // The server returned 0 without setting an answer. The reply still counts as succeeded but holds
  // no data: a null pointer and length 0.
  const report_call::OctetReply none = call("none");
  EXPECT_TRUE(none.succeeded());
  EXPECT_EQ(nullptr, none.data());
  EXPECT_EQ(0u, none.length());
  EXPECT_THROW(call("throw"), CORBA_COMM_FAILURE);
  // An answer is set before the exception, and it is thrown out of both CallForOctets and Call.
  EXPECT_THROW(call("late throw"), CORBA_COMM_FAILURE);
  EXPECT_THROW(report_call::Call(server,
                                 [&](OVVSKServer_OVVSK& vsk, ASFTypes_UTF8String*& answer) {
                                   return vsk.getGroupsAndDomains(report_call::Octets("late throw"), answer);
                                 }),
               CORBA_COMM_FAILURE);
}

// VALUE on the outer DOC is the first VALUE attribute, so ValueAttribute gives "first" and not
// DOCTOKENS's "no". DocTokenElement reads DOCTOKEN even though DOCTOKENS comes before it, and it
// gives an empty text when there is no such element or no text at all.
TEST(ReportCall, TheDocumentTokenIsReadFromTheFirstValueOrTheDocTokenElement) {
  const zq_utf8string answer =
      "<DOC VALUE=\"first\"><DP DPID=\"DP0\"/><DOCTOKENS VALUE=\"no\"/><DOCTOKEN OVDID=\"12\" "
      "VALUE=\"tok&amp;2\"/>"
      "</DOC>";
  EXPECT_EQ("first", report_call::ValueAttribute(answer));
  EXPECT_EQ("DP0", report_call::AttributeValue("DPID", answer));
  EXPECT_EQ("12", report_call::AttributeValue("OVDID", answer));
  EXPECT_EQ("", report_call::AttributeValue("MISSING", answer));
  EXPECT_EQ("tok&amp;2", report_call::DocTokenElement(answer));  // as written, not unescaped
  EXPECT_EQ("", report_call::DocTokenElement("<DOC VALUE=\"x\"/>"));
  EXPECT_EQ("", report_call::DocTokenElement(""));
}

}  // namespace
}  // namespace report_client_test
