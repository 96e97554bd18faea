// rjLIB: the query component of the 32-bit line and its universe cache
// manager, as the library uses them. Built on the 32-bit line only.
//
// Object model (rj_types.h): RJ_Node (universe tree nodes in pre-order),
// RJ_Query (prepare, request), RJ_Request (roots, condition nodes, result
// objects, SQL nodes, prompts), RJ_Condition (object, operator, constants or
// a prompt, or a predefined condition object), RJ_Prompt (name, value kind
// 1 character / 2 numeric / 3 date, multiple, answers), RJ_Connection (seven
// texts); vemt_auto_ptr (vemt_auto_ptr.h).
//
// Components (rj_interfaces.h): "rjLIB" answers "IRJSERVER" (universe tree
// and its release, new query, connection read, SQL generation, prompt
// answering); "rjUnivCacheManager" answers "IRJUNIVCACHEMANAGER"
// (initialise, uninitialise; the calls are counted for tests). Codes:
// 0x43A00 no current context with LOGNAME, 0x43A1A prompts to answer,
// 0x80043A04 no result object, 0x80043A02 tables without a join path,
// 0x80043A06 unknown object, 0x80043A1E bad operand, 0x80043A1B a prompt
// without answer, 0x80043A30 unknown universe.
//
// SQL: SELECT <expressions> FROM <tables> [WHERE <joins> AND <conditions>]
// [GROUP BY <non-aggregated expressions>]; character and date constants are
// quoted with quotes doubled; prompts stay as @Prompt('name','C|N|D',mono|multi)
// until answered, then become their answers as given (several in
// parentheses): the caller quotes and checks answers.
//
// Universes (universes.h): RegisterUniverse/RemoveUniverse with failure and
// shape switches per universe.
#ifndef RJLIB_RJLIB_H
#define RJLIB_RJLIB_H

#include "rjlib/rj_interfaces.h"
#include "rjlib/rj_types.h"
#include "rjlib/universes.h"
#include "rjlib/vemt_auto_ptr.h"

#endif  // RJLIB_RJLIB_H
