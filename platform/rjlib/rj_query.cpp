/*
 * Stores a request's items in vectors of unique_ptr and hands them out as raw-pointer snapshots,
 * which stay valid until the owning vector is cleared or the request is destroyed. A request
 * starts with one root. clearOutputs drops only the SQL nodes, so prompts and their answers
 * survive a new generation, and addPrompt returns the existing prompt when the name is already
 * present.
 */
#include "rjlib/rj_types.h"

RJ_Request::RJ_Request() { roots_.push_back(std::make_unique<RJ_RootEntry>()); }
RJ_Request::~RJ_Request() = default;

std::vector<RJ_RootEntry*> RJ_Request::roots() {
  std::vector<RJ_RootEntry*> out;
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

RJ_ConditionNode* RJ_Request::createConditionNode(int32_t mode, RJ_RootEntry* root, int32_t) {
  lastRoot_ = root;
  // The root is recorded before the mode check, so a refused request still updates lastRootAsked.
  if (mode != 0) return nullptr;
  conditions_.push_back(std::make_unique<RJ_ConditionNode>());
  return conditions_.back().get();
}

std::vector<RJ_ConditionNode*> RJ_Request::conditionNodes() const {
  std::vector<RJ_ConditionNode*> out;
  for (auto& c : conditions_) out.push_back(c.get());
  return out;
}

std::vector<RJ_SQLNode*> RJ_Request::sqlNodes() {
  std::vector<RJ_SQLNode*> out;
  for (auto& s : sql_) out.push_back(s.get());
  return out;
}

std::vector<RJ_Prompt*> RJ_Request::prompts() {
  std::vector<RJ_Prompt*> out;
  for (auto& p : prompts_) out.push_back(p.get());
  return out;
}

void RJ_Request::clearOutputs() {
  sql_.clear();
  // Prompts keep the answers set on them while their names stay.
}

RJ_Prompt* RJ_Request::addPrompt(const ucs2string& name, int32_t kind, bool multiple) {
  for (auto& p : prompts_) {
    if (p->name() == name) return p.get();
  }
  prompts_.push_back(std::make_unique<RJ_Prompt>(name, kind, multiple));
  return prompts_.back().get();
}
