// SQL of a query, with its prompts answered from the host's values.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "lqtools/text.h"
#include "tessaran/rj_proxy.h"
#include "universe_query/rj_proxy_impl.h"

// Looks `code` up in the table and appends the first matching text; a code with no entry leaves
// `text` unchanged. Entries are stored unsigned and converted to int for the comparison, so they
// can match the signed results that callers pass in.
void appendRJErrorText(const int& code, zq_utf8string& text) {
  struct Entry {
    uint32_t code;
    const char* text;
  };
  static const Entry kTexts[] = {
      {0x80043A02u, "Unacceptable Cartesian Product"},
      {0x80043A04u, "Query without any table"},
      {0x80043A05u, "Invalid table (removed)"},
      {0x80043A06u, "Invalid object (bad defined or removed)"},
      {0x80043A07u, "Invalid property (bad defined or removed)"},
      {0x80043A0Au, "Incoherent level of outer joins"},
      {0x80043A0Bu, "Forbidden object"},
      {0x80043A0Cu, "Aggregate object bad defined"},
      {0x80043A0Du, "Subquery with incompatible objects"},
      {0x80043A0Eu, "Incompatible Object in query"},
      {0x80043A15u, "Unknown error"},
      {0x80043A17u, "Aggregate aware resolution failed"},
      {0x80043A18u, "Previous contexts application failed"},
      {0x80043A1Bu, "Invalid prompt"},
      {0x80043A1Du, "Invalid request with scope objects"},
      {0x80043A1Eu, "Operand is invalid"},
      {0x80043A20u, "Object with multiple columns"},
      {0x80043A21u, "Prompts factorisation failed"},
      {0x80043A22u, "@Script() function not supported"},
      {0x80043A23u, "Invalid Object in Result Objects"},
      {0x80043A24u, "Invalid Object in Conditions"},
  };
  for (const Entry& e : kTexts) {
    if (static_cast<int>(e.code) == code) {
      text += e.text;
      return;
    }
  }
}

