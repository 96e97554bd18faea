/*
 * Turns a query's result objects and conditions into one SELECT text for a universe, and later
 * substitutes prompt answers into that text. GenerateSql resolves ids through a per-call index and
 * collects select expressions, tables in first-seen order and condition texts, registering prompts
 * on the request as it goes. It then links the tables through ConnectTables and stores the
 * statement as many times as the universe asks. Prompts stay in the text as placeholders that
 * NextPlaceholder parses, both for a predefined condition's prompts and in AnswerPrompts.
 */
#include "rjlib/sql_generator.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <set>
#include <string>

#include "rjlib/rj_interfaces.h"
#include "vskcl/vsk_context.h"

namespace rjlib {
namespace {

constexpr char kPromptOpen[] = "@Prompt(";

// A context with an empty LOGNAME counts as missing, as does one reported deleted by
// vskDeletedContextError.
bool HasContext() {
  try {
    vskContext* context = vskContext::getCurrent();
    return context != nullptr && !context->GetProperty("LOGNAME").empty();
  } catch (const vskDeletedContextError&) {
    return false;
  }
}

char KindLetter(int32_t kind) { return kind == RJ_PROMPT_NUMERIC ? 'N' : kind == RJ_PROMPT_DATE ? 'D' : 'C'; }

// For name Region, character kind and a single value, this builds @Prompt('Region','C',mono), the
// form NextPlaceholder parses back.
std::string Placeholder(const std::string& name, int32_t kind, bool multiple) {
  return std::string(kPromptOpen) + "'" + name + "','" + KindLetter(kind) + "'," + (multiple ? "multi" : "mono") + ")";
}

struct ParsedPrompt {
  std::size_t begin = 0, end = 0;  // [begin, end) in the text
  std::string name;
  int32_t kind = RJ_PROMPT_CHARACTER;
  bool multiple = false;
};

// The next placeholder at or after `from`; false when none (or malformed).
bool NextPlaceholder(const std::string& text, std::size_t from, ParsedPrompt& out) {
  const std::size_t at = text.find(kPromptOpen, from);
  if (at == std::string::npos) return false;
  const std::size_t close = text.find(')', at);
  if (close == std::string::npos) return false;
  // sizeof counts the terminating NUL, hence the -1; for @Prompt('Region','N',multi) inner is
  // 'Region','N',multi.
  const std::string inner = text.substr(at + sizeof(kPromptOpen) - 1, close - at - (sizeof(kPromptOpen) - 1));
  // 'name','K',mono|multi
  const std::size_t q1 = inner.find('\'');
  const std::size_t q2 = inner.find('\'', q1 + 1);
  if (q1 == std::string::npos || q2 == std::string::npos) return false;
  out.name = inner.substr(q1 + 1, q2 - q1 - 1);
  const std::size_t k = inner.find('\'', q2 + 1);
  // The kind letter follows the third quote; without one, or for any letter other than N or D, the
  // kind is character.
  const char letter = k != std::string::npos && k + 1 < inner.size() ? inner[k + 1] : 'C';
  out.kind = letter == 'N' ? RJ_PROMPT_NUMERIC : letter == 'D' ? RJ_PROMPT_DATE : RJ_PROMPT_CHARACTER;
  out.multiple = inner.find("multi") != std::string::npos;
  out.begin = at;
  out.end = close + 1;
  return true;
}

// Doubles embedded quotes, so O'Brien becomes 'O''Brien'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Passes only text that strtod consumes to the end: "1e3" and " 12" pass, "12a" and " " fail.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return *end == '\0';
}

// Keeps first-seen order, which becomes the order of the FROM list.
void AddTables(const UniverseObject& o, std::vector<std::string>& tables, std::set<std::string>& seen) {
  for (const auto& t : o.tables) {
    if (seen.insert(t).second) tables.push_back(t);
  }
}

// Adds to `joins` the join conditions that connect every table of `tables`
// (appending the tables met on the way); false when some table cannot be
// reached. One breadth-first pass from the first table gives every table its
// way back; each wanted table then walks back until it meets a connected one,
// so the work grows with the tables and joins, not with their product.
bool ConnectTables(const UniverseDefinition& u, std::vector<std::string>& tables, std::vector<std::string>& joins) {
  if (tables.empty()) return true;
  // Each join is indexed under both of its tables; a self-join is entered once.
  std::unordered_multimap<std::string, const Join*> edges;
  for (const Join& j : u.joins) {
    edges.emplace(j.left, &j);
    if (j.right != j.left) edges.emplace(j.right, &j);
  }
  std::unordered_map<std::string, const Join*> via;  // a table's join towards the first table
  std::unordered_set<std::string> reached = {tables.front()};
  std::deque<std::string> queue = {tables.front()};
  while (!queue.empty()) {
    const std::string at = queue.front();
    queue.pop_front();
    const auto range = edges.equal_range(at);
    for (auto it = range.first; it != range.second; ++it) {
      const std::string& next = it->second->left == at ? it->second->right : it->second->left;
      // reached prevents revisits, so via keeps the first join found, which lies on a path with
      // the fewest hops to the first table.
      if (!reached.insert(next).second) continue;
      via[next] = it->second;
      queue.push_back(next);
    }
  }
  std::unordered_set<std::string> connected = {tables.front()};
  std::unordered_set<std::string> listed(tables.begin(), tables.end());
  // Iterates over a copy because tables grows inside the loop as intermediate tables are appended.
  const std::vector<std::string> wanted = tables;
  for (const std::string& target : wanted) {
    if (!reached.count(target)) return false;
    // Walks back until it meets a connected table, so shared path segments are added once.
    // Example: wanted A and C with joins A-B and B-C; C walks to B, then to A, adding both joins
    // and appending B.
    for (std::string t = target; !connected.count(t);) {
      const Join* j = via.at(t);
      joins.push_back(j->condition);
      connected.insert(t);
      if (listed.insert(t).second) tables.push_back(t);
      t = j->left == t ? j->right : j->left;
    }
  }
  return true;
}

// emplace keeps the first object in pre-order when ids repeat.
void Index(const std::vector<UniverseObject>& objects, std::unordered_map<uint32_t, const UniverseObject*>& out) {
  for (const auto& o : objects) {
    out.emplace(o.id, &o);
    Index(o.children, out);
  }
}

}  // namespace

