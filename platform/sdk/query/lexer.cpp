/*
 * Turns a query text into a flat vector of tokens in one left-to-right pass, choosing each token's
 * kind from its first non-blank character and always ending with an End token whose offset is the
 * text length. The parser reads this vector by position, and each token's byte offset lets
 * QueryError point at the character where a problem was found.
 */
#include "sdk/query/lexer.h"

namespace sdk::query {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c); }
}  // namespace

std::vector<Token> Tokenize(const std::string& text) {
  std::vector<Token> tokens;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (true) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n) break;
    const std::size_t start = i;
    const char c = text[i];
    Token token;
    token.offset = start;
    if (IsNameStart(c)) {
      while (i < n && IsNamePart(text[i])) ++i;
      token.kind = TokenKind::Name;
      token.text = text.substr(start, i - start);
    } else if (IsDigit(c) || (c == '-' && i + 1 < n && IsDigit(text[i + 1]))) {
      ++i;
      while (i < n && IsDigit(text[i])) ++i;
      // A fraction needs a digit after the '.', so "1.x" lexes as the number 1, a Dot and the name
      // x.
      if (i + 1 < n && text[i] == '.' && IsDigit(text[i + 1])) {
        ++i;
        while (i < n && IsDigit(text[i])) ++i;
      }
      token.kind = TokenKind::Number;
      token.text = text.substr(start, i - start);
    } else if (c == '\'') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '\'') {
          // A doubled quote inside the text stands for one quote, so 'it''s' yields the text it's.
          if (i + 1 < n && text[i + 1] == '\'') {
            token.text += '\'';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        token.text += text[i++];
      }
      if (!closed) throw QueryError(text, start, "the quoted text has no closing quote");
      token.kind = TokenKind::Text;
    } else {
      ++i;
      switch (c) {
        case ',':
          token.kind = TokenKind::Comma;
          break;
        case '(':
          token.kind = TokenKind::LeftParen;
          break;
        case ')':
          token.kind = TokenKind::RightParen;
          break;
        case '.':
          token.kind = TokenKind::Dot;
          break;
        case '*':
          token.kind = TokenKind::Star;
          break;
        case '=':
          token.kind = TokenKind::Operator;
          break;
        case '!':
          if (i < n && text[i] == '=') {
            ++i;
            token.kind = TokenKind::Operator;
            break;
          }
          throw QueryError(text, start, "unexpected character '!'");
        case '<':
          // "<", "<=" and "<>" each come out as one Operator token whose text is its spelling.
          if (i < n && (text[i] == '=' || text[i] == '>')) ++i;
          token.kind = TokenKind::Operator;
          break;
        case '>':
          if (i < n && text[i] == '=') ++i;
          token.kind = TokenKind::Operator;
          break;
        default: {
          // Control bytes and bytes at 0x7F or above get a generic message, so a single byte of a
          // multi-byte character is never echoed by itself.
          std::string shown = (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                                  ? std::string("a character that is not allowed here")
                                  : std::string("unexpected character '") + c + "'";
          throw QueryError(text, start, shown);
        }
      }
      token.text = text.substr(start, i - start);
    }
    tokens.push_back(std::move(token));
  }
  Token end;
  end.kind = TokenKind::End;
  end.offset = n;
  tokens.push_back(end);
  return tokens;
}

}  // namespace sdk::query
