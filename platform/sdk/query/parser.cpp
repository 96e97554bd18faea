/*
 * Parses a query text into a Query by recursive descent over the tokens from Tokenize, one method
 * per grammar rule, each consuming tokens through peek, next, accept and expect and throwing
 * QueryError at the offending token through fail. A WHERE condition becomes an Expr tree in which
 * every OR node passes through FoldEqualities, which merges equalities on one property into an IN
 * node. Every IN node gets its LiteralSet index built once, while parsing. Nesting depth is passed
 * down the recursion and checked against kMaxNesting.
 */
#include "sdk/query/parser.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>

#include "sdk/query/lexer.h"
#include "sdk/query/literal_set.h"
#include "sdk/repository/property_bag.h"

namespace sdk::query {

namespace {

// "P = a OR P = b OR ..." asks the same as "P IN (a, b, ...)" (for a
// missing property, a value of another kind and SI_ANCESTOR alike), and the
// IN form is tested against its indexed list at once instead of once per
// branch. Equalities on one property are gathered into one IN node, in the
// place of the first of them; every other branch stays as it was.
const Operand* EqualityPath(const Expr& e, const Operand** literal) {
  // Only = against a single literal qualifies; a comparison of two paths, or any other operator,
  // keeps the branch as it is.
  if (e.kind != Expr::Kind::Compare || e.op != CompareOp::Equal) return nullptr;
  if (e.left.kind == Operand::Kind::Path && e.right.kind != Operand::Kind::Path) {
    *literal = &e.right;
    return &e.left;
  }
  if (e.right.kind == Operand::Kind::Path && e.left.kind != Operand::Kind::Path) {
    *literal = &e.left;
    return &e.right;
  }
  return nullptr;
}

// Property names compare without regard to ASCII letter case.
std::string PathKey(const PropertyPath& path) {
  std::string key;
  // The '.' after each part keeps apart paths whose parts would join into the same string, so
  // "A.BC" and "AB.C" get different keys.
  for (const std::string& part : path) key += LiteralSet::Folded(part) + '.';
  return key;
}

std::unique_ptr<Expr> FoldEqualities(std::unique_ptr<Expr> orNode) {
  std::vector<std::unique_ptr<Expr>> kept;
  std::unordered_map<std::string, Expr*> gathered;  // path -> its IN node in `kept`
  for (auto& child : orNode->children) {
    const Operand* literal = nullptr;
    const Operand* path = EqualityPath(*child, &literal);
    if (path == nullptr) {
      kept.push_back(std::move(child));
      continue;
    }
    // The reference points into the map, so the first equality on a path creates the IN node and
    // later ones add to it: "A = 1 OR B = 2 OR a = 3" gives the children IN A (1, 3) and B = 2.
    Expr*& in = gathered[PathKey(path->path)];
    if (in == nullptr) {
      auto node = std::make_unique<Expr>();
      node->kind = Expr::Kind::In;
      node->left = *path;
      in = node.get();
      kept.push_back(std::move(node));
    }
    // The literal is copied here, before the equality node is dropped together with the old
    // children.
    in->list.push_back(*literal);
  }
  // The index is built only after the loop, once every literal of each path is in its list.
  for (auto& [key, in] : gathered) in->listIndex = std::make_shared<LiteralSet>(in->list);
  // When every branch was an equality on one path, the OR node itself disappears and the single IN
  // node takes its place.
  if (kept.size() == 1) return std::move(kept.front());
  orNode->children = std::move(kept);
  return orNode;
}

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text), tokens_(Tokenize(text)) {}

  Query parseQuery() {
    Query q;
    expectKeyword("SELECT");
    if (acceptKeyword("TOP")) q.top = parseTop();
    parseColumns(q);
    expectKeyword("FROM");
    q.table = parseTable();
    if (acceptKeyword("WHERE")) q.where = parseOr(0);
    if (acceptKeyword("ORDER")) {
      expectKeyword("BY");
      do {
        OrderKey key;
        key.path = parsePath();
        if (acceptKeyword("DESC")) {
          key.descending = true;
        } else {
          acceptKeyword("ASC");
        }
        q.orderBy.push_back(std::move(key));
      } while (accept(TokenKind::Comma));
    }
    if (acceptKeyword("WITH")) {
      expectKeyword("LOCK");
      q.withLock = true;
    }
    if (peek().kind != TokenKind::End)
      fail(peek(), "unexpected " + describe(peek()) + " after the end of the query");
    return q;
  }