int32_t GenerateSql(const UniverseDefinition& u, RJ_Query& query) {
  // Checked before outputs are cleared, so a missing context leaves earlier SQL nodes in place.
  if (!HasContext()) return RJ_CONTEXT_MISSING;
  RJ_Request& request = *query.request();
  request.clearOutputs();
  if (request.resultObjects().empty()) return RJ_E_NO_TABLE;

  std::unordered_map<uint32_t, const UniverseObject*> index;
  Index(u.roots, index);
  // Shadows the namespace-level FindObject with a hash lookup instead of a walk over the tree.
  const auto FindObject = [&](const UniverseDefinition&, uint32_t id) -> const UniverseObject* {
    const auto found = index.find(id);
    return found == index.end() ? nullptr : found->second;
  };
  std::vector<std::string> selects, groupBy, tables, conditions;
  std::set<std::string> seenTables;
  bool aggregated = false;
  for (const uint32_t id : request.resultObjects()) {
    const UniverseObject* o = FindObject(u, id);
    if (o == nullptr || o->kind == RJ_CLASS || o->kind == RJ_CONDITION || o->select.empty()) return RJ_E_INVALID_OBJECT;
    selects.push_back(o->select);
    // Plain columns are remembered for GROUP BY, which is written only when some column
    // aggregates.
    if (o->aggregation == RJ_AGG_NONE) {
      groupBy.push_back(o->select);
    } else {
      aggregated = true;
    }
    AddTables(*o, tables, seenTables);
  }

  bool prompted = false;
  for (RJ_ConditionNode* node : request.conditionNodes()) {
    const RJ_Condition& c = *node->condition();
    // A predefined condition adds its WHERE snippet in parentheses; its placeholders become
    // prompts, with duplicates merged by name, but stay in the text for AnswerPrompts.
    if (c.predefined() != 0) {
      const UniverseObject* o = FindObject(u, c.predefined());
      if (o == nullptr || o->kind != RJ_CONDITION) return RJ_E_INVALID_OBJECT;
      std::size_t from = 0;
      ParsedPrompt p;
      while (NextPlaceholder(o->where, from, p)) {
        request.addPrompt(ucs2string::fromUtf8(p.name), p.kind, p.multiple);
        prompted = true;
        from = p.end;
      }
      conditions.push_back("(" + o->where + ")");
      AddTables(*o, tables, seenTables);
      continue;
    }
    const UniverseObject* o = FindObject(u, c.objectId());
    if (o == nullptr || o->kind == RJ_CLASS || o->kind == RJ_CONDITION || o->select.empty()) return RJ_E_INVALID_OBJECT;
    static const std::set<std::string> kOperators = {"=", "<>", "<", ">", "<=", ">=", "IN", "LIKE"};
    // Operators are matched case-sensitively; any other operator gives the bad-operand code.
    if (!kOperators.count(c.op())) return static_cast<int32_t>(0x80043A1Eu);
    std::string operand;
    if (c.hasPrompt()) {
      const std::string name = c.promptName().toUtf8().str();
      request.addPrompt(c.promptName(), c.promptKind(), c.promptMultiple());
      operand = Placeholder(name, c.promptKind(), c.promptMultiple());
      prompted = true;
    } else {
      if (c.constants().empty()) return static_cast<int32_t>(0x80043A1Eu);
      std::vector<std::string> values;
      for (const ucs2string& v : c.constants()) {
        const std::string text = v.toUtf8().str();
        // Only numeric objects take unquoted constants, after the strtod check; dates and text are
        // quoted.
        if (o->type == RJ_NUMERIC) {
          if (!IsNumber(text)) return static_cast<int32_t>(0x80043A1Eu);
          values.push_back(text);
        } else {
          values.push_back(Quoted(text));
        }
      }
      // IN lists every constant, so constants 1 and 2 give "(1, 2)"; other operators use the first
      // constant and ignore the rest.
      if (c.op() == "IN") {
        operand = "(";
        for (std::size_t i = 0; i < values.size(); ++i) operand += (i ? ", " : "") + values[i];
        operand += ")";
      } else {
        operand = values.front();
      }
    }
    conditions.push_back(o->select + " " + c.op() + " " + operand);
    AddTables(*o, tables, seenTables);
  }

  std::vector<std::string> joins;
  // Tables reached only through join paths are appended here, before the FROM list is written.
  if (!ConnectTables(u, tables, joins)) return RJ_E_CARTESIAN;

  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < selects.size(); ++i) sql += (i ? ", " : "") + selects[i];
  sql += " FROM ";
  for (std::size_t i = 0; i < tables.size(); ++i) sql += (i ? ", " : "") + tables[i];
  std::vector<std::string> where = joins;
  where.insert(where.end(), conditions.begin(), conditions.end());
  if (!where.empty()) {
    sql += " WHERE ";
    for (std::size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : "") + where[i];
  }
  // GROUP BY is omitted when nothing aggregates, or when every column aggregates.
  if (aggregated && !groupBy.empty()) {
    sql += " GROUP BY ";
    for (std::size_t i = 0; i < groupBy.size(); ++i) sql += (i ? ", " : "") + groupBy[i];
  }

  // With statements at 0, no SQL node is added, yet the return code still reports success.
  for (int i = 0; i < u.statements; ++i) {
    RJ_SQLNode node;
    node.sql = ucs2string::fromUtf8(sql);
    node.unusable = u.unusableStatement;
    request.addSqlNode(node);
  }
  return prompted ? RJ_PROMPTS_TO_ANSWER : 0;
}

