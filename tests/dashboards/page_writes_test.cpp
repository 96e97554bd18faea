// Page object writes and the repository operations on one dashboard: the
// properties a created object carries per level, the folder path, "$MSG_"
// names, the dashboard folder, updates, layouts, locks and the duplicate-name
// test.
#include <gtest/gtest.h>

#include <string>

#include "dashboard_fixture.h"
#include "support/process_of_its_own.h"

namespace {

using dashboard_testing::DashboardWorld;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Returns a pointer into the record's properties, or nullptr when the property is absent.
const sdk::Value* Prop(const sdk::ObjectRecord& r, const std::string& name) {
  const sdk::Property* p = r.properties.find(name);
  return p ? &p->value : nullptr;
}

std::string Text(const sdk::ObjectRecord& r, const std::string& name) {
  const sdk::Value* v = Prop(r, name);
  return v && v->isText() ? v->asText() : std::string("<none>");
}

// A worker bound to bob with a small tree: APPLICATION (new or existing),
// MENU, SUBMENU.
struct Writer {
  // The worker is bound to the manager and bob's session. `w` is held by reference, so the world
  // must outlive the Writer.
  explicit Writer(DashboardWorld& world) : w(world) { worker.attachSession(w.manager.get(), w.bob.get()); }
  // Builds a page-type child with mergeMark 1 and moves it into `parent`. The returned raw pointer
  // stays valid only while the parent lives.
  CDashboardMenuNode* add(CDashboardMenuNode* parent, const std::string& name, const std::string& url) {
    auto n = std::make_unique<CDashboardMenuNode>();
    n->name = name;
    n->url = url;
    n->linkType = "page";
    n->mergeMark = 1;
    CDashboardMenuNode* raw = n.get();
    parent->addChild(std::move(n));
    return raw;
  }
  bool create(CDashboardMenuNode* node) {
    zq_utf8string err;
    // createNodeObject writes the new object's id and CUID back into the node. The error text is
    // dropped.
    return worker.createNodeObject(node, &node->objectId, &node->cuid, err);
  }
  DashboardWorld& w;
  CCorporateDashboardHelper worker;
  // The parentless node that top-level test nodes hang from.
  CDashboardMenuNode root;
};

TEST(CreateNodeObject, PropertiesPerLevel) {
  DashboardWorld w;
  w.manager->setResources({{"MSG_SALES", "Ventes"}});
  Writer writer(w);
  zq_utf8string appUrl;
  makeDashboardPageName(appUrl);
  // The name is a message placeholder. The object's title becomes the resource text "Ventes",
  // while the raw name is kept as SI_ALIASNAME.
  CDashboardMenuNode* app = writer.add(&writer.root, "$MSG_SALES$", appUrl.str());
  app->style = "dark";
  app->description = "all sales";
  // A domain made only of digits is taken as a folder id.
  app->domain = std::to_string(w.folder);
  app->selected = true;
  app->expanded = 0;
  app->ordering = 4;
  ASSERT_TRUE(writer.create(app));
  CDashboardMenuNode* menu = writer.add(app, "Menu", "");
  // makeDashboardPageName fills the menu's url in place with a fresh page name.
  makeDashboardPageName(menu->url);
  menu->parentId = app->objectId;
  ASSERT_TRUE(writer.create(menu));
  CDashboardMenuNode* link = writer.add(menu, "Link", "http://x.example/");
  link->linkType = "link";
  link->parentId = menu->objectId;
  link->defaultPage = "d";
  ASSERT_TRUE(writer.create(link));

  auto a = w.repo->find(app->objectId);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->title, "Ventes");
  EXPECT_EQ(Text(*a, "SI_ALIASNAME"), "$MSG_SALES$");
  EXPECT_EQ(a->cuid, appUrl.str());
  EXPECT_EQ(app->cuid, appUrl);
  EXPECT_EQ(a->parentId, w.folder);  // a numeric DOMAIN names the folder
  EXPECT_EQ(Text(*a, "SI_DASHBOARD_STYLE"), "dark");
  // The app's URL became its CUID and its default page is empty, so neither SI_DASHBOARD_URL nor
  // SI_DASHBOARD_DEFAULTPAGE is written.
  EXPECT_EQ(Text(*a, "SI_DASHBOARD_DEFAULTPAGE"), "<none>");
  EXPECT_EQ(Text(*a, "SI_DASHBOARD_URL"), "<none>");
  EXPECT_EQ(a->integer("SI_DASHBOARD_EXPANDED", -1), 0);
  EXPECT_EQ(a->integer("SI_DASHBOARD_ORDERING", -1), 4);
  EXPECT_EQ(a->integer("SI_TYPE", -1), 1);
  ASSERT_NE(Prop(*a, "SI_DASHBOARD_SELECTED"), nullptr);
  EXPECT_EQ(Prop(*a, "SI_DASHBOARD_SELECTED")->kind(), sdk::Value::Kind::Bool);
  const sdk::Value* path = Prop(*a, "SI_PATH");
  ASSERT_TRUE(path && path->isBag());
  // The path counts only dashboard objects above the node. The app sits directly in the folder, so
  // its count is 0.
  EXPECT_EQ(path->bag()->find("SI_NUM_FOLDERS")->value.asInt(), 0);

