// The query component's object model: universe tree nodes, queries, their
// request, conditions, SQL nodes and prompts, and the connection record.
#ifndef RJLIB_RJ_TYPES_H
#define RJLIB_RJ_TYPES_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "talvoc/ucs2string.h"

enum RJ_ItemType { RJ_CLASS = 0, RJ_CONDITION = 1, RJ_DIMENSION = 2, RJ_DETAIL = 3, RJ_MEASURE = 4 };
enum RJ_ObjectType { RJ_NONE = 0, RJ_NUMERIC = 1, RJ_DATE = 2, RJ_CHARACTER = 3, RJ_LONGTEXT = 4 };
enum RJ_AggregationObjectType { RJ_AGG_NONE = 0, RJ_AGG_SUM = 1, RJ_AGG_COUNT = 2, RJ_AGG_MIN = 3, RJ_AGG_MAX = 4 };

// Prompt value kinds.
constexpr int32_t RJ_PROMPT_CHARACTER = 1;
constexpr int32_t RJ_PROMPT_NUMERIC = 2;
constexpr int32_t RJ_PROMPT_DATE = 3;

// One node of a universe tree (pre-order; each node is followed by the
// subtrees of its childCount() children).
class RJ_Node {
 public:
  virtual ~RJ_Node() = default;
  virtual int32_t childCount() const = 0;
  virtual uint32_t id() const = 0;
  virtual ucs2string name() const = 0;
  virtual ucs2string description() const = 0;
  virtual RJ_ItemType itemType() const = 0;
  virtual RJ_ObjectType dataType() const = 0;
  virtual RJ_AggregationObjectType aggType() const = 0;
  virtual bool isHidden() const = 0;
  // True, with the descriptor, when the object has a display format.
  virtual bool format(ucs2string& descriptor) const = 0;
};

class RJ_SQLNode {
 public:
  ucs2string sql;
  bool unusable = false;
};

class RJ_Prompt {
 public:
  RJ_Prompt(ucs2string name, int32_t valueKind, bool multiple)
      : name_(std::move(name)), valueKind_(valueKind), multiple_(multiple) {}
  const ucs2string& name() const noexcept { return name_; }
  int32_t valueKind() const noexcept { return valueKind_; }
  bool isMultiple() const noexcept { return multiple_; }
  void setAnswers(const std::vector<ucs2string>& answers) { answers_ = answers; }
  const std::vector<ucs2string>& answers() const noexcept { return answers_; }

 private:
  ucs2string name_;
  int32_t valueKind_;
  bool multiple_;
  std::vector<ucs2string> answers_;
};

// A condition of a query: an object compared by an operator with constants
// or a prompt, or a predefined condition object of the universe.
class RJ_Condition {
 public:
  void setObject(uint32_t objectId) { objectId_ = objectId; }
  void setOperator(const std::string& op) { operator_ = op; }  // "=", "<>", "<", ">", "<=", ">=", "IN", "LIKE"
  void addConstant(const ucs2string& value) { constants_.push_back(value); }
  void setPrompt(const ucs2string& name, int32_t valueKind, bool multiple) {
    promptName_ = name;
    promptKind_ = valueKind;
    promptMultiple_ = multiple;
    hasPrompt_ = true;
  }
  void usePredefined(uint32_t conditionObjectId) { predefined_ = conditionObjectId; }

  uint32_t objectId() const noexcept { return objectId_; }
  const std::string& op() const noexcept { return operator_; }
  const std::vector<ucs2string>& constants() const noexcept { return constants_; }
  bool hasPrompt() const noexcept { return hasPrompt_; }
  const ucs2string& promptName() const noexcept { return promptName_; }
  int32_t promptKind() const noexcept { return promptKind_; }
  bool promptMultiple() const noexcept { return promptMultiple_; }
  uint32_t predefined() const noexcept { return predefined_; }

 private:
  uint32_t objectId_ = 0;
  std::string operator_ = "=";
  std::vector<ucs2string> constants_;
  bool hasPrompt_ = false;
  ucs2string promptName_;
  int32_t promptKind_ = RJ_PROMPT_CHARACTER;
  bool promptMultiple_ = false;
  uint32_t predefined_ = 0;
};

class RJ_ConditionNode {
 public:
  RJ_Condition* condition() noexcept { return &condition_; }

 private:
  RJ_Condition condition_;
};

// A root of the request's condition tree.
struct RJ_RootEntry {
  int32_t id = 0;
};

class RJ_Request {
 public:
  RJ_Request();
  ~RJ_Request();
  RJ_Request(const RJ_Request&) = delete;
  RJ_Request& operator=(const RJ_Request&) = delete;

  std::vector<RJ_RootEntry*> roots();
  // A new condition node (kept by the request); null when `mode` is not 0.
  RJ_ConditionNode* createConditionNode(int32_t mode, RJ_RootEntry* root, int32_t position);
  void addResultObject(uint32_t objectId) { results_.push_back(objectId); }

  const std::vector<uint32_t>& resultObjects() const noexcept { return results_; }
  std::vector<RJ_ConditionNode*> conditionNodes() const;
  std::vector<RJ_SQLNode*> sqlNodes();
  std::vector<RJ_Prompt*> prompts();

  // The generator's outputs.
  void clearOutputs();
  void addSqlNode(RJ_SQLNode node) { sql_.push_back(std::make_unique<RJ_SQLNode>(std::move(node))); }
  RJ_Prompt* addPrompt(const ucs2string& name, int32_t kind, bool multiple);

  // Test hook: how the last condition node was asked for.
  RJ_RootEntry* lastRootAsked() const noexcept { return lastRoot_; }
  void addRoot() { roots_.push_back(std::make_unique<RJ_RootEntry>()); }

 private:
  std::vector<uint32_t> results_;
  std::vector<std::unique_ptr<RJ_RootEntry>> roots_;
  std::vector<std::unique_ptr<RJ_ConditionNode>> conditions_;
  std::vector<std::unique_ptr<RJ_SQLNode>> sql_;
  std::vector<std::unique_ptr<RJ_Prompt>> prompts_;
  RJ_RootEntry* lastRoot_ = nullptr;
};

class RJ_Query {
 public:
  explicit RJ_Query(std::string universeCuid) : cuid_(std::move(universeCuid)) {}
  void prepare() { ++prepared_; }
  RJ_Request* request() noexcept { return &request_; }
  const std::string& universeCuid() const noexcept { return cuid_; }
  int preparedCount() const noexcept { return prepared_; }

 private:
  std::string cuid_;
  RJ_Request request_;
  int prepared_ = 0;
};

// The universe's connection: texts 0 factory variant, 1 factory name, 2 and
// 3 the encoded job and property specifications, 4 to 6 free.
struct RJ_Connection {
  std::array<ucs2string, 7> texts;
};

#endif  // RJLIB_RJ_TYPES_H
