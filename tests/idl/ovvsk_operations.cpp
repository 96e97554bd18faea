/*
 * Builds one table of every call of the report-server interface, each with distinctive arguments,
 * and derives from the same rows what the wire and the peer must show. Each row holds its
 * arguments as `Arg` values and a lambda that calls the stub, keeping any answer in `Outs`.
 * `ExpectedBody` encodes a row's arguments as CDR, and `ExpectedLogLine` renders them as the
 * peer's log line. `OvvskOperationNames` fixes an order whose index is the status each operation
 * is scripted to return. `ScriptAnsweringEveryOperation` writes that script, and
 * `CallEveryOperationAsScripted` runs every row against it and checks the status and answer.
 */
#include "ovvsk_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace idl_test {

namespace {

// Calls a stub whose out parameter is `Seq*&`, handing what it wrote (if
// anything, also when it throws) to `holder`; `written` says whether it did.
template <class Seq, class F>
CORBA_ULong CallWithOut(std::unique_ptr<Seq>& holder, bool& written, F&& call) {
  // One static sentinel exists per sequence type and is never freed. A stub that writes replaces
  // the pointer, so comparing with the sentinel shows whether it wrote. A stub that writes null
  // still counts as written, and `reset(nullptr)` is harmless.
  static Seq unwritten;
  Seq* out = &unwritten;
  try {
    const CORBA_ULong result = call(out);
    // `written` is set before the holder takes the pointer, and it is set on both the normal and
    // the exception path.
    written = out != &unwritten;
    if (written) holder.reset(out);
    return result;
  } catch (...) {
    written = out != &unwritten;
    if (written) holder.reset(out);
    throw;
  }
}

// A row's call of a stub with a text answer (`answer`) or a blob answer.
#define TEXT_CALL(expression)                                                                        \
  [](OVVSKServer_OVVSK& s, const Args& a, Outs& o) -> CORBA_ULong {                                  \
    return CallWithOut(o.text, o.written, [&](ASFTypes_UTF8String*& answer) { return expression; }); \
  }
// Same as TEXT_CALL, except the answer lands in `o.blobs`. In both macros `expression` may use
// `s`, `a` and `answer`.
#define BLOB_CALL(expression)                                                                         \
  [](OVVSKServer_OVVSK& s, const Args& a, Outs& o) -> CORBA_ULong {                                   \
    return CallWithOut(o.blobs, o.written, [&](OVVSKServer_BlobSeq*& answer) { return expression; }); \
  }

using TM = OVVSKServer_TokenMode;
using CM = OVVSKServer_CancelMode;
using DM = OVVSKServer_DrillMode;
using GPM = OVVSKServer_GetPagesMode;
using SDT = OVVSKServer_SaveDocType;
using DPF = OVVSKServer_DPOutputFormat;

// The largest 32-bit value, sent to check that unsigned numbers keep their full range.
constexpr uint32_t kMax = 0xffffffffu;
const char kUtf8[] = "gr\xc3\xbc\xc3\x9f <x a=\"1\"/>";  // UTF-8, odd length

std::vector<Operation> MakeOperations() {
  // A row is name, arguments, call, then an optional oneway flag and an optional blob-answer flag.
  // `cancelRequest` and `setReportDrillMode` repeat so each of their enum values 0 to 3 and 0 to 2
  // is sent once. Numbers become enums through `as<>()`.
  std::vector<Operation> ops = {
      {"addVariable",
       {T("in1", ""), T("in2", "doc"), U("in3", 0), T("in4", "v"), T("in5", kUtf8), U("in6", kMax)},
       TEXT_CALL(s.addVariable(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].text(), a[5].number,
                               answer))},
      {"answerPrompts",
       {T("token", "tok"), T("docToken", "d1"), U("in3", 1), T("in4", "<p/>"), B("in5", true)},
       TEXT_CALL(s.answerPrompts(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].flag, answer))},
      {"answerPromptsLov",
       {T("in1", "a"), T("in2", ""), U("in3", 2), T("in4", "lov"), T("in5", "")},
       TEXT_CALL(
           s.answerPromptsLov(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].text(), answer))},
      {"cancelRequest",
       {T("in1", "k"), T("in2", "dt"), U("in3", 0)},
       TEXT_CALL(s.cancelRequest(a[0].text(), a[1].text(), a[2].as<CM>(), answer))},
      {"cancelRequest",
       {T("in1", ""), T("in2", "dt2"), U("in3", 1)},
       TEXT_CALL(s.cancelRequest(a[0].text(), a[1].text(), a[2].as<CM>(), answer))},
      {"cancelRequest",
       {T("in1", "k3"), T("in2", ""), U("in3", 2)},
       TEXT_CALL(s.cancelRequest(a[0].text(), a[1].text(), a[2].as<CM>(), answer))},
      {"cancelRequest",
       {T("in1", "k4x"), T("in2", "d"), U("in3", 3)},
       TEXT_CALL(s.cancelRequest(a[0].text(), a[1].text(), a[2].as<CM>(), answer))},
      {"changeUserSettings",
       {T("in1", ""), T("in2", "u"), U("in3", 0), T("in4", "<settings/>")},
       TEXT_CALL(s.changeUserSettings(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), answer))},
      {"closeDocument",
       {T("in1", "abc"), T("in2", "")},
       TEXT_CALL(s.closeDocument(a[0].text(), a[1].text(), answer))},
      {"closeInstance", {T("in1", "")}, TEXT_CALL(s.closeInstance(a[0].text(), answer))},
      {"createDocument",
       {T("token", "t"), U("in2", 1), T("in3", "universe"), T("in4", "")},
       TEXT_CALL(s.createDocument(a[0].text(), a[1].as<TM>(), a[2].text(), a[3].text(), answer))},
      {"executeDrillAction",
       {T("in1", ""), T("in2", "dd"), U("in3", 2), T("in4", "<drill/>")},
       TEXT_CALL(s.executeDrillAction(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), answer))},
      {"getAvailableFunctions", {T("in1", "x")}, TEXT_CALL(s.getAvailableFunctions(a[0].text(), answer))},
      {"getBlobs",
       {T("in1", "key"), S("in2", {"a", "", "bcd"})},
       BLOB_CALL(s.getBlobs(a[0].text(), a[1].textSeq(), answer)),
       false,
       true},
      {"getBlobs",
       {T("in1", ""), S("in2", {})},
       BLOB_CALL(s.getBlobs(a[0].text(), a[1].textSeq(), answer)),
       false,
       true},
      {"getCategoriesAndDocuments",
       {T("in1", ""), T("in2", "c"), T("in3", "de"), U("in4", 7), U("in5", kMax), T("in6", "f")},
       TEXT_CALL(s.getCategoriesAndDocuments(a[0].text(), a[1].text(), a[2].text(), a[3].number, a[4].number,
                                             a[5].text(), answer))},
      {"getDataSourceList", {T("in1", kUtf8)}, TEXT_CALL(s.getDataSourceList(a[0].text(), answer))},
      {"getDocumentInfosMDP",
       {T("token", ""), T("docToken", "dtk"), T("in3", "0")},
       TEXT_CALL(s.getDocumentInfosMDP(a[0].text(), a[1].text(), a[2].text(), answer))},
      {"getDPResults",
       {T("token", ""), T("docToken", "doc"), T("in3", "0"), T("in4", "0"), U("in5", 0)},
       TEXT_CALL(s.getDPResults(a[0].text(), a[1].text(), a[2].text(), a[3].text(), a[4].as<DPF>(), answer))},
      {"getDPResults",
       {T("token", "t"), T("docToken", ""), T("in3", "1"), T("in4", "dp"), U("in5", 1)},
       TEXT_CALL(s.getDPResults(a[0].text(), a[1].text(), a[2].text(), a[3].text(), a[4].as<DPF>(), answer))},
      {"getDrillBar",
       {T("in1", "a"), T("in2", "bb"), T("in3", "ccc")},
       TEXT_CALL(s.getDrillBar(a[0].text(), a[1].text(), a[2].text(), answer))},
      {"getGroupsAndDomains", {T("in1", "")}, TEXT_CALL(s.getGroupsAndDomains(a[0].text(), answer))},
      {"getMap",
       {T("in1", ""), T("in2", "m"), T("in3", "map"), U("in4", kMax), U("in5", 0)},
       TEXT_CALL(s.getMap(a[0].text(), a[1].text(), a[2].text(), a[3].number, a[4].number, answer))},
      {"getPages",
       {T("in1", "a"), T("in2", ""), T("in3", "xy"), T("in4", "abc"), B("in5", true), B("in6", false),
        U("in7", 1)},
       TEXT_CALL(s.getPages(a[0].text(), a[1].text(), a[2].text(), a[3].text(), a[4].flag, a[5].flag,
                            a[6].as<GPM>(), answer))},
      {"getPromptList",
       {T("in1", ""), T("in2", "p"), T("in3", "")},
       TEXT_CALL(s.getPromptList(a[0].text(), a[1].text(), a[2].text(), answer))},
      {"getRequestStatus",
       {T("in1", "r"), T("in2", ""), U("in3", kMax)},
       TEXT_CALL(s.getRequestStatus(a[0].text(), a[1].text(), a[2].number, answer))},
      {"getServerConfiguration", {T("in1", "")}, TEXT_CALL(s.getServerConfiguration(a[0].text(), answer))},
      {"initInstance",
       {T("userInfo", "<USERINFO ORVIKSESSIONID=\"tok&amp;1\"/>")},
       TEXT_CALL(s.initInstance(a[0].text(), answer))},
      {"loadDocumentFromTemporaryMDP",
       {T("in1", ""), T("in2", "d"), T("in3", "tmp"), T("in4", ""), U("in5", 2), T("in6", "xyz")},
       TEXT_CALL(s.loadDocumentFromTemporaryMDP(a[0].text(), a[1].text(), a[2].text(), a[3].text(),
                                                a[4].as<TM>(), a[5].text(), answer))},
      {"loadStateMDP",
       {T("in1", "s"), T("in2", ""), U("in3", 1), T("in4", "state")},
       TEXT_CALL(s.loadStateMDP(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), answer))},
      {"openDocumentMDP",
       {T("token", ""), U("in2", 0), T("in3", "docid"), T("in4", "o")},
       TEXT_CALL(s.openDocumentMDP(a[0].text(), a[1].as<TM>(), a[2].text(), a[3].text(), answer))},
      {"ping",
       {T("in1", "p1"), T("in2", ""), T("in3", "p33")},
       TEXT_CALL(s.ping(a[0].text(), a[1].text(), a[2].text(), answer))},
      {"postMessage",
       {T("in1", "msg"), U("in2", kMax), T("in3", "")},
       [](OVVSKServer_OVVSK& s, const Args& a, Outs&) -> CORBA_ULong {
         // postMessage is oneway and has no answer, so the returned 0 is never checked; the `true`
         // below marks the row as oneway.
         s.postMessage(a[0].text(), a[1].number, a[2].text());
         return 0;
       },
       true},
      {"processDPCommands",
       {T("token", "t"), T("docToken", "dc"), U("in3", 1), T("in4", "<cmd/>"), B("in5", false)},
       TEXT_CALL(
           s.processDPCommands(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].flag, answer))},
      {"removeVariable",
       {T("in1", ""), T("in2", "rv"), U("in3", 0), T("in4", "var"), B("in5", true)},
       TEXT_CALL(s.removeVariable(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].flag, answer))},
      {"retrieveListOfValues",
       {T("in1", ""), T("in2", "a"), U("in3", 2), T("in4", "bc"), T("in5", ""), T("in6", "def"),
        T("in7", "g"), U("in8", kMax), T("in9", ""), B("in10", true), U("in11", 0), U("in12", 12345)},
       TEXT_CALL(s.retrieveListOfValues(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].text(),
                                        a[5].text(), a[6].text(), a[7].number, a[8].text(), a[9].flag,
                                        a[10].number, a[11].number, answer))},
      {"saveDocumentToCorporateMDP",
       {T("token", "session"), T("docToken", "d"), U("in3", 1), U("in4", 0), T("in5", "name"), T("in6", ""),
        T("in7", "cat"), T("in8", "x"), T("in9", ""), B("in10", false)},
       TEXT_CALL(s.saveDocumentToCorporateMDP(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].as<SDT>(),
                                              a[4].text(), a[5].text(), a[6].text(), a[7].text(), a[8].text(),
                                              a[9].flag, answer))},
      {"saveDocumentToPersonalMDP",
       {T("token", ""), T("docToken", "pd"), U("in3", 2), U("in4", 1), T("in5", "mine"), T("in6", "c"),
        B("in7", true)},
       TEXT_CALL(s.saveDocumentToPersonalMDP(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].as<SDT>(),
                                             a[4].text(), a[5].text(), a[6].flag, answer))},
      {"saveDocumentToTemporaryMDP",
       {T("token", ""), T("docToken", "t"), T("in3", "tmp"), U("in4", 0), U("in5", 0), T("in6", "")},
       TEXT_CALL(s.saveDocumentToTemporaryMDP(a[0].text(), a[1].text(), a[2].text(), a[3].as<TM>(),
                                              a[4].as<SDT>(), a[5].text(), answer))},
      {"sendDocumentMDP",
       {T("token", "st"), T("docToken", ""), U("in3", 1), U("in4", 1), T("in5", "to"), T("in6", ""),
        T("in7", "subject"), B("in8", true)},
       TEXT_CALL(s.sendDocumentMDP(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].as<SDT>(), a[4].text(),
                                   a[5].text(), a[6].text(), a[7].flag, answer))},
      {"sendMessage",
       {T("in1", ""), T("in2", "m"), U("in3", 0), U("in4", kMax), T("in5", "body"), U("in6", 1)},
       TEXT_CALL(s.sendMessage(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].number, a[4].text(), a[5].number,
                               answer))},
      {"setDocumentProperties",
       {T("in1", "a"), T("in2", ""), U("in3", 2), T("in4", "<props/>")},
       TEXT_CALL(s.setDocumentProperties(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), answer))},
      {"setReportDrillMode",
       {T("in1", ""), T("in2", "r"), U("in3", 0), T("in4", "rep"), U("in5", 0)},
       TEXT_CALL(s.setReportDrillMode(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].as<DM>(),
                                      answer))},
      {"setReportDrillMode",
       {T("in1", "k"), T("in2", ""), U("in3", 1), T("in4", ""), U("in5", 1)},
       TEXT_CALL(s.setReportDrillMode(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].as<DM>(),
                                      answer))},
      {"setReportDrillMode",
       {T("in1", "kk"), T("in2", "r2"), U("in3", 2), T("in4", "x"), U("in5", 2)},
       TEXT_CALL(s.setReportDrillMode(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].as<DM>(),
                                      answer))},
      {"submitReport",
       {T("token", ""), T("docToken", "sd"), U("in3", 1), T("in4", "sel"), T("in5", "pdf"), T("in6", ""),
        B("in7", false), B("in8", true), U("in9", 0)},
       TEXT_CALL(s.submitReport(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].text(),
                                a[5].text(), a[6].flag, a[7].flag, a[8].as<GPM>(), answer))},
      {"updateFormula",
       {T("in1", ""), T("in2", "u"), U("in3", 0), T("in4", "f"), T("in5", "=1+1"), T("in6", ""),
        U("in7", kMax)},
       TEXT_CALL(s.updateFormula(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].text(),
                                 a[5].text(), a[6].number, answer))},
      {"validateFormula",
       {T("in1", "v"), T("in2", ""), U("in3", 1), T("in4", ""), T("in5", "=x"), U("in6", 3)},
       TEXT_CALL(s.validateFormula(a[0].text(), a[1].text(), a[2].as<TM>(), a[3].text(), a[4].text(),
                                   a[5].number, answer))},
  };
  return ops;
}

