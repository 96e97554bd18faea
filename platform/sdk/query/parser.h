// Parser of the repository's query language:
//
//   query   := SELECT [TOP n] columns FROM table [WHERE expr]
//              [ORDER BY key {, key}] [WITH LOCK]
//   columns := STATIC | DYNAMIC | * | path {, path}
//   table   := CI_INFOOBJECTS | CI_APPOBJECTS | CI_SYSTEMOBJECTS
//   expr    := term {OR term};  term := factor {AND factor}
//   factor  := NOT factor | ( expr ) | operand cmp operand
//            | operand [NOT] IN ( literal {, literal} )
//            | operand [NOT] LIKE 'pattern'
//   cmp     := = | != | <> | < | > | <= | >=
//   operand := path | number | 'text';  path := name {. name}
//   key     := path [ASC | DESC]
//
// Keywords, table names and property names are read in any letter case.
// A text that does not follow the grammar throws QueryError naming the
// position of the offending token. Nesting deeper than kMaxNesting levels is
// refused, so a hostile text cannot exhaust the stack.
#ifndef SDK_QUERY_PARSER_H
#define SDK_QUERY_PARSER_H

#include <string>

#include "sdk/query/ast.h"
#include "sdk/query/query_error.h"

namespace sdk::query {

inline constexpr int kMaxNesting = 200;

Query Parse(const std::string& text);

}  // namespace sdk::query

#endif  // SDK_QUERY_PARSER_H
