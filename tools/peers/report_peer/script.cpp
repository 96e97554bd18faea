/*
 * Reads a line-based script into one record per operation, holding queued replies, queued faults,
 * an optional delay and an optional value, and then hands out one plan per incoming call. Each
 * line is "<operation> <directive> <arguments>". Blank lines and lines whose first word begins
 * with '#' are skipped, and every other operation name is looked up in the operation table, whose
 * answer kind decides which directives it may use. LineReader splits one line into words and
 * payloads and throws ScriptError with the line number on any mistake, so a bad script fails as a
 * whole while it is being built. Script::next then consumes the records under a mutex, so two
 * calls never take the same entry.
 */
#include "script.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

namespace report_peer {

namespace {

// Maps every operation name the peer accepts to the kind of answer it gives; the constructor uses
// that kind to accept or refuse each directive. The function-local static is built once, on first
// use, and C++ makes that first initialisation thread-safe.
const std::map<std::string, AnswerKind>& operation_table() {
  static const std::map<std::string, AnswerKind> table = [] {
    std::map<std::string, AnswerKind> t;
    for (const char* name : {"addVariable",
                             "answerPrompts",
                             "answerPromptsLov",
                             "cancelRequest",
                             "changeUserSettings",
                             "closeDocument",
                             "closeInstance",
                             "createDocument",
                             "executeDrillAction",
                             "getAvailableFunctions",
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
                             "validateFormula"}) {
      // Two-way operations that return a ULong status and an octet-sequence answer; only these
      // take "reply <status> <payload>".
      t[name] = AnswerKind::kStatusAndText;
    }
    // getBlobs' reply line carries only the status; its content comes from the "blob" lines after
    // it.
    t["getBlobs"] = AnswerKind::kStatusAndBlobs;
    // kFixed has no scripted answer, so postMessage accepts only raise, forward and delay lines.
    t["postMessage"] = AnswerKind::kFixed;
    // Served by both objects: the base operations and the remote type question.
    for (const std::string prefix : {"", "home."}) {
      t[prefix + "_is_a"] = AnswerKind::kFixed;
      t[prefix + "getObjectInfos"] = AnswerKind::kFixed;
      t[prefix + "getProcessLoad"] = AnswerKind::kFloat;
      t[prefix + "isProcessOverloaded"] = AnswerKind::kBoolean;
      t[prefix + "isObjectAvailable"] = AnswerKind::kBoolean;
      t[prefix + "getPpn"] = AnswerKind::kBytes;
    }
    // Registered only without the "home." prefix, so "home.getEntityId" is an unknown operation.
    t["getEntityId"] = AnswerKind::kBytes;
    t["home.getEntityHomeName"] = AnswerKind::kBytes;
    // Entity operations on the home take no scripted answer; only faults and delays can be set for
    // them.
    for (const char* name : {"home.getEntityById", "home.createEntity", "home.createEntityById",
                             "home.exposeEntityId", "home.unexposeEntityId"}) {
      t[name] = AnswerKind::kFixed;
    }
    return t;
  }();
  return table;
}

// Splits one script line into words; the answer forms may take the rest of it.
class LineReader {
 public:
  // Holds a view into the caller's line text, so that text must outlive the reader; in the Script
  // constructor it lives for one loop iteration.
  LineReader(std::size_t number, std::string_view text) : number_(number), rest_(text) {}

  // [[noreturn]] lets the parse helpers end on a fail() call without a return statement.
  [[noreturn]] void fail(const std::string& message) const { throw ScriptError(number_, message); }

  // Skips blanks first, so trailing spaces or tabs count as the end of the line.
  bool at_end() {
    skip_blanks();
    return rest_.empty();
  }

  // Reads up to the next space or tab; for "reply 0 text:x" the first call gives "reply". Finding
  // no word fails with "missing <what>".
  std::string word(const char* what) {
    skip_blanks();
    std::size_t end = 0;
    while (end < rest_.size() && rest_[end] != ' ' && rest_[end] != '\t') ++end;
    if (end == 0) fail(std::string("missing ") + what);
    std::string result(rest_.substr(0, end));
    rest_.remove_prefix(end);
    return result;
  }

  // Keeps the inner blanks, so an IOR file path may contain spaces; any trailing blanks are kept
  // as well.
  std::string rest_of_line(const char* what) {
    skip_blanks();
    if (rest_.empty()) fail(std::string("missing ") + what);
    std::string result(rest_);
    rest_ = {};
    return result;
  }

  std::uint32_t number(const char* what) {
    const std::string text = word(what);
    return to_uint32(text, what);
  }