  auto l = w.repo->find(link->objectId);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->parentId, menu->objectId);
  EXPECT_EQ(Text(*l, "SI_DASHBOARD_URL"), "http://x.example/");
  EXPECT_EQ(Text(*l, "SI_DASHBOARD_LINKTYPE"), "link");
  EXPECT_EQ(Text(*l, "SI_DASHBOARD_DEFAULTPAGE"), "d");
  // Without a placeholder name, no alias is stored.
  EXPECT_EQ(Text(*l, "SI_ALIASNAME"), "<none>");
  // Ancestors are numbered nearest first: 1 is Menu, 2 is the app. The app appears under its
  // resolved title, not the placeholder.
  const sdk::PropertyBag& p = *Prop(*l, "SI_PATH")->bag();
  EXPECT_EQ(p.find("SI_NUM_FOLDERS")->value.asInt(), 2);
  EXPECT_EQ(p.find("SI_FOLDER_NAME1")->value.asText(), "Menu");
  EXPECT_EQ(p.find("SI_FOLDER_ID1")->value.asInt(), menu->objectId);
  EXPECT_EQ(p.find("SI_FOLDER_NAME2")->value.asText(), "Ventes");
  EXPECT_EQ(p.find("SI_FOLDER_ID2")->value.asInt(), app->objectId);
  EXPECT_EQ(p.find("SI_FOLDER_OBTYPE1")->value.asInt(), 1);
  EXPECT_EQ(p.find("SI_FOLDER_OBTYPE2")->value.asInt(), 1);
  // Every creation is cached under the object's own CUID and marks its parent.
  EXPECT_NE(w.manager->findCachedPage(l->cuid), nullptr);
  // Creating the link marks its parent menu as having changed children.
  EXPECT_TRUE(menu->childrenChanged);
}

TEST(CreateNodeObject, CopiedContentAndTheRegistryEntryIsConsumed) {
  DashboardWorld w;
  w.base.builder.setProperty(w.emea, "SI_DATA", sdk::Value(std::string("<LAYOUT>copy me</LAYOUT>")));
  // The reload makes the cache see the new SI_DATA before the copy is registered.
  w.reload();
  zq_utf8string copyName;
  ASSERT_TRUE(w.manager->registerPageCopy(w.cuid(w.emea) + ".xml", copyName, nullptr));
  Writer writer(w);
  // Using the registered copy name as the url makes creation take its content from the copy's
  // source.
  CDashboardMenuNode* page = writer.add(&writer.root, "Copy", copyName.str());
  page->parentId = w.regions;
  ASSERT_TRUE(writer.create(page));
  EXPECT_EQ(Text(*w.repo->find(page->objectId), "SI_DATA"), "<LAYOUT>copy me</LAYOUT>");
  // Creation consumes the registry entry, so no pending copies remain.
  EXPECT_EQ(w.manager->pendingCopyCount(), 0u);
}

TEST(MessageNames, Table) {
  CCorporateDashboardHelperMgr manager;
  manager.setResources({{"MSG_X", "Resolved"}});
  struct Case {
    const char* name;
    bool resolved;
  };
  const Case cases[] = {
      {"$MSG_X$", true},     {"before $MSG_X$ after", true}, {"$MSG_X", false},
      {"$MSG_Y$", false},    {"MSG_X", false},               {"$MSG_$", false},
  };
  for (const Case& c : cases) {
    zq_utf8string text("unchanged");
    EXPECT_EQ(resolveMessageName(&manager, c.name, text), c.resolved) << c.name;
    EXPECT_EQ(text, c.resolved ? "Resolved" : "unchanged") << c.name;
  }
  zq_utf8string text;
  // With no manager to resolve against, the result is false.
  EXPECT_FALSE(resolveMessageName(nullptr, "$MSG_X$", text));
}