#undef TEXT_CALL
#undef BLOB_CALL

// Two lowercase digits per byte, for example bytes 00 ff give "00ff". This must match the hex in
// the peer's log lines.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    // `c` is unsigned, so `c >> 4` stays within 0 to 15 for bytes at or above 0x80.
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 0x0f]);
  }
  return hex;
}

}  // namespace

// Builds a fresh octet sequence on each call, so every stub call gets its own copy.
ASFTypes_UTF8String Arg::text() const { return Text(bytes); }

ASFTypes_UTF8StringSeq Arg::textSeq() const {
  ASFTypes_UTF8StringSeq seq;
  seq.length(static_cast<CORBA_ULong>(texts.size()));
  for (CORBA_ULong i = 0; i < seq.length(); ++i) seq[i] = Text(texts[i]);
  return seq;
}

// Each builder sets the kind and name plus only the field for that kind; the other fields keep
// their defaults.
Arg T(const char* name, std::string bytes) {
  Arg arg;
  arg.kind = Arg::kText;
  arg.name = name;
  arg.bytes = std::move(bytes);
  return arg;
}

Arg B(const char* name, bool flag) {
  Arg arg;
  arg.kind = Arg::kBoolean;
  arg.name = name;
  arg.flag = flag;
  return arg;
}