  // The digit check rejects signs, spaces and "0x" before strtoull runs; errno catches values too
  // large even for unsigned long long, and the bound check then limits the result to 4294967295.
  std::uint32_t to_uint32(const std::string& text, const char* what) const {
    if (text.find_first_not_of("0123456789") != std::string::npos)
      fail(std::string("bad ") + what + ": " + text);
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || value > std::numeric_limits<std::uint32_t>::max()) {
      fail(std::string(what) + " out of range: " + text);
    }
    return static_cast<std::uint32_t>(value);
  }

  // "text:<rest of line>", "hex:<digits>", "gen:<size>[K|M]" or "empty".
  Payload payload() {
    skip_blanks();
    Payload result;
    // Checked before word() because the literal runs to the end of the line, blanks included:
    // "text:closed badly" gives "closed badly", and a bare "text:" gives an empty answer.
    if (rest_.substr(0, 5) == "text:") {
      result.literal = std::string(rest_.substr(5));
      rest_ = {};
      return result;
    }
    const std::string form = word("answer");
    // A default Payload is an empty literal that is not generated.
    if (form == "empty") return result;
    if (form.compare(0, 4, "hex:") == 0) {
      const std::string digits = form.substr(4);
      // Each pair of hex digits becomes one byte, so an odd count is refused; "hex:00ff" gives the
      // two bytes 0x00 and 0xff.
      if (digits.size() % 2 != 0 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        fail("bad hex answer: " + form);
      }
      for (std::size_t i = 0; i < digits.size(); i += 2) {
        result.literal.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
      }
      return result;
    }
    // An optional K multiplies by 1024 and M by 1048576, so "gen:16M" asks for 16 × 1048576 =
    // 16777216 bytes. Only the size is stored here; Payload::bytes builds the content.
    if (form.compare(0, 4, "gen:") == 0) {
      std::string size = form.substr(4);
      std::size_t unit = 1;
      if (!size.empty() && (size.back() == 'K' || size.back() == 'M')) {
        unit = size.back() == 'K' ? 1024 : 1024 * 1024;
        size.pop_back();
      }
      result.generated = static_cast<std::size_t>(to_uint32(size, "generated size")) * unit;
      result.is_generated = true;
      return result;
    }
    // Reached only when the word matches none of the forms, which the [[noreturn]] fail() lets end
    // the method.
    fail("unknown answer form: " + form);
  }

 private:
  void skip_blanks() {
    while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t')) rest_.remove_prefix(1);
  }

  std::size_t number_;
  std::string_view rest_;
};

// Accepts the name with or without the COMPLETED_ prefix, so "COMPLETED_MAYBE" and "MAYBE" both
// give kMaybe.
Completion parse_completion(LineReader& line) {
  std::string text = line.word("completion status");
  if (text.compare(0, 10, "COMPLETED_") == 0) text = text.substr(10);
  if (text == "NO") return Completion::kNo;
  if (text == "YES") return Completion::kYes;
  if (text == "MAYBE") return Completion::kMaybe;
  line.fail("bad completion status: " + text + " (NO, YES or MAYBE)");
}

// Only the words 1, true, 0 and false are accepted; "yes" fails.
bool parse_flag(LineReader& line) {
  const std::string text = line.word("boolean");
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false") return false;
  line.fail("bad boolean: " + text);
}

// The whole word must be a number: "0.5" is accepted, while "0.5x" leaves end pointing at 'x' and
// fails.
double parse_float(LineReader& line) {
  const std::string text = line.word("number");
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') line.fail("bad number: " + text);
  return value;
}

}  // namespace