// Copies the text between placeholders unchanged and replaces each placeholder with its prompt's
// answers; a missing or unanswered prompt returns RJ_E_INVALID_PROMPT and leaves sql untouched.
int32_t AnswerPrompts(std::vector<RJ_Prompt*>& prompts, ucs2string& sql) {
  const std::string text = sql.toUtf8().str();
  std::string out;
  std::size_t from = 0;
  ParsedPrompt p;
  while (NextPlaceholder(text, from, p)) {
    out += text.substr(from, p.begin - from);
    const RJ_Prompt* prompt = nullptr;
    for (const RJ_Prompt* candidate : prompts) {
      // Null entries are skipped, and when names repeat the last matching prompt wins.
      if (candidate && candidate->name().toUtf8().str() == p.name) prompt = candidate;
    }
    if (prompt == nullptr || prompt->answers().empty()) return RJ_E_INVALID_PROMPT;
    // Date answers become the dialect's date literals (text in SQLite);
    // other answers go in as given.
    std::vector<std::string> answers;
    for (const ucs2string& a : prompt->answers())
      answers.push_back(p.kind == RJ_PROMPT_DATE ? Quoted(a.toUtf8().str()) : a.toUtf8().str());
    // A multiple prompt is always parenthesised, even with one answer, and so is a single prompt
    // given several; answers 1 and 2 give "(1, 2)".
    if (prompt->isMultiple() || answers.size() > 1) {
      out += "(";
      for (std::size_t i = 0; i < answers.size(); ++i) out += (i ? ", " : "") + answers[i];
      out += ")";
    } else {
      out += answers.front();
    }
    from = p.end;
  }
  out += text.substr(from);
  sql = ucs2string::fromUtf8(out);
  return 0;
}

}  // namespace rjlib
