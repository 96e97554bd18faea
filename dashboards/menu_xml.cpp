// The MENUBAR format: the writer (constructXMLMenu) and the reader
// (CXMLMenuParser, GetMenuTree).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dashboards/dashboard_support.h"
#include "lqtools/text.h"
#include "lqtools/xml_text.h"
#include "dashboards/dashboard_menu.h"

namespace {

// Every element line ends with CR LF.
constexpr char kEol[] = "\r\n";

// Chooses which attributes a line carries and where EDITABLE goes.
enum class Level { Application, Menu, SubMenu };

// Appends ` NAME="value"` with the value escaped as the tool library's
// escapeXML does (& < > " ' as entities), without a text of its own per value.
void Attribute(std::string& out, const char* name, std::string_view value, const char* lead = " ") {
  // lead separates the attribute from what comes before; LINKTYPE and the localized NAME use two
  // spaces. Example: name NAME with value a&b appends NAME="a&amp;b".
  out += lead;
  out += name;
  out += "=\"";
  for (const char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c; break;
    }
  }
  out += '"';
}

void Attribute(std::string& out, const char* name, const zq_utf8string& value, const char* lead = " ") {
  Attribute(out, name, std::string_view(value.data(), value.size()), lead);
}

void Number(std::string& out, const char* name, int32_t value) {
  // Sixteen bytes hold any int32 in decimal with its sign and terminator, for example -2147483648.
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  Attribute(out, name, std::string_view(digits, static_cast<std::size_t>(n)));
}

void LocLines(std::string& out, const CDashboardMenuNode& node) {
#ifndef TESSARAN_LINE32
  // One LOC line per name, in the key order of the map.
  for (const auto& [key, text] : node.localizedNames) {
    out += "<LOC";
    // The key is escaped too: a quote or ampersand in it must not break the
    // element.
    Attribute(out, "PVL", key);
    Attribute(out, "NAME", text, "  ");
    out += "/>";
    out += kEol;
  }
#else
  (void)out;
  (void)node;
#endif
}

// EDITABLE comes right after URL for applications and last for menus and submenus; submenus never
// get DEFAULTPAGE. ORDERING, DOMAIN, CATEGORIES and DESCRIPTION are never written, so the reader
// takes ordering from position.
void StartLine(std::string& out, const char* element, const CDashboardMenuNode& node, Level level) {
  const std::string_view editable = node.editable ? "1" : "0";
  out += '<';
  out += element;
  Attribute(out, "NAME", node.name);
  Attribute(out, "LINKTYPE", node.linkType, "  ");
  Attribute(out, "URL", node.url);
  if (level == Level::Application) Attribute(out, "EDITABLE", editable);
  if (!node.style.empty()) Attribute(out, "STYLE", node.style);
  if (level != Level::SubMenu && !node.defaultPage.empty()) Attribute(out, "DEFAULTPAGE", node.defaultPage);
  if (!node.helpId.empty()) Attribute(out, "HELPID", node.helpId);
  Number(out, "EXPANDED", node.expanded);
  Attribute(out, "SELECTED", std::string_view(node.selected ? "true" : "false"));
  Number(out, "OBJID", node.objectId);
  if (level != Level::Application) Attribute(out, "EDITABLE", editable);
#ifdef TESSARAN_LINE32
  // Submenus close themselves here, matching constructXMLMenu, which in this build writes no LOC
  // or end line for them.
  if (level == Level::SubMenu) {
    out += "/>";
    out += kEol;
    return;
  }
#endif
  out += '>';
  out += kEol;
}

void EndLine(std::string& out, const char* element) {
  out += "</";
  out += element;
  out += '>';
  out += kEol;
}

}  // namespace

// Writes the three levels of root as APPLICATION, MENU and SUBMENU lines inside MENUBAR; null
// slots are skipped at every level.
bool CCorporateDashboardHelper::constructXMLMenu(zq_utf8string& out) {
  // Room for a typical line per entry, so that large menus are not copied
  // again and again as the text grows.
  std::size_t entries = 0;
  for (const auto& application : root->children) {
    if (!application) continue;
    ++entries;
    for (const auto& menu : application->children) {
      if (menu) entries += 1 + menu->childCount();
    }
  }
  std::string text;
  // Example: two applications with three menus of four submenus each give 2 + 6 × 5 = 32 entries,
  // 6144 bytes, so the floor of 10000 is reserved.
  text.reserve(std::max<std::size_t>(10000, entries * 192));
  text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MENUBAR >";
  text += kEol;
  for (const auto& application : root->children) {
    if (!application) continue;
    StartLine(text, "APPLICATION", *application, Level::Application);
    LocLines(text, *application);
    for (const auto& menu : application->children) {
      if (!menu) continue;
      StartLine(text, "MENU", *menu, Level::Menu);
      LocLines(text, *menu);
      for (const auto& subMenu : menu->children) {
        if (!subMenu) continue;
        StartLine(text, "SUBMENU", *subMenu, Level::SubMenu);
#ifndef TESSARAN_LINE32
        LocLines(text, *subMenu);
        EndLine(text, "SUBMENU");
#endif
      }
      EndLine(text, "MENU");
    }
    EndLine(text, "APPLICATION");
  }
  text += "</MENUBAR>";
  text += kEol;
  out = zq_utf8string(std::move(text));
  // The whole menu text goes to the information log on each build.
  PXLogInformation(dashboards::kLog, "CCorporateDashboardHelper::Constructxml", "xml: %s", out.c_str());
  return true;
}

