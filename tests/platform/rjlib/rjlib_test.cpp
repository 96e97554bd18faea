// The query component on its own: generation needs a current context with a
// user, joins are found across tables, constants are quoted, prompts are
// answered as given, and trees are filtered by kind.
#include <gtest/gtest.h>

#include "mevrin/izq_factory.h"
#include "mevrin/izq_ptr.h"
#include "rjlib/rjlib.h"
#include "rjlib/sql_generator.h"
#include "vskcl/vsk_context.h"

namespace {

// Builds a leaf object whose select expression reads from one table. The joins between tables
// decide which queries can combine objects.
rjlib::UniverseObject Object(uint32_t id, RJ_ItemType kind, RJ_ObjectType type, const char* select,
                             const char* table) {
  rjlib::UniverseObject o;
  o.id = id;
  o.kind = kind;
  o.type = type;
  o.select = select;
  o.tables = {table};
  return o;
}

// a - b - c in a chain, and d alone.
rjlib::UniverseDefinition Chain() {
  rjlib::UniverseDefinition u;
  u.cuid = "chain";
  rjlib::UniverseObject cls;
  cls.id = 1;
  cls.kind = RJ_CLASS;
  cls.children = {Object(2, RJ_DIMENSION, RJ_CHARACTER, "a.name", "a"),
                  Object(3, RJ_DIMENSION, RJ_NUMERIC, "c.n", "c"),
                  Object(4, RJ_MEASURE, RJ_NUMERIC, "SUM(c.v)", "c"),
                  Object(5, RJ_DIMENSION, RJ_NUMERIC, "d.x", "d")};
  // children[2] is object 4, the measure, so this sets the aggregation of the SUM expression.
  cls.children[2].aggregation = RJ_AGG_SUM;
  u.roots = {cls};
  // Only a–b and b–c are joined. A query over a and c needs b in between, and one over a and d has
  // no path.
  u.joins = {{"a", "b", "a.id = b.a_id"}, {"b", "c", "b.id = c.b_id"}};
  return u;
}

class RjLibTest : public ::testing::Test {
 protected:
  // The context gets a user here but is not made current; each test decides that. The destructor
  // clears the current context so it never outlives the fixture.
  RjLibTest() { context.SetProperty("LOGNAME", "tester"); }
  ~RjLibTest() override { vskContext::setCurrent(nullptr); }
  vskModifiableContext context{"en_US", ""};
};

// With no current context, and then with a current one lacking LOGNAME, generation gives
// RJ_CONTEXT_MISSING; only the fixture's context with a user succeeds.
TEST_F(RjLibTest, GenerationNeedsAContextWithAUser) {
  const auto u = Chain();
  RJ_Query q("chain");
  q.request()->addResultObject(2);
  EXPECT_EQ(rjlib::GenerateSql(u, q), RJ_CONTEXT_MISSING);
  vskModifiableContext anonymous("en_US", "");
  vskContext::setCurrent(&anonymous);
  EXPECT_EQ(rjlib::GenerateSql(u, q), RJ_CONTEXT_MISSING);
  vskContext::setCurrent(&context);
  EXPECT_EQ(rjlib::GenerateSql(u, q), 0);
}

TEST_F(RjLibTest, JoinsConstantsAndPrompts) {
  vskContext::setCurrent(&context);
  const auto u = Chain();
  RJ_Query q("chain");
  q.request()->addResultObject(2);
  q.request()->addResultObject(4);
  RJ_Condition* c = q.request()->createConditionNode(0, nullptr, -1)->condition();
  c->setObject(2);
  c->setOperator("IN");
  c->addConstant(u"O'Brien");
  c->addConstant(u"Li");
  RJ_Condition* n = q.request()->createConditionNode(0, nullptr, -1)->condition();
  n->setObject(3);
  n->setOperator(">");
  n->setPrompt(u"Least", RJ_PROMPT_NUMERIC, false);
  ASSERT_EQ(rjlib::GenerateSql(u, q), RJ_PROMPTS_TO_ANSWER);
  ASSERT_EQ(q.request()->sqlNodes().size(), 1u);
  ucs2string sql = q.request()->sqlNodes().front()->sql;
  // b enters FROM and WHERE though no requested object uses it, because a and c meet only through
  // b. The quote in O'Brien is doubled, and the prompt stays as @Prompt text until answered.
  EXPECT_EQ(sql.toUtf8(),
            "SELECT a.name, SUM(c.v) FROM a, c, b WHERE b.id = c.b_id AND a.id = b.a_id AND a.name IN ('O''Brien', "
            "'Li') AND c.n > @Prompt('Least','N',mono) GROUP BY a.name");
  auto prompts = q.request()->prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(rjlib::AnswerPrompts(prompts, sql), RJ_E_INVALID_PROMPT);  // no answer yet
  prompts.front()->setAnswers({u"5"});
  // The answer 5 replaces the @Prompt text inside sql itself.
  EXPECT_EQ(rjlib::AnswerPrompts(prompts, sql), 0);
  EXPECT_NE(sql.toUtf8().find("c.n > 5 GROUP BY"), zq_utf8string::npos);

  RJ_Query bad("chain");
  bad.request()->addResultObject(3);
  RJ_Condition* k = bad.request()->createConditionNode(0, nullptr, -1)->condition();
  k->setObject(3);
  k->addConstant(u"1 OR 1=1");  // not a number for a numeric object
  // The expected code is written as an unsigned 32-bit pattern and cast to the signed type that
  // GenerateSql returns.
  EXPECT_EQ(rjlib::GenerateSql(u, bad), static_cast<int32_t>(0x80043A1Eu));

  RJ_Query apart("chain");
  apart.request()->addResultObject(2);
  apart.request()->addResultObject(5);
  // Objects 2 and 5 live on tables a and d, which no join links, so the query is refused rather
  // than turned into a cross product.
  EXPECT_EQ(rjlib::GenerateSql(u, apart), RJ_E_CARTESIAN);
}

TEST_F(RjLibTest, TreesThroughTheComponent) {
  rjlib::RegisterUniverse(Chain());
  IZqUnknown* raw = nullptr;
  // The component is created by name through the factory; a negative result means failure. root
  // owns the reference from creation, and server queries the same object for IRJSERVER.
  ASSERT_GE(izq_CoCreateInstance("rjLIB", &raw), 0);
  auto root = izq_ptr<IZqUnknown>::adopt(raw);
  auto server = izq_ptr<IRJSERVER>::query(raw, "IRJSERVER");
  std::vector<RJ_Node*> nodes;
  // Filtering by RJ_MEASURE keeps the class and its one measure, and nodes lists the class first.
  ASSERT_EQ(server->getUniverseTree("UnivCUID=chain;UnivName=x", nodes, RJ_MEASURE), 0);
  ASSERT_EQ(nodes.size(), 2u);  // the class and its one measure
  EXPECT_EQ(nodes[0]->childCount(), 1);
  EXPECT_EQ(nodes[1]->id(), 4u);
  EXPECT_EQ(server->releaseUniverseTree("UnivCUID=chain", nodes), 0);
  EXPECT_TRUE(nodes.empty());
  // A CUID that was never registered gives a negative code.
  EXPECT_LT(server->getUniverseTree("UnivCUID=none", nodes, RJ_CLASS), 0);
  // Removing the registration keeps this universe from reaching later tests.
  rjlib::RemoveUniverse("chain");
}

}  // namespace