Arg U(const char* name, uint32_t number) {
  Arg arg;
  arg.kind = Arg::kNumber;
  arg.name = name;
  arg.number = number;
  return arg;
}

Arg S(const char* name, std::vector<std::string> texts) {
  Arg arg;
  arg.kind = Arg::kTexts;
  arg.name = name;
  arg.texts = std::move(texts);
  return arg;
}

// Built once on first use. C++ makes initialization of a function-local static happen exactly
// once.
const std::vector<Operation>& OvvskOperations() {
  static const std::vector<Operation> ops = MakeOperations();
  return ops;
}

const std::vector<std::string>& OvvskOperationNames() {
  // A name's index is the status it is scripted to return and is checked against; ping is 26 and
  // getBlobs is 10, the 10 that `ScriptAnsweringEveryOperation` hard-codes. Inserting a name
  // shifts every later index.
  static const std::vector<std::string> names = {"addVariable",
                                                 "answerPrompts",
                                                 "answerPromptsLov",
                                                 "cancelRequest",
                                                 "changeUserSettings",
                                                 "closeDocument",
                                                 "closeInstance",
                                                 "createDocument",
                                                 "executeDrillAction",
                                                 "getAvailableFunctions",
                                                 "getBlobs",
                                                 "getCategoriesAndDocuments",
                                                 "getDataSourceList",
                                                 "getDocumentInfosMDP",
                                                 "getDPResults",
                                                 "getDrillBar",
                                                 "getGroupsAndDomains",
                                                 "getMap",
                                                 "getPages",
                                                 "getPromptList",
                                                 "getRequestStatus",
                                                 "getServerConfiguration",
                                                 "initInstance",
                                                 "loadDocumentFromTemporaryMDP",
                                                 "loadStateMDP",
                                                 "openDocumentMDP",
                                                 "ping",
                                                 "postMessage",
                                                 "processDPCommands",
                                                 "removeVariable",
                                                 "retrieveListOfValues",
                                                 "saveDocumentToCorporateMDP",
                                                 "saveDocumentToPersonalMDP",
                                                 "saveDocumentToTemporaryMDP",
                                                 "sendDocumentMDP",
                                                 "sendMessage",
                                                 "setDocumentProperties",
                                                 "setReportDrillMode",
                                                 "submitReport",
                                                 "updateFormula",
                                                 "validateFormula"};
  return names;
}