// The folder names found are kept for the whole process: the case starts
// with none kept, in a process of its own.
TEST(DashboardFolder, NumberNameFirstAndReloadOnMiss) {
  // Outside its own process the test returns early and passes without checking anything.
  if (!tessaran_test::InAProcessOfItsOwn()) return;
  DashboardWorld w;
  Writer writer(w);
  CDashboardMenuNode node;
  int32_t folder = 0;
  node.domain = "17";
  ASSERT_TRUE(writer.worker.getDashboardFolderId(&node, &folder));
  EXPECT_EQ(folder, 17);
  auto folderQueries = [&] {
    int n = 0;
    for (const std::string& q : w.repo->activity().queryTexts()) n += Has(q, "LumoraEnterprise.Folder");
    return n;
  };
  // A numeric domain is answered without any folder query.
  EXPECT_EQ(folderQueries(), 0);
  node.domain = "Dashboards";
  ASSERT_TRUE(writer.worker.getDashboardFolderId(&node, &folder));
  EXPECT_EQ(folder, w.folder);
  // An empty domain takes the first folder by name order.
  node.domain = "";
  ASSERT_TRUE(writer.worker.getDashboardFolderId(&node, &folder));
  EXPECT_EQ(folder, w.otherFolder);  // "Archive" sorts first
  const int before = folderQueries();
  // The folder is added after the names were already kept. Looking it up misses, triggers exactly
  // one more folder query, and then finds it.
  const int32_t added = w.base.builder.folder("Brand New");
  node.domain = "Brand New";
  ASSERT_TRUE(writer.worker.getDashboardFolderId(&node, &folder));
  EXPECT_EQ(folder, added);
  EXPECT_EQ(folderQueries(), before + 1);
  node.domain = "Nowhere";
  // A name still unknown after that reload gives false.
  EXPECT_FALSE(writer.worker.getDashboardFolderId(&node, &folder));
}

TEST(UpdateNodeProperties, RemovesClearedTextsAndWritesEmptyStyle) {
  DashboardWorld w;
  w.base.builder.setProperty(w.emea, "SI_DASHBOARD_DEFAULTPAGE", sdk::Value(std::string("old")));
  w.base.builder.setProperty(w.emea, "SI_DASHBOARD_STYLE", sdk::Value(std::string("dark")));
  Writer writer(w);
  CDashboardMenuNode node;
  node.objectId = w.emea;
  node.url = "not the cuid";
  node.helpId = "h";
  node.selected = true;
  node.expanded = 0;
  ASSERT_TRUE(writer.worker.updateNodeProperties(&node));
  auto r = w.repo->find(w.emea);
  // The node's default page is empty, so the stored value is removed. The style is written as ""
  // rather than removed.
  EXPECT_EQ(Text(*r, "SI_DASHBOARD_DEFAULTPAGE"), "<none>");
  EXPECT_EQ(Text(*r, "SI_DASHBOARD_HELPID"), "h");
  EXPECT_EQ(Text(*r, "SI_DASHBOARD_STYLE"), "");
  EXPECT_EQ(r->integer("SI_DASHBOARD_EXPANDED", -1), 0);
  EXPECT_EQ(node.cuid, w.cuid(w.emea));  // the object's CUID, not its URL
}

TEST(SavePageLayout, CachedPagesOnly) {
  DashboardWorld w;
  Writer writer(w);
  zq_utf8string fresh;
  makeDashboardPageName(fresh);
  w.repo->activity().clear();
  EXPECT_FALSE(writer.worker.savePageLayout(fresh + ".xml", "<LAYOUT/>"));
  EXPECT_FALSE(writer.worker.savePageLayout("abc", "<LAYOUT/>"));
  // Both failed saves stop before any query or commit: one uses an uncached GUID, the other a
  // malformed key.
  EXPECT_TRUE(w.repo->activity().queryTexts().empty());
  EXPECT_EQ(w.commits(), 0);
  w.base.builder.setProperty(w.emea, "SI_DASHBOARD_URL", sdk::Value(std::string("x")));
  ASSERT_TRUE(writer.worker.savePageLayout(w.cuid(w.emea) + ".xml", "<LAYOUT>new</LAYOUT>"));
  EXPECT_EQ(Text(*w.repo->find(w.emea), "SI_DATA"), "<LAYOUT>new</LAYOUT>");
  // Saving a layout removes any SI_DASHBOARD_URL the object held.
  EXPECT_EQ(Text(*w.repo->find(w.emea), "SI_DASHBOARD_URL"), "<none>");
  zq_utf8string content;
  ASSERT_TRUE(w.manager->getDashboardPageContent(nullptr, w.cuid(w.emea) + ".xml", content));
  // The cache serves the new layout right after the save.
  EXPECT_EQ(content, "<LAYOUT>new</LAYOUT>");
}

