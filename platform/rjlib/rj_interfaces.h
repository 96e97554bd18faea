// The query component "rjLIB" (interface "IRJSERVER") and the universe cache
// manager "rjUnivCacheManager" (interface "IRJUNIVCACHEMANAGER"). Universes
// are named by their identification text "UnivCUID=<cuid>[;UnivName=...]".
// Every operation returns a code, negative on failure.
#ifndef RJLIB_RJ_INTERFACES_H
#define RJLIB_RJ_INTERFACES_H

#include <vector>

#include "mevrin/izq_unknown.h"
#include "rjlib/rj_types.h"
#include "talvoc/zq_utf8string.h"

// Codes of the query component.
constexpr int32_t RJ_CONTEXT_MISSING = 0x43A00;
constexpr int32_t RJ_PROMPTS_TO_ANSWER = 0x43A1A;
constexpr int32_t RJ_E_CARTESIAN = static_cast<int32_t>(0x80043A02u);
constexpr int32_t RJ_E_NO_TABLE = static_cast<int32_t>(0x80043A04u);
constexpr int32_t RJ_E_INVALID_OBJECT = static_cast<int32_t>(0x80043A06u);
constexpr int32_t RJ_E_INVALID_PROMPT = static_cast<int32_t>(0x80043A1Bu);
constexpr int32_t RJ_E_UNKNOWN_UNIVERSE = static_cast<int32_t>(0x80043A30u);

class IRJSERVER : public IZqUnknown {
 public:
  // The tree of the universe (kind: RJ_CLASS for all of it, else only the
  // classes and the objects of that kind); freed by releaseUniverseTree.
  virtual int32_t getUniverseTree(const zq_utf8string& universe, std::vector<RJ_Node*>& nodes, int32_t kind) = 0;
  virtual int32_t releaseUniverseTree(const zq_utf8string& universe, std::vector<RJ_Node*>& nodes) = 0;
  // *query: a new query owned by the caller.
  virtual int32_t newQuery(const zq_utf8string& universe, const char* a, const char* b, RJ_Query** query) = 0;
  virtual int32_t getConnection(const zq_utf8string& universe, RJ_Connection& connection) = 0;
  // Fills the request's SQL nodes and prompts. Needs a current report-engine
  // context holding LOGNAME.
  virtual int32_t generateSQL(RJ_Query& query, int32_t mode) = 0;
  // Replaces each prompt placeholder of `sql` by the prompt's answers.
  virtual int32_t answerPrompts(std::vector<RJ_Prompt*>& prompts, ucs2string& sql, int32_t mode,
                                const ucs2string& text) = 0;
};

class IRJUnivCacheManager : public IZqUnknown {
 public:
  virtual int32_t initialise(const ucs2string& cms, const ucs2string& cacheDirectory, int32_t mode) = 0;
  virtual int32_t uninitialise() = 0;
};

#endif  // RJLIB_RJ_INTERFACES_H