// The zero header is written first because CDR pads each ulong to a multiple of four counted from
// the message start. With a 12-byte header, text "abc" puts its length at 12 to 15 and its bytes
// at 16 to 18, so a following ulong starts at 20 after one pad byte. The header is stripped again
// before returning.
std::vector<uint8_t> ExpectedBody(const Args& args, size_t headerSize, bool littleEndian) {
  giop_test::CdrWriter w(littleEndian);
  w.raw(std::vector<uint8_t>(headerSize, 0));
  for (const Arg& arg : args) {
    switch (arg.kind) {
      case Arg::kText:
        w.octetSeq(std::vector<uint8_t>(arg.bytes.begin(), arg.bytes.end()));
        break;
      case Arg::kBoolean:
        w.boolean(arg.flag);
        break;
      case Arg::kNumber:
        w.ulong(arg.number);
        break;
      case Arg::kTexts:
        // A text list goes out as its count followed by each element as an octet sequence.
        w.ulong(static_cast<uint32_t>(arg.texts.size()));
        for (const std::string& text : arg.texts) w.octetSeq(std::vector<uint8_t>(text.begin(), text.end()));
        break;
    }
  }
  return std::vector<uint8_t>(w.bytes().begin() + static_cast<std::ptrdiff_t>(headerSize), w.bytes().end());
}