TEST(DashboardLock, LockUnlockAndUnlockWithoutLock) {
  DashboardWorld w;
  CCorporateDashboardHelper worker;
  worker.attachSession(w.manager.get(), w.bob.get());
  CComPtr<ISInfoObjects> objects;
  CComPtr<ISInfoObject> object;
  zq_utf8string err("kept");
  // Nothing locked: unlocking does nothing and does not fail hard.
  EXPECT_FALSE(worker.unlockDashboard(objects, object, err));
  EXPECT_FALSE(worker.lockDashboard(objects, object, "no-such", err));
  EXPECT_FALSE(worker.unlockDashboard(objects, object, err));
  ASSERT_TRUE(worker.lockDashboard(objects, object, w.cuid(w.sales).c_str(), err));
  EXPECT_TRUE(w.anyLocked());
  EXPECT_TRUE(worker.unlockDashboard(objects, object, err));
  // A successful unlock clears the objects holder.
  EXPECT_EQ(objects, nullptr);
  EXPECT_FALSE(w.anyLocked());
  // None of these outcomes writes to err.
  EXPECT_EQ(err, "kept");
  bool doubled = false;
  worker.lockDashboard(objects, object, "it's", err);
  // The query text doubles the quote in the name. The lock result itself is not checked.
  for (const std::string& q : w.repo->activity().queryTexts()) doubled |= Has(q, "SI_CUID = 'it''s' WITH LOCK");
  EXPECT_TRUE(doubled);
}

TEST(DashboardExists, ThreeAnswers) {
  DashboardWorld w;
  CCorporateDashboardHelper worker;
  worker.attachSession(w.manager.get(), w.bob.get());
  zq_utf8string err("kept");
  EXPECT_TRUE(worker.isDashboardExist("Sales", "", err));
  // Passing the dashboard's own CUID leaves it out of the check, so its name counts as free.
  EXPECT_FALSE(worker.isDashboardExist("Sales", w.cuid(w.sales).c_str(), err));
  EXPECT_FALSE(worker.isDashboardExist("Regions", "", err));  // not a dashboard
  EXPECT_FALSE(worker.isDashboardExist("O'Brien", "", err));
  EXPECT_EQ(err, "kept");
  // A name with non-ASCII letters is found as it is stored.
  w.page("Umsätze", w.folder, 3);
  EXPECT_TRUE(worker.isDashboardExist("Umsätze", "", err));
  // A test that cannot be made answers "taken".
  session_testing::FailOn(w.repo, "ISInfoStore::Query", "SI_NAME", 0, 1);
  // When the query fails, the name is treated as taken and err is left alone.
  EXPECT_TRUE(worker.isDashboardExist("Nobody", "", err));
  EXPECT_EQ(err, "kept");
  CCorporateDashboardHelper unbound;
  EXPECT_TRUE(unbound.isDashboardExist("Sales", "", err));
  // An unbound worker has no info store. It answers "taken" and sets err.
  EXPECT_EQ(err, "Error: InfoStore empty in isDashboardExist()");
}

TEST(DashboardObjects, OneDashboardAndItsMenus) {
  DashboardWorld w;
  CCorporateDashboardHelper worker;
  worker.attachSession(w.manager.get(), w.bob.get());
  DashboardPageMap objects;
  zq_utf8string err("kept");
  ASSERT_TRUE(worker.getAllDashboardObjects(objects, w.cuid(w.sales).c_str(), err));
  // The sales dashboard and its menus come to six objects in this world.
  EXPECT_EQ(objects.size(), 6u);
  EXPECT_FALSE(worker.getAllDashboardObjects(objects, "none", err));
  session_testing::FailOn(w.repo, "ISInfoStore::Query", "SI_PARENT_CUID IN", 0, 1);
  // If the query for children fails, the whole call fails without writing err.
  EXPECT_FALSE(worker.getAllDashboardObjects(objects, w.cuid(w.sales).c_str(), err));
  EXPECT_EQ(err, "kept");
}

}  // namespace