// Unknown names give nullopt, which the Script constructor reports as "unknown operation".
std::optional<AnswerKind> answer_kind(const std::string& operation) {
  const auto& table = operation_table();
  const auto it = table.find(operation);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// A generated payload is rebuilt in full on every call, so "gen:16M" allocates 16 MiB each time
// its bytes are asked for; each byte comes from generated_byte at its position.
std::string Payload::bytes() const {
  if (!is_generated) return literal;
  std::string result(generated, '\0');
  for (std::size_t i = 0; i < generated; ++i) result[i] = static_cast<char>(generated_byte(i));
  return result;
}

ScriptError::ScriptError(std::size_t line, const std::string& message)
    : std::runtime_error("script line " + std::to_string(line) + ": " + message) {}

// Line numbers count every line read, blank and comment lines included, so errors point at the
// real line; the '\r' is stripped so that files with CRLF line ends parse the same.
Script::Script(std::istream& in) {
  std::string text;
  std::size_t number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    LineReader line(number, text);
    if (line.at_end()) continue;
    const std::string operation = line.word("operation");
    // Only a first word starting with '#' marks a comment; "ping reply 0 empty # note" fails as
    // unexpected text after the reply line.
    if (operation[0] == '#') continue;
    const std::optional<AnswerKind> kind = answer_kind(operation);
    if (!kind) line.fail("unknown operation: " + operation);
    Operation& op = operations_[operation];
    const std::string directive = line.word("directive");

    if (directive == "reply") {
      // getBlobs takes a status but no payload, since its content comes from the blob lines.
      if (*kind != AnswerKind::kStatusAndText && *kind != AnswerKind::kStatusAndBlobs) {
        line.fail(operation + " answers no status (use value, or faults only)");
      }
      Reply reply;
      reply.status = line.number("status");
      if (*kind == AnswerKind::kStatusAndText) reply.answer = line.payload();
      // Replies queue in script order, and Script::next hands them out front first.
      op.replies.push_back(std::move(reply));
    } else if (directive == "blob") {
      if (*kind != AnswerKind::kStatusAndBlobs) line.fail(operation + " answers no blobs");
      // A blob attaches to the latest reply: "getBlobs reply 3" followed by two blob lines gives
      // one reply with status 3 and two blobs.
      if (op.replies.empty()) line.fail("blob before the reply it belongs to");
      Blob blob;
      blob.mime_type = line.word("media type");
      blob.content = line.payload();
      op.replies.back().blobs.push_back(std::move(blob));
    } else if (directive == "value") {
      // A later value line for the same operation overwrites the earlier one.
      op.value.is_set = true;
      switch (*kind) {
        case AnswerKind::kFloat:
          op.value.number = parse_float(line);
          break;
        case AnswerKind::kBoolean:
          op.value.flag = parse_flag(line);
          break;
        case AnswerKind::kBytes:
          op.value.bytes = line.payload();
          break;
        default:
          line.fail(operation + " takes no value");
      }
    } else if (directive == "raise") {
      // "ping raise TRANSIENT 2 NO 5" makes the next two ping calls raise TRANSIENT with minor
      // code 5 and COMPLETED_NO; the minor code may be left off. The count is checked for zero
      // only after the completion and minor code have been parsed.
      Fault fault;
      fault.kind = Fault::Kind::kRaise;
      fault.exception = line.word("exception name");
      if (!is_system_exception_name(fault.exception)) line.fail("not a system exception: " + fault.exception);
      fault.remaining = line.number("count");
      fault.completion = parse_completion(line);
      if (!line.at_end()) fault.minor = line.number("minor code");
      if (fault.remaining == 0) line.fail("count must be at least 1");
      op.faults.push_back(std::move(fault));
    } else if (directive == "forward") {
      // Syntax: "forward <count> perm|temp <IOR file>"; the file name takes the rest of the line.
      Fault fault;
      fault.kind = Fault::Kind::kForward;
      fault.remaining = line.number("count");
      if (fault.remaining == 0) line.fail("count must be at least 1");
      const std::string how = line.word("perm or temp");
      if (how != "perm" && how != "temp") line.fail("bad forward kind: " + how + " (perm or temp)");
      fault.permanent = how == "perm";
      fault.ior_file = line.rest_of_line("IOR file");
      op.faults.push_back(std::move(fault));
    } else if (directive == "delay") {
      // Syntax: "delay <ms> [count]". A later delay line replaces the earlier one rather than
      // queuing after it.
      Delay delay;
      delay.ms = line.number("milliseconds");
      if (!line.at_end()) {
        delay.remaining = line.number("count");
        if (delay.remaining == 0) line.fail("count must be at least 1");
      }
      op.delay = delay;
    } else {
      line.fail("unknown directive: " + directive);
    }
    // Any extra word fails the line, so trailing notes are refused rather than ignored.
    if (!line.at_end()) line.fail("unexpected text after the " + directive + " line");
  }
}

// Returns a default Plan for an operation the script never mentions.
Plan Script::next(const std::string& operation) {
  std::lock_guard<std::mutex> lock(mutex_);
  Plan plan;
  const auto it = operations_.find(operation);
  if (it == operations_.end()) return plan;
  Operation& op = it->second;

  // The delay applies before faults and replies, so a faulted call is delayed too. It is dropped
  // when its count runs out ("delay 20 1" delays one call), and a delay whose remaining count is 0
  // delays every call.
  if (op.delay) {
    plan.delay_ms = op.delay->ms;
    if (op.delay->remaining > 0 && --op.delay->remaining == 0) op.delay.reset();
  }
  // Faults win over replies and are used in order, each for its count; "ping raise TRANSIENT 2
  // ..." followed by "ping reply 0 ..." faults calls one and two and answers call three. A faulted
  // plan carries no value.
  if (!op.faults.empty()) {
    plan.fault = op.faults.front();
    if (--op.faults.front().remaining == 0) op.faults.pop_front();
    return plan;
  }
  if (!op.replies.empty()) {
    plan.scripted = true;
    plan.reply = op.replies.front();
    // The last reply is never removed, so it answers every later call; with replies 7 then 0,
    // calls give 7, 0, 0, and so on.
    if (op.replies.size() > 1) op.replies.pop_front();
  }
  plan.value = op.value;
  return plan;
}

}  // namespace report_peer
