// SQL generation for a query on a universe, in a dialect SQLite runs, and
// the answering of prompt placeholders.
#ifndef RJLIB_SQL_GENERATOR_H
#define RJLIB_SQL_GENERATOR_H

#include <vector>

#include "rjlib/rj_types.h"
#include "rjlib/universes.h"

namespace rjlib {

int32_t GenerateSql(const UniverseDefinition& universe, RJ_Query& query);
int32_t AnswerPrompts(std::vector<RJ_Prompt*>& prompts, ucs2string& sql);

}  // namespace rjlib

#endif  // RJLIB_SQL_GENERATOR_H