// ---- Reader -------------------------------------------------------------------

namespace {

// Copies the attribute into `field` when the element has it.
void TakeText(const char** attributes, const char* name, zq_utf8string& field) {
  // An absent attribute leaves the field as it was.
  if (const unsigned char* value = XMLBasis::FindAttribute(name, attributes)) field = zq_utf8string(value);
}

void TakeCommon(const char** attributes, CDashboardMenuNode& node) {
  TakeText(attributes, "URL", node.url);
  TakeText(attributes, "LINKTYPE", node.linkType);
  TakeText(attributes, "NAME", node.name);
  TakeText(attributes, "STYLE", node.style);
  TakeText(attributes, "HELPID", node.helpId);
  // atol gives 0 for text that is not a number.
  if (const unsigned char* v = XMLBasis::FindAttribute("ORDERING", attributes)) {
    node.ordering = static_cast<int32_t>(std::atol(reinterpret_cast<const char*>(v)));
  }
  if (const unsigned char* v = XMLBasis::FindAttribute("SELECTED", attributes)) {
    // SELECTED is true only for the text true, in any case.
    node.selected = px_stricmp(zq_utf8string(v), "true") == 0;
  }
  if (const unsigned char* v = XMLBasis::FindAttribute("EXPANDED", attributes)) {
    node.expanded = static_cast<int32_t>(std::atol(reinterpret_cast<const char*>(v)));
  }
}

// Returns null for a null or childless node, so LastChild(LastChild(...)) can be chained without
// checks.
CDashboardMenuNode* LastChild(CDashboardMenuNode* node) {
  if (node == nullptr || node->children.empty()) return nullptr;
  return node->children.back().get();
}

// Numbers each level 1, 2, 3... in list order, skipping null slots, at every depth. Any ORDERING
// read from the text is overwritten.
void Renumber(CDashboardMenuNode& node) {
  int32_t position = 0;
  for (auto& child : node.children) {
    if (!child) continue;
    child->ordering = ++position;
    Renumber(*child);
  }
}

}  // namespace

void CCorporateDashboardHelper::CXMLMenuParser::createParser() { XMLBasis::createParser(); }

// Each MENU hangs on the last application so far and each SUBMENU on that application's last menu,
// going by document order alone; endElement does nothing. MENUBAR, LOC and any other element are
// skipped, so localized names are not read back.
void CCorporateDashboardHelper::CXMLMenuParser::startElement(const char* name, const char** attributes) {
  const zq_utf8string element(name);
  if (element != "APPLICATION" && element != "MENU" && element != "SUBMENU") return;
  CDashboardMenuNode* parentNode = &parsedRoot;
  if (element == "MENU") parentNode = LastChild(&parsedRoot);
  if (element == "SUBMENU") parentNode = LastChild(LastChild(&parsedRoot));
  if (parentNode == nullptr) {
    // An entry with nothing to hang it on: the text is not a menu this
    // library wrote, and a save must not go on with part of it.
    stopParser(zq_utf8string("<") + element + "> has no enclosing entry");
    return;
  }
  auto node = std::make_unique<CDashboardMenuNode>();
  TakeCommon(attributes, *node);
  if (element != "SUBMENU") TakeText(attributes, "DEFAULTPAGE", node->defaultPage);
  if (element == "APPLICATION") {
    TakeText(attributes, "DOMAIN", node->domain);
    TakeText(attributes, "CATEGORIES", node->categories);
    TakeText(attributes, "DESCRIPTION", node->description);
  }
  // Raises the new node's mergeMark by one from its default.
  node->mergeMark += 1;
  parentNode->addChild(std::move(node));
}

void CCorporateDashboardHelper::CXMLMenuParser::endElement(const char*) {}

void CCorporateDashboardHelper::CXMLMenuParser::characterData(const char* text, int len) {
  // Text between tags is gathered but never stored in a node; GetMenuTree clears it before and
  // after each parse.
  textBuffer += XMLUnescaped(zq_utf8string(text, static_cast<std::size_t>(len)));
}

// The parsed tree is moved into out even when the parse failed or was stopped, so out may hold
// part of a menu; only the return value tells a complete one.
bool CCorporateDashboardHelper::CXMLMenuParser::GetMenuTree(const zq_utf8string& xml, CDashboardMenuNode& out) {
  parsedRoot.reset();
  textBuffer.clear();
  const bool parsed = parseString(xml);
  textBuffer.clear();
  out.copyFrom(parsedRoot);
  // Orderings are rebuilt from position because the writer stores none.
  Renumber(out);
  parsedRoot.reset();
  return parsed;
}