// The format is the name, then " name=value" per argument. The `closeDocument` row gives
// "closeDocument in1=616263 in2=". A list adds its count in brackets, so {"a","","bcd"} becomes
// "[3]61,,626364".
std::string ExpectedLogLine(const Operation& op) {
  std::string line = op.name;
  for (const Arg& arg : op.args) {
    line += std::string(" ") + arg.name + "=";
    switch (arg.kind) {
      case Arg::kText:
        line += Hex(arg.bytes);
        break;
      case Arg::kBoolean:
        line += arg.flag ? "true" : "false";
        break;
      case Arg::kNumber:
        line += std::to_string(arg.number);
        break;
      case Arg::kTexts:
        line += "[" + std::to_string(arg.texts.size()) + "]";
        for (size_t i = 0; i < arg.texts.size(); ++i) line += (i > 0 ? "," : "") + Hex(arg.texts[i]);
        break;
    }
  }
  return line;
}

// The length check keeps `&seq[0]` from being taken on an empty sequence; bytes are copied
// exactly, embedded NULs included.
std::string TextOf(const ASFTypes_UTF8String& seq) {
  return seq.length() == 0 ? std::string()
                           : std::string(reinterpret_cast<const char*>(&seq[0]), seq.length());
}

// Inverse of `TextOf`, with the same guard against indexing an empty sequence.
ASFTypes_UTF8String Text(const std::string& bytes) {
  ASFTypes_UTF8String seq;
  seq.length(static_cast<CORBA_ULong>(bytes.size()));
  if (!bytes.empty()) std::memcpy(&seq[0], bytes.data(), bytes.size());
  return seq;
}

