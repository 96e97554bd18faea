// One table over every operation of OVVSKServer_OVVSK, for the in-process stub
// tests and the tests against the omniORB peer alike: each row names the
// operation, gives distinctive arguments (empty and odd-length texts, both
// booleans, every enum value, the largest unsigned long) and calls the stub
// with them. From the same arguments the tests derive, independently of the
// ORB under test, the request body CDR must give and the peer's log line.
#ifndef TESSARAN_TESTS_IDL_OVVSK_OPERATIONS_H
#define TESSARAN_TESTS_IDL_OVVSK_OPERATIONS_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OVVSKServer/OVVSKServer.h"
#include "support/giop_script_peer.h"

namespace idl_test {

// One in-parameter: its IDL name, its kind and its value.
struct Arg {
  enum Kind { kText, kBoolean, kNumber, kTexts };
  Kind kind = kText;
  const char* name = "";
  std::string bytes;               // kText
  bool flag = false;               // kBoolean
  uint32_t number = 0;             // kNumber: unsigned long or enum
  std::vector<std::string> texts;  // kTexts

  ASFTypes_UTF8String text() const;
  ASFTypes_UTF8StringSeq textSeq() const;
  template <class E>
  E as() const {
    return static_cast<E>(number);
  }
};
using Args = std::vector<Arg>;

Arg T(const char* name, std::string bytes);
Arg B(const char* name, bool flag);
Arg U(const char* name, uint32_t number);  // also enums: the wire form is the same
Arg S(const char* name, std::vector<std::string> texts);

// What a call hands back; owns the out parameter. `written` tells whether the
// stub wrote the out parameter (also when it then threw).
struct Outs {
  std::unique_ptr<ASFTypes_UTF8String> text;
  std::unique_ptr<OVVSKServer_BlobSeq> blobs;
  bool written = false;
};

struct Operation {
  const char* name;
  Args args;
  // Calls the stub; returns its result (0 for the oneway postMessage).
  CORBA_ULong (*call)(OVVSKServer_OVVSK& server, const Args& args, Outs& outs);
  bool oneway = false;
  bool answersBlobs = false;  // getBlobs
};

// Every operation at least once (some more often, to show every enum value),
// in declaration order.
const std::vector<Operation>& OvvskOperations();
// The 41 operation names, in declaration order.
const std::vector<std::string>& OvvskOperationNames();

// A report-peer script answering every two-way operation with status i (its
// position) and "answer of <name>"; getBlobs answers 10 with the given blob lines.
std::string ScriptAnsweringEveryOperation(const std::string& getBlobsLines);

// Calls every row of OvvskOperations() on `server`, whose peer answers as
// ScriptAnsweringEveryOperation scripted it: each two-way call must give its
// operation's position in OvvskOperationNames() and "answer of <name>", and
// `checkBlobs` judges what getBlobs answered. Appends each call's expected
// log line to `expectedLog`; stops at the first fatal failure.
void CallEveryOperationAsScripted(OVVSKServer_OVVSK& server,
                                  const std::function<void(const OVVSKServer_BlobSeq&)>& checkBlobs,
                                  std::vector<std::string>& expectedLog);

// The call-log lines without those of one operation (oneway calls may arrive late).
std::vector<std::string> WithoutLinesOf(std::vector<std::string> lines, const std::string& operation);

// The arguments' CDR, written after `headerSize` bytes (alignment counts
// from the message start) in the given byte order; the body only is returned.
std::vector<uint8_t> ExpectedBody(const Args& args, size_t headerSize, bool littleEndian = true);
// The report peer's log line for a call with these arguments.
std::string ExpectedLogLine(const Operation& op);

std::string TextOf(const ASFTypes_UTF8String& seq);
ASFTypes_UTF8String Text(const std::string& bytes);

}  // namespace idl_test

#endif  // TESSARAN_TESTS_IDL_OVVSK_OPERATIONS_H