 private:
  const Token& peek() const { return tokens_[pos_]; }
  // next never moves past the final End token, so reading beyond the query keeps returning End
  // instead of running off the vector.
  const Token& next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

  [[noreturn]] void fail(const Token& at, const std::string& problem) const {
    throw QueryError(text_, at.offset, problem);
  }

  static std::string describe(const Token& t) {
    switch (t.kind) {
      case TokenKind::End:
        return "end of text";
      case TokenKind::Text:
        return "text '" + t.text + "'";
      default:
        return "'" + t.text + "'";
    }
  }

  bool isKeyword(const Token& t, const char* word) const {
    return t.kind == TokenKind::Name && EqualsIgnoreCase(t.text, word);
  }
  bool acceptKeyword(const char* word) {
    if (!isKeyword(peek(), word)) return false;
    next();
    return true;
  }
  void expectKeyword(const char* word) {
    if (!acceptKeyword(word)) fail(peek(), std::string("expected ") + word + ", found " + describe(peek()));
  }
  bool accept(TokenKind kind) {
    if (peek().kind != kind) return false;
    next();
    return true;
  }
  void expect(TokenKind kind, const char* what) {
    if (!accept(kind)) fail(peek(), std::string("expected ") + what + ", found " + describe(peek()));
  }

  static bool isReserved(const std::string& name) {
    static const char* const kReserved[] = {"SELECT", "FROM",  "WHERE", "AND", "OR",   "NOT", "IN",
                                            "LIKE",   "ORDER", "BY",    "ASC", "DESC", "TOP", "WITH"};
    for (const char* word : kReserved) {
      if (EqualsIgnoreCase(name, word)) return true;
    }
    return false;
  }

  std::int64_t parseTop() {
    const Token& t = next();
    // A Number token may carry a sign or a fraction, neither of which TOP accepts.
    if (t.kind != TokenKind::Number || t.text.find_first_of("-.") != std::string::npos) {
      fail(t, "expected a whole number after TOP, found " + describe(t));
    }
    errno = 0;
    const long long value = std::strtoll(t.text.c_str(), nullptr, 10);
    // strtoll sets errno to ERANGE on overflow; errno is cleared first so that an earlier error is
    // not mistaken for this one.
    if (errno == ERANGE) fail(t, "the number after TOP is too large");
    return value;
  }

  void parseColumns(Query& q) {
    if (acceptKeyword("STATIC") || acceptKeyword("DYNAMIC") || accept(TokenKind::Star)) {
      q.allProperties = true;
      return;
    }
    do {
      q.selected.push_back(parsePath());
    } while (accept(TokenKind::Comma));
  }

  Table parseTable() {
    const Token& t = next();
    if (t.kind == TokenKind::Name) {
      if (EqualsIgnoreCase(t.text, "CI_INFOOBJECTS")) return Table::InfoObjects;
      if (EqualsIgnoreCase(t.text, "CI_APPOBJECTS")) return Table::AppObjects;
      if (EqualsIgnoreCase(t.text, "CI_SYSTEMOBJECTS")) return Table::SystemObjects;
    }
    // fail never returns, so no value is needed after it.
    fail(t, "unknown table " + describe(t));
  }

  PropertyPath parsePath() {
    PropertyPath path;
    do {
      const Token& t = next();
      // Only the first part of a path is checked against the reserved words, so a later part, as
      // in X.IN, is accepted.
      if (t.kind != TokenKind::Name || (path.empty() && isReserved(t.text))) {
        fail(t, "expected a property name, found " + describe(t));
      }
      path.push_back(t.text);
    } while (accept(TokenKind::Dot));
    return path;
  }

  Operand parseOperand() {
    const Token& t = peek();
    Operand o;
    if (t.kind == TokenKind::Number) {
      next();
      o.kind = Operand::Kind::Number;
      // The lexer has already checked the spelling, so strtod reads all of it; the spelling itself
      // is kept in o.text as well.
      o.number = std::strtod(t.text.c_str(), nullptr);
      o.text = t.text;
    } else if (t.kind == TokenKind::Text) {
      next();
      o.kind = Operand::Kind::Text;
      o.text = t.text;
      // textNumber holds what ParseNumber reads from the text, which LiteralSet uses to let a
      // number meet a text literal.
      o.textNumber = ParseNumber(o.text);
    } else if (t.kind == TokenKind::Name) {
      o.kind = Operand::Kind::Path;
      o.path = parsePath();
    } else {
      fail(t, "expected a property, a number or a quoted text, found " + describe(t));
    }
    return o;
  }

