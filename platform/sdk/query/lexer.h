// Lexer of the repository's query language.
//
// Tokens: names (letters, digits, '_'; a name may not begin with a digit),
// numbers (digits with an optional fraction; a '-' directly before a digit
// belongs to the number), texts in single quotes with '' standing for one
// quote, and the symbols , ( ) . * = != <> < > <= >=. Blanks (space, tab,
// carriage return, line feed) may stand anywhere between tokens and are
// needed nowhere. Keywords are names; the parser tells them apart.
#ifndef SDK_QUERY_LEXER_H
#define SDK_QUERY_LEXER_H

#include <cstddef>
#include <string>
#include <vector>

#include "sdk/query/query_error.h"

namespace sdk::query {

enum class TokenKind { Name, Number, Text, Comma, LeftParen, RightParen, Dot, Star, Operator, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;        // the name, the number's spelling, the unquoted text, or the operator
  std::size_t offset = 0;  // byte offset of the token's first character in the query text
};

// Splits the whole text; a character that starts no token, or a text without
// its closing quote, throws QueryError.
std::vector<Token> Tokenize(const std::string& text);

}  // namespace sdk::query

#endif  // SDK_QUERY_LEXER_H