namespace {

// One caption serves the log records and run's catch-all in both ViewSQL members.
constexpr char kCaption[] = "RJProxyImpl::ViewSQL";

// The single-statement check.
bool GetSQLFromTree(RJProxyImpl& impl, const std::vector<RJ_SQLNode*>& nodes, ucs2string& sqlText,
                    zq_utf8string& err) {
  // The check fails unless the request produced exactly one SQL statement: none gives message 115,
  // several give message 116.
  if (nodes.empty()) {
    PXLogError(16, "RJProxyImpl::getSQLFromTree", "%s", "No SQL generated, aborting");
    err = impl.message(115);
    return false;
  }
  if (nodes.size() > 1) {
    PXLogError(16, "RJProxyImpl::getSQLFromTree", "%s", "Query generated multiple SQLs, aborting");
    err = impl.message(116);
    return false;
  }
  // A null node, or one marked unusable, also fails the check.
  if (nodes.front() == nullptr || nodes.front()->unusable) return false;
  sqlText = nodes.front()->sql;
  return true;
}

// Preparation and generation; 0 or 0x43A1A to go on, else the member's result.
int32_t Generate(RJProxyImpl& impl, RJ_Query& query, zq_utf8string& err, bool& stop) {
  query.prepare();
  const int32_t code = impl.rjServer->generateSQL(query, 1);
  // `stop` is raised first, so every early return below ends the member. Only a code that is
  // neither RJ_CONTEXT_MISSING nor negative clears it, and that code is handed back for the caller
  // to inspect, e.g. RJ_PROMPTS_TO_ANSWER.
  stop = true;
  if (code == RJ_CONTEXT_MISSING) {
    PXLogError(16, kCaption, "%s", "Missing context values");
    err = impl.message(110);
    return code;
  }
  if (code < 0) {
    zq_utf8string text;
    // The component's text for the code, if it has one, becomes the %1 insert of message 112;
    // otherwise the insert is empty.
    appendRJErrorText(code, text);
    PXLogError(16, kCaption, "Could not generate SQL from query, error : %s", text.c_str());
    err = impl.message(112, &text);
    return code;
  }
  stop = false;
  return code;
}

// A number as the SQL may hold it: optional sign, digits, optional fraction
// and exponent; nothing else.
bool IsNumberAnswer(const std::string& s) {
  // Walks sign, integer digits, fraction digits, then exponent, and accepts only when the walk
  // reaches the end. Digits before and after the point count together, so ".5" and "5." pass while
  // "." fails; "1e" fails for want of exponent digits, and "1x" fails because the 'x' is left
  // over.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t exponent = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == s.size();
}

// The agreed date form: "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS".
bool IsDateAnswer(const std::string& s) {
  static const char kDate[] = "dddd-dd-dd";
  static const char kDateTime[] = "dddd-dd-dd dd:dd:dd";
  // The length picks the pattern, 10 characters for a date or 19 with the time, and any other
  // length fails. A 'd' in the pattern stands for a digit; every other character must match
  // itself.
  const char* shape = s.size() == sizeof(kDate) - 1 ? kDate : s.size() == sizeof(kDateTime) - 1 ? kDateTime : nullptr;
  if (shape == nullptr) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i]) return false;
  }
  // Only ranges are checked here: month 1 to 12 and day 1 to 31; the time fields pass with any
  // digits.
  const int month = std::atoi(s.substr(5, 2).c_str());
  const int day = std::atoi(s.substr(8, 2).c_str());
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Wraps the text in single quotes and doubles each quote inside it, so it's becomes 'it''s'.
std::string QuotedAnswer(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace

int RJProxy::ViewSQL(vemt_auto_ptr<RJ_Query>& query, zq_utf8string& sql, zq_utf8string& err) {
  return impl->run(err, kCaption, 114, [&]() -> int {
    // A missing query throws, so run reports message 114 with result 1.
    if (!query) throw std::invalid_argument("no query");
    bool stop = false;
    const int32_t code = Generate(*impl, *query, err, stop);
    // Unlike the member below, this one does not act on a code such as RJ_PROMPTS_TO_ANSWER: the
    // SQL is returned as generated, with result 0.
    if (stop) return code;
    ucs2string text;
    if (!GetSQLFromTree(*impl, query->request()->sqlNodes(), text, err)) return 1;
    sql = text.toUtf8();
    return 0;
  });
}

int RJProxy::ViewSQL(vemt_auto_ptr<RJ_Query>& query, const UnvPromptValues& values, zq_utf8string& sql,
                     bool& promptsMissing, std::vector<zq_utf8string>& promptNames, zq_utf8string& err, bool) {
  // The outputs are cleared only once the proxy is usable: an unusable
  // proxy leaves the caller's values as they were.
  return impl->run(err, kCaption, 114, [&]() -> int {
    sql.clear();
    err.clear();
    promptsMissing = false;
    promptNames.clear();
    if (!query) throw std::invalid_argument("no query");
    bool stop = false;
    const int32_t code = Generate(*impl, *query, err, stop);
    if (stop) return code;
    ucs2string text;
    if (!GetSQLFromTree(*impl, query->request()->sqlNodes(), text, err)) return 1;
    // Prompts are filled only when generation reports some to answer; otherwise the generated SQL
    // is returned as it is.
    if (code == RJ_PROMPTS_TO_ANSWER) {
      std::vector<RJ_Prompt*> prompts = query->request()->prompts();
      // Every non-null prompt's name is reported, answered or not, and a missing value does not
      // stop the loop, so the caller learns all the names at once.
      for (RJ_Prompt* prompt : prompts) {
        if (prompt == nullptr) continue;
        const zq_utf8string name = prompt->name().toUtf8();
        promptNames.push_back(name);
        const auto found = values.find(name);
        if (found == values.end()) {
          promptsMissing = true;
          continue;
        }
        std::vector<zq_utf8string> tokens;
        // A multiple prompt takes a ';'-separated list. Each search restarts one past the returned
        // position, and the loop stops on a negative position or at the end of the value.
        if (prompt->isMultiple()) {
          zq_utf8string token;
          int from = 0;
          const int length = static_cast<int>(found->second.length());
          while (from >= 0 && from < length) {
            const int at = GetNextToken(found->second, from, ';', token);
            if (at < 0) break;
            tokens.push_back(token);
            from = at + 1;
          }
        } else {
          tokens.push_back(found->second);
        }
        std::vector<ucs2string> answers;
        for (const zq_utf8string& t : tokens) {
          if (prompt->valueKind() == RJ_PROMPT_CHARACTER) {
            answers.push_back(ucs2string::fromUtf8(QuotedAnswer(t.str())));
            continue;
          }
          // Numbers and dates go into the SQL as they are: only their own
          // forms may pass.
          const bool valid = prompt->valueKind() == RJ_PROMPT_NUMERIC ? IsNumberAnswer(t.str()) : IsDateAnswer(t.str());
          // The first bad answer ends the member with RJ_E_INVALID_PROMPT; prompts earlier in the
          // loop keep the answers already set on them.
          if (!valid) {
            PXLogError(16, kCaption, "Invalid answer for prompt %s", name.c_str());
            zq_utf8string reason;
            appendRJErrorText(RJ_E_INVALID_PROMPT, reason);
            err = impl->message(112, &reason);
            return RJ_E_INVALID_PROMPT;
          }
          answers.push_back(ucs2string::fromUtf8(t));
        }
        prompt->setAnswers(answers);
      }
      // When any prompt is unanswered, the SQL goes back with its prompts unfilled, message 111
      // and RJ_PROMPTS_TO_ANSWER; answerPrompts is not called.
      if (promptsMissing) {
        sql = text.toUtf8();
        err = impl->message(111);
        return RJ_PROMPTS_TO_ANSWER;
      }
      // A failure here is reported as message 112 with an empty insert. On success, `text` as
      // answerPrompts leaves it becomes the SQL.
      const int32_t answered = impl->rjServer->answerPrompts(prompts, text, -1, ucs2string());
      if (answered < 0) {
        const zq_utf8string empty;
        err = impl->message(112, &empty);
        return answered;
      }
    }
    sql = text.toUtf8();
    return 0;
  });
}
