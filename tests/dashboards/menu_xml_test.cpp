// The MENUBAR format: the writer's exact bytes per line, the reader's
// attributes, write-read round trips, the child sort and the structure
// comparison.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lqtools/log.h"
#include "dashboards/dashboard_menu.h"

namespace {

// Creates a leaf entry with link type "page"; used to fill trees by hand.
std::unique_ptr<CDashboardMenuNode> Node(const char* name, const char* url, int32_t id) {
  auto n = std::make_unique<CDashboardMenuNode>();
  n->name = name;
  n->url = url;
  n->linkType = "page";
  n->objectId = id;
  return n;
}

// The writer works on the worker's own tree, filled here by hand.
class WritableWorker : public CCorporateDashboardHelper {
 public:
  // Gives tests a writable reference to the worker's own tree, which the writer serialises.
  CDashboardMenuNode& mutableRoot() { return tree(); }
};

// The name and one localized key contain characters that must be escaped. The menu is marked not
// editable and collapsed. The submenu is selected and has a default page that the expected output
// never shows.
std::unique_ptr<CDashboardMenuNode> SampleTree() {
  auto app = Node("Sales & \"Co\"", "APP-URL", 12);
  app->style = "dark";
  app->defaultPage = "home";
  app->localizedNames["fr"] = "Ventes";
  app->localizedNames["a\"b"] = "x<y";
  auto menu = Node("Regions", "MENU-URL", 13);
  menu->editable = false;
  menu->helpId = "h1";
  menu->expanded = 0;
  auto sub = Node("EMEA", "SUB-URL", 14);
  sub->selected = true;
  sub->defaultPage = "never-written";
  sub->style = "s";
  menu->addChild(std::move(sub));
  app->addChild(std::move(menu));
  return app;
}

// Attribute order depends on the level: APPLICATION writes EDITABLE right after URL, while MENU
// and SUBMENU write it last. DEFAULTPAGE appears only on APPLICATION, and LOC lines come out in
// key order. Without TESSARAN_LINE32, a childless SUBMENU gets an opening and a closing tag; with
// it, the tag closes itself and no LOC lines are written.
TEST(MenuBarWriter, WritesTheExactBytesOfThisLine) {
  WritableWorker worker;
  worker.mutableRoot().addChild(SampleTree());
  zq_utf8string xml;
  ASSERT_TRUE(worker.constructXMLMenu(xml));
#ifndef TESSARAN_LINE32
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MENUBAR >\r\n"
      "<APPLICATION NAME=\"Sales &amp; &quot;Co&quot;\"  LINKTYPE=\"page\" URL=\"APP-URL\" EDITABLE=\"1\" "
      "STYLE=\"dark\" DEFAULTPAGE=\"home\" EXPANDED=\"1\" SELECTED=\"false\" OBJID=\"12\">\r\n"
      "<LOC PVL=\"a&quot;b\"  NAME=\"x&lt;y\"/>\r\n"
      "<LOC PVL=\"fr\"  NAME=\"Ventes\"/>\r\n"
      "<MENU NAME=\"Regions\"  LINKTYPE=\"page\" URL=\"MENU-URL\" HELPID=\"h1\" EXPANDED=\"0\" SELECTED=\"false\" "
      "OBJID=\"13\" EDITABLE=\"0\">\r\n"
      "<SUBMENU NAME=\"EMEA\"  LINKTYPE=\"page\" URL=\"SUB-URL\" STYLE=\"s\" EXPANDED=\"1\" SELECTED=\"true\" "
      "OBJID=\"14\" EDITABLE=\"1\">\r\n"
      "</SUBMENU>\r\n"
      "</MENU>\r\n"
      "</APPLICATION>\r\n"
      "</MENUBAR>\r\n";
#else
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MENUBAR >\r\n"
      "<APPLICATION NAME=\"Sales &amp; &quot;Co&quot;\"  LINKTYPE=\"page\" URL=\"APP-URL\" EDITABLE=\"1\" "
      "STYLE=\"dark\" DEFAULTPAGE=\"home\" EXPANDED=\"1\" SELECTED=\"false\" OBJID=\"12\">\r\n"
      "<MENU NAME=\"Regions\"  LINKTYPE=\"page\" URL=\"MENU-URL\" HELPID=\"h1\" EXPANDED=\"0\" SELECTED=\"false\" "
      "OBJID=\"13\" EDITABLE=\"0\">\r\n"
      "<SUBMENU NAME=\"EMEA\"  LINKTYPE=\"page\" URL=\"SUB-URL\" STYLE=\"s\" EXPANDED=\"1\" SELECTED=\"true\" "
      "OBJID=\"14\" EDITABLE=\"1\"/>\r\n"
      "</MENU>\r\n"
      "</APPLICATION>\r\n"
      "</MENUBAR>\r\n";
#endif
  EXPECT_EQ(xml.str(), expected);
}

TEST(MenuBarWriter, EmptyTreeAndApplicationWithoutMenus) {
  WritableWorker worker;
  zq_utf8string xml;
  ASSERT_TRUE(worker.constructXMLMenu(xml));
  // With an empty tree, only the MENUBAR wrapper is written. An application without menus still
  // gets its own closing tag.
  EXPECT_EQ(xml.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MENUBAR >\r\n</MENUBAR>\r\n");
  worker.mutableRoot().addChild(Node("A", "U", 1));
  ASSERT_TRUE(worker.constructXMLMenu(xml));
  EXPECT_NE(xml.str().find("OBJID=\"1\">\r\n</APPLICATION>\r\n</MENUBAR>\r\n"), std::string::npos);
}

// One attribute string for a self-closing APPLICATION, the field to read back, and the text that
// field is expected to hold.
struct ReaderCase {
  const char* element;  // the APPLICATION's attributes
  const char* field;
  std::string expected;
};

// Turns a node field into text so all rows can compare strings: flags become "1" or "0", numbers
// become decimal text, and an unknown field name gives "?".
std::string FieldOf(const CDashboardMenuNode& n, const std::string& field) {
  if (field == "name") return n.name.str();
  if (field == "url") return n.url.str();
  if (field == "linkType") return n.linkType.str();
  if (field == "style") return n.style.str();
  if (field == "domain") return n.domain.str();
  if (field == "categories") return n.categories.str();
  if (field == "defaultPage") return n.defaultPage.str();
  if (field == "helpId") return n.helpId.str();
  if (field == "description") return n.description.str();
  if (field == "selected") return n.selected ? "1" : "0";
  if (field == "expanded") return std::to_string(n.expanded);
  if (field == "ordering") return std::to_string(n.ordering);
  if (field == "objectId") return std::to_string(n.objectId);
  if (field == "editable") return n.editable ? "1" : "0";
  if (field == "mergeMark") return std::to_string(n.mergeMark);
  return "?";
}

// Some rows show attributes the reader ignores. SELECTED is set only by "true", in any letter
// case, so "1" and "yes" both give false. EXPANDED takes the leading digits ("7x" gives 7) and
// defaults to 1. ORDERING, OBJID and EDITABLE are not read, which leaves 1, 0 and editable.
TEST(MenuBarReader, AttributeTable) {
  const ReaderCase cases[] = {
      {"NAME=\"n\" URL=\"u\"", "linkType", ""},
      {"URL=\"u\"", "name", ""},
      {"NAME=\"n\"", "url", ""},
      {"NAME=\"a&amp;b\"", "name", "a&b"},
      {"DOMAIN=\"17\"", "domain", "17"},
      {"CATEGORIES=\"1|2\"", "categories", "1|2"},
      {"DESCRIPTION=\"d\"", "description", "d"},
      {"DEFAULTPAGE=\"p\"", "defaultPage", "p"},
      {"SELECTED=\"TrUe\"", "selected", "1"},
      {"SELECTED=\"1\"", "selected", "0"},
      {"SELECTED=\"yes\"", "selected", "0"},
      {"EXPANDED=\"0\"", "expanded", "0"},
      {"EXPANDED=\"7x\"", "expanded", "7"},
      {"NAME=\"n\"", "expanded", "1"},
      {"ORDERING=\"7\"", "ordering", "1"},
      {"OBJID=\"99\"", "objectId", "0"},
      {"EDITABLE=\"0\"", "editable", "1"},
      {"NAME=\"n\"", "mergeMark", "1"},
  };
  for (const ReaderCase& c : cases) {
    CCorporateDashboardHelper worker;
    CDashboardMenuNode out;
    const std::string xml = std::string("<MENUBAR><APPLICATION ") + c.element + "/></MENUBAR>";
    ASSERT_TRUE(worker.parser().GetMenuTree(xml, out)) << xml;
    ASSERT_EQ(out.childCount(), 1u) << xml;
    EXPECT_EQ(FieldOf(*out.children[0], c.field), c.expected) << xml << " " << c.field;
  }
}

// Orderings are renumbered by position (1, 2, 3), so the 7 in the text is dropped. On a MENU,
// DEFAULTPAGE is kept but DOMAIN is not. On a SUBMENU, DEFAULTPAGE is dropped, and a LOC placed
// after it gives the submenu no localized names.
TEST(MenuBarReader, ElementsPerLevelAndRenumbering) {
  CCorporateDashboardHelper worker;
  CDashboardMenuNode out;
  const char* xml =
      "<MENUBAR><APPLICATION NAME=\"A\"><MENU NAME=\"m1\" ORDERING=\"7\" DEFAULTPAGE=\"d\" DOMAIN=\"x\"/>"
      "<MENU NAME=\"m2\"><SUBMENU NAME=\"s\" DEFAULTPAGE=\"no\"/><LOC PVL=\"fr\" NAME=\"x\"/></MENU>"
      "<menu NAME=\"lower\"/><MENU NAME=\"m3\"/></APPLICATION></MENUBAR>";
  ASSERT_TRUE(worker.parser().GetMenuTree(xml, out));
  ASSERT_EQ(out.childCount(), 1u);
  const CDashboardMenuNode& app = *out.children[0];
  EXPECT_EQ(app.parent, &out);
  ASSERT_EQ(app.childCount(), 3u);  // "menu" in lower case is not an entry
  EXPECT_EQ(app.children[0]->ordering, 1);
  EXPECT_EQ(app.children[1]->ordering, 2);
  EXPECT_EQ(app.children[2]->ordering, 3);
  EXPECT_EQ(app.children[0]->defaultPage, "d");
  EXPECT_EQ(app.children[0]->domain, "");
  ASSERT_EQ(app.children[1]->childCount(), 1u);
  EXPECT_EQ(app.children[1]->children[0]->defaultPage, "");
  EXPECT_TRUE(app.children[1]->children[0]->localizedNames.empty());
}

// A MENU or SUBMENU with no open enclosing entry makes the parse fail. This includes a SUBMENU
// that follows an APPLICATION which has already closed.
TEST(MenuBarReader, EntriesWithoutAnEnclosingEntryFailTheParse) {
  const char* texts[] = {
      "<MENUBAR><MENU NAME=\"m\"/></MENUBAR>",
      "<MENUBAR><SUBMENU NAME=\"s\"/></MENUBAR>",
      "<MENUBAR><APPLICATION NAME=\"a\"/><SUBMENU NAME=\"s\"/></MENUBAR>",
  };
  for (const char* text : texts) {
    CCorporateDashboardHelper worker;
    CDashboardMenuNode out;
    EXPECT_FALSE(worker.parser().GetMenuTree(text, out)) << text;
  }
}

TEST(MenuBarReader, MalformedTextKeepsWhatWasReadAndParserIsReusable) {
  CCorporateDashboardHelper worker;
  CDashboardMenuNode out;
  // Text that breaks off mid-element fails the parse, yet the APPLICATION read before the break
  // stays in the output.
  EXPECT_FALSE(worker.parser().GetMenuTree("<MENUBAR><APPLICATION NAME=\"a\"/><MENU", out));
  EXPECT_EQ(out.childCount(), 1u);
  CDashboardMenuNode again;
  EXPECT_TRUE(worker.parser().GetMenuTree("<MENUBAR><APPLICATION NAME=\"b\"/></MENUBAR>", again));
  ASSERT_EQ(again.childCount(), 1u);
  EXPECT_EQ(again.children[0]->name, "b");
  // The same parser then parses cleanly, and its own parsedRoot is left with no children; the tree
  // has been handed over to the caller's node.
  EXPECT_EQ(worker.parser().parsedRoot.childCount(), 0u);
}

// Domain, categories, description, the object id and the application's localized names are lost in
// the round trip. The names with escaped characters, the help ids and the expanded and selected
// states come back as written.
TEST(MenuBarRoundTrip, KeepsWhatTheFormatCarries) {
  WritableWorker worker;
  auto app = SampleTree();
  app->domain = "17";
  app->categories = "1|2";
  app->description = "gone";
  app->helpId = "help";
  worker.mutableRoot().addChild(std::move(app));
  zq_utf8string xml;
  ASSERT_TRUE(worker.constructXMLMenu(xml));
  CDashboardMenuNode back;
  ASSERT_TRUE(worker.parser().GetMenuTree(xml, back));
  ASSERT_EQ(back.childCount(), 1u);
  const CDashboardMenuNode& a = *back.children[0];
  EXPECT_EQ(a.name, "Sales & \"Co\"");
  EXPECT_EQ(a.url, "APP-URL");
  EXPECT_EQ(a.linkType, "page");
  EXPECT_EQ(a.style, "dark");
  EXPECT_EQ(a.defaultPage, "home");
  EXPECT_EQ(a.helpId, "help");
  EXPECT_EQ(a.domain, "");
  EXPECT_EQ(a.categories, "");
  EXPECT_EQ(a.description, "");
  EXPECT_EQ(a.objectId, 0);
  EXPECT_TRUE(a.localizedNames.empty());
  const CDashboardMenuNode& m = *a.children[0];
  EXPECT_EQ(m.helpId, "h1");
  EXPECT_EQ(m.expanded, 0);
  EXPECT_TRUE(m.editable);  // EDITABLE is written only
  const CDashboardMenuNode& s = *m.children[0];
  EXPECT_TRUE(s.selected);
  EXPECT_EQ(s.style, "s");
  EXPECT_EQ(s.defaultPage, "");
}

// Adds children named A, B, C and so on in order, each with the matching ordering value, sorts
// them, and returns the names joined in their new order.
std::string SortedNames(const std::vector<int32_t>& orderings) {
  CDashboardMenuNode parent;
  char name = 'A';
  for (int32_t o : orderings) {
    auto n = std::make_unique<CDashboardMenuNode>();
    n->name = std::string(1, name++);
    n->ordering = o;
    parent.addChild(std::move(n));
  }
  parent.sortChildren();
  std::string out;
  for (const auto& c : parent.children) out += c->name.str();
  return out;
}

TEST(MenuNodeSort, GappedInsertionSort) {
  // With 2, 1, 2, B comes first and A stays before C. With 1, 1, 1, 0, D comes first but A ends up
  // last, so equal orderings do not always keep their insertion order.
  EXPECT_EQ(SortedNames({2, 1, 2}), "BAC");
  EXPECT_EQ(SortedNames({1, 1, 1, 0}), "DBCA");
  EXPECT_EQ(SortedNames({}), "");
  EXPECT_EQ(SortedNames({5, 4, 3, 2, 1}), "EDCBA");
  EXPECT_EQ(SortedNames({1, 2, 3, 1, 2, 3}), "ADBECF");
}

// The two trees to compare, the expected verdict, and an error caption the comparison must log; an
// empty caption means no record is required.
struct CompareCase {
  const char* a;
  const char* b;
  bool same;
  const char* record;  // an error record the difference leaves
};

TEST(MenuTreeCompare, Table) {
  // Differences in STYLE and SELECTED do not count. Each structural difference gives false and
  // logs its own caption. Two empty trees compare equal.
  const CompareCase cases[] = {
      {"<APPLICATION NAME='a' URL='u'/>", "<APPLICATION NAME='a' URL='u' STYLE='x' SELECTED='true'/>", true, ""},
      {"<APPLICATION NAME='a' URL='u'/>", "<APPLICATION NAME='b' URL='u'/>", false, "App Name Not matching"},
      {"<APPLICATION NAME='a' URL='u'/>", "", false, "Total Number of Nodes Not matching"},
      {"<APPLICATION NAME='a'><MENU NAME='m'/></APPLICATION>", "<APPLICATION NAME='a'/>", false,
       "Number of Menus Not matching"},
      {"<APPLICATION NAME='a'><MENU NAME='m' URL='1'/></APPLICATION>",
       "<APPLICATION NAME='a'><MENU NAME='m' URL='2'/></APPLICATION>", false, "Menu URL Not matching"},
      {"<APPLICATION NAME='a'><MENU NAME='m'><SUBMENU NAME='s'/></MENU></APPLICATION>",
       "<APPLICATION NAME='a'><MENU NAME='m'/></APPLICATION>", false, "Number of Sub Menus Not matching"},
      {"<APPLICATION NAME='a'><MENU NAME='m'><SUBMENU NAME='s'/></MENU></APPLICATION>",
       "<APPLICATION NAME='a'><MENU NAME='m'><SUBMENU NAME='t'/></MENU></APPLICATION>", false,
       "Sub Menu Name Not matching"},
      // Only the first APPLICATION is compared.
      {"<APPLICATION NAME='a'/><APPLICATION NAME='x'/>", "<APPLICATION NAME='a'/><APPLICATION NAME='y'/>", true, ""},
      {"", "", true, ""},
  };
  for (const CompareCase& c : cases) {
    CCorporateDashboardHelper worker;
    CDashboardMenuNode a, b;
    ASSERT_TRUE(worker.parser().GetMenuTree(std::string("<MENUBAR>") + c.a + "</MENUBAR>", a));
    ASSERT_TRUE(worker.parser().GetMenuTree(std::string("<MENUBAR>") + c.b + "</MENUBAR>", b));
    lqtools::test::LogCapture capture;
    EXPECT_EQ(worker.compareMenuTree(a, b), c.same) << c.a << " / " << c.b;
    // A row that expects no caption passes without any matching record.
    bool found = std::string(c.record).empty();
    for (const auto& r : capture.records()) {
      if (r.caption == c.record && r.kind == lqtools::LogKind::Error) found = true;
    }
    EXPECT_TRUE(found) << c.record;
  }
}

TEST(MenuTreeCompare, SubMenuCountFormatHasNoTrailingBlank) {
  CCorporateDashboardHelper worker;
  CDashboardMenuNode a, b;
  // The two trees differ only in the number of submenus; the parse results are not checked here.
  worker.parser().GetMenuTree("<MENUBAR><APPLICATION><MENU><SUBMENU/></MENU></APPLICATION></MENUBAR>", a);
  worker.parser().GetMenuTree("<MENUBAR><APPLICATION><MENU/></APPLICATION></MENUBAR>", b);
  lqtools::test::LogCapture capture;
  EXPECT_FALSE(worker.compareMenuTree(a, b));
  ASSERT_FALSE(capture.records().empty());
  // The last record's text gives the submenu counts of the first and second tree, with a leading
  // blank and no trailing one.
  EXPECT_EQ(capture.records().back().text, " 1, 0");
}

// Two calls must give different names, each 36 characters long, the length of a hyphenated GUID,
// and containing no dot.
TEST(DashboardPageName, FreshGuidTextWithoutDots) {
  zq_utf8string a, b;
  ASSERT_TRUE(makeDashboardPageName(a));
  ASSERT_TRUE(makeDashboardPageName(b));
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find('.'), zq_utf8string::npos);
  EXPECT_EQ(a.length(), 36u);
}

}  // namespace