  Operand parseLiteral() {
    const Token& t = peek();
    if (t.kind != TokenKind::Number && t.kind != TokenKind::Text) {
      fail(t, "expected a number or a quoted text, found " + describe(t));
    }
    return parseOperand();
  }

  void checkDepth(int depth) const {
    if (depth > kMaxNesting) fail(peek(), "the condition is nested too deeply");
  }

  std::unique_ptr<Expr> parseOr(int depth) {
    // Each factor, NOT and parenthesis passes a larger depth down, so a text with many nested
    // parentheses or NOTs is refused once the depth exceeds kMaxNesting.
    checkDepth(depth);
    auto first = parseAnd(depth);
    if (!isKeyword(peek(), "OR")) return first;
    auto node = std::make_unique<Expr>();
    node->kind = Expr::Kind::Or;
    node->children.push_back(std::move(first));
    while (acceptKeyword("OR")) node->children.push_back(parseAnd(depth));
    return FoldEqualities(std::move(node));
  }

  std::unique_ptr<Expr> parseAnd(int depth) {
    auto first = parseFactor(depth + 1);
    if (!isKeyword(peek(), "AND")) return first;
    auto node = std::make_unique<Expr>();
    node->kind = Expr::Kind::And;
    node->children.push_back(std::move(first));
    while (acceptKeyword("AND")) node->children.push_back(parseFactor(depth + 1));
    return node;
  }

  std::unique_ptr<Expr> parseFactor(int depth) {
    checkDepth(depth);
    if (acceptKeyword("NOT")) {
      auto node = std::make_unique<Expr>();
      node->kind = Expr::Kind::Not;
      node->children.push_back(parseFactor(depth + 1));
      return node;
    }
    if (accept(TokenKind::LeftParen)) {
      auto inner = parseOr(depth + 1);
      expect(TokenKind::RightParen, "')'");
      return inner;
    }
    auto node = std::make_unique<Expr>();
    node->left = parseOperand();
    // This reference into tokens_ stays valid after next(), since the vector is not changed after
    // construction.
    const Token& t = peek();
    if (t.kind == TokenKind::Operator) {
      next();
      node->kind = Expr::Kind::Compare;
      // The lexer makes Operator tokens only from the spellings tested here and ">=", so the last
      // branch stands for ">=".
      node->op = t.text == "="                        ? CompareOp::Equal
                 : (t.text == "!=" || t.text == "<>") ? CompareOp::NotEqual
                 : t.text == "<"                      ? CompareOp::Less
                 : t.text == ">"                      ? CompareOp::Greater
                 : t.text == "<="                     ? CompareOp::LessOrEqual
                                                      : CompareOp::GreaterOrEqual;
      node->right = parseOperand();
      return node;
    }
    // NOT after an operand belongs to IN or LIKE; if neither follows, the factor fails below.
    const bool negated = acceptKeyword("NOT");
    if (acceptKeyword("IN")) {
      node->kind = Expr::Kind::In;
      node->negated = negated;
      expect(TokenKind::LeftParen, "'(' after IN");
      do {
        node->list.push_back(parseLiteral());
      } while (accept(TokenKind::Comma));
      expect(TokenKind::RightParen, "')' or ',' in the IN list");
      // The index is built once here, so testing an object against the list takes the same time
      // whatever its length.
      node->listIndex = std::make_shared<LiteralSet>(node->list);
      return node;
    }
    if (acceptKeyword("LIKE")) {
      const Token& p = next();
      if (p.kind != TokenKind::Text) fail(p, "expected a quoted pattern after LIKE, found " + describe(p));
      node->kind = Expr::Kind::Like;
      node->negated = negated;
      node->pattern = p.text;
      return node;
    }
    fail(peek(), "expected a comparison, IN or LIKE, found " + describe(peek()));
  }

  const std::string& text_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

}  // namespace

// The Parser is a temporary that holds a reference to `text`, which outlives it for the whole
// call.
Query Parse(const std::string& text) { return Parser(text).parseQuery(); }

}  // namespace sdk::query
