// Choosing the objects a query has to look at.
//
// A condition on SI_ID, SI_CUID, SI_PARENTID or SI_PROGID (= or IN) is
// answered from the store's index, SI_ANCESTOR = n from the children index;
// under AND the smallest such set is taken, under OR the union when every
// branch has one. Anything else scans the table. The candidates are only a
// superset: the evaluator still tests each one against the whole condition.
#ifndef SDK_REPOSITORY_QUERY_PLANNER_H
#define SDK_REPOSITORY_QUERY_PLANNER_H

#include <cstdint>
#include <optional>
#include <vector>

#include "sdk/query/ast.h"
#include "sdk/repository/object_store.h"

namespace sdk {

// Candidate ids in ascending order, or empty when the whole table must be scanned.
std::optional<std::vector<std::int32_t>> PlanCandidates(const query::Expr* where, const ObjectStore& store);

}  // namespace sdk

#endif  // SDK_REPOSITORY_QUERY_PLANNER_H