// One line per name, and the status is the name's index, e.g. "ping reply 26 text:answer of ping".
// postMessage is skipped because a oneway gets no reply. getBlobs gets status 10 followed by the
// caller's blob lines.
std::string ScriptAnsweringEveryOperation(const std::string& getBlobsLines) {
  std::string script;
  const std::vector<std::string>& names = OvvskOperationNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "postMessage") continue;
    if (names[i] == "getBlobs") {
      script += "getBlobs reply 10\n" + getBlobsLines;
    } else {
      script += names[i] + " reply " + std::to_string(i) + " text:answer of " + names[i] + "\n";
    }
  }
  return script;
}

// Each row's log line is appended even for a oneway, because the peer logs it too. SCOPED_TRACE
// puts the operation name into every failure inside the loop.
void CallEveryOperationAsScripted(OVVSKServer_OVVSK& server,
                                  const std::function<void(const OVVSKServer_BlobSeq&)>& checkBlobs,
                                  std::vector<std::string>& expectedLog) {
  const std::vector<std::string>& names = OvvskOperationNames();
  for (const Operation& op : OvvskOperations()) {
    SCOPED_TRACE(op.name);
    Outs outs;
    const CORBA_ULong result = op.call(server, op.args, outs);
    expectedLog.push_back(ExpectedLogLine(op));
    if (op.oneway) continue;
    // Rows that repeat a name share its index, so every `cancelRequest` row expects status 3.
    const size_t index = std::find(names.begin(), names.end(), op.name) - names.begin();
    EXPECT_EQ(index, result);
    if (op.answersBlobs) {
      ASSERT_TRUE(outs.blobs);
      checkBlobs(*outs.blobs);
      // A fatal failure inside `checkBlobs` only left that callback, so it is checked here to stop
      // the loop.
      if (::testing::Test::HasFatalFailure()) return;
    } else {
      ASSERT_TRUE(outs.text);
      EXPECT_EQ(std::string("answer of ") + op.name, TextOf(*outs.text));
    }
  }
}

// Takes the lines by value, so the caller's vector is unchanged. `rfind(..., 0) == 0` is a prefix
// test, and the trailing space keeps "ping" from matching a longer name.
std::vector<std::string> WithoutLinesOf(std::vector<std::string> lines, const std::string& operation) {
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(operation + " ", 0) == 0; }),
              lines.end());
  return lines;
}

}  // namespace idl_test
