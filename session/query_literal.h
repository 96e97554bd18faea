// Texts spliced into repository queries. A text only ever becomes a quoted
// literal with every single quote doubled, so it can never end the literal
// and turn into query syntax.
#ifndef TESSARAN_SESSION_QUERY_LITERAL_H
#define TESSARAN_SESSION_QUERY_LITERAL_H

#include "lqtools/text.h"
#include "talvoc/zq_utf8string.h"

namespace session_query {

// The text with every single quote doubled (no surrounding quotes), up to its
// first NUL, as the SDK would read it.
inline zq_utf8string DoubledQuotes(const zq_utf8string& text) {
  zq_utf8string doubled(text.c_str());
  ReplaceAll(doubled, "'", "''");
  return doubled;
}

// The text as a quoted literal: 'text' with its quotes doubled.
inline zq_utf8string QuotedLiteral(const zq_utf8string& text) { return "'" + DoubledQuotes(text) + "'"; }

}  // namespace session_query

#endif  // TESSARAN_SESSION_QUERY_LITERAL_H
