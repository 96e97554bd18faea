// The MENUBAR format: the writer (constructXMLMenu) and the reader
// (CXMLMenuParser, GetMenuTree).
#include <cstdlib>
#include <string>

#include "dashboards/dashboard_support.h"
#include "lqtools/text.h"
#include "lqtools/xml_text.h"
#include "tessaran/dashboard_menu.h"

namespace {

constexpr char kEol[] = "\r\n";

enum class Level { Application, Menu, SubMenu };

void Attribute(std::string& out, const char* name, const zq_utf8string& value, const char* lead = " ") {
  out += lead;
  out += name;
  out += "=\"";
  // Most values hold nothing to escape: copy those as they are.
  if (value.str().find_first_of("&<>\"'") == std::string::npos) {
    out += value.str();
  } else {
    out += escapeXML(value).str();
  }
  out += '"';
}

void LocLines(std::string& out, const CDashboardMenuNode& node) {
#ifndef TESSARAN_LINE32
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

void StartLine(std::string& out, const char* element, const CDashboardMenuNode& node, Level level) {
  const char* editable = node.editable ? "1" : "0";
  out += '<';
  out += element;
  Attribute(out, "NAME", node.name);
  Attribute(out, "LINKTYPE", node.linkType, "  ");
  Attribute(out, "URL", node.url);
  if (level == Level::Application) Attribute(out, "EDITABLE", editable);
  if (!node.style.empty()) Attribute(out, "STYLE", node.style);
  if (level != Level::SubMenu && !node.defaultPage.empty()) Attribute(out, "DEFAULTPAGE", node.defaultPage);
  if (!node.helpId.empty()) Attribute(out, "HELPID", node.helpId);
  Attribute(out, "EXPANDED", std::to_string(node.expanded));
  Attribute(out, "SELECTED", node.selected ? "true" : "false");
  Attribute(out, "OBJID", std::to_string(node.objectId));
  if (level != Level::Application) Attribute(out, "EDITABLE", editable);
#ifdef TESSARAN_LINE32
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

bool CCorporateDashboardHelper::constructXMLMenu(zq_utf8string& out) {
  std::string text;
  text.reserve(10000);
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
  PXLogInformation(dashboards::kLog, "CCorporateDashboardHelper::Constructxml", "xml: %s", out.c_str());
  return true;
}

// ---- Reader -------------------------------------------------------------------

namespace {

// Copies the attribute into `field` when the element has it.
void TakeText(const char** attributes, const char* name, zq_utf8string& field) {
  if (const unsigned char* value = XMLBasis::FindAttribute(name, attributes)) field = zq_utf8string(value);
}

void TakeCommon(const char** attributes, CDashboardMenuNode& node) {
  TakeText(attributes, "URL", node.url);
  TakeText(attributes, "LINKTYPE", node.linkType);
  TakeText(attributes, "NAME", node.name);
  TakeText(attributes, "STYLE", node.style);
  TakeText(attributes, "HELPID", node.helpId);
  if (const unsigned char* v = XMLBasis::FindAttribute("ORDERING", attributes)) {
    node.ordering = static_cast<int32_t>(std::atol(reinterpret_cast<const char*>(v)));
  }
  if (const unsigned char* v = XMLBasis::FindAttribute("SELECTED", attributes)) {
    node.selected = px_stricmp(zq_utf8string(v), "true") == 0;
  }
  if (const unsigned char* v = XMLBasis::FindAttribute("EXPANDED", attributes)) {
    node.expanded = static_cast<int32_t>(std::atol(reinterpret_cast<const char*>(v)));
  }
}

CDashboardMenuNode* LastChild(CDashboardMenuNode* node) {
  if (node == nullptr || node->children.empty()) return nullptr;
  return node->children.back().get();
}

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
  node->mergeMark += 1;
  parentNode->addChild(std::move(node));
}

void CCorporateDashboardHelper::CXMLMenuParser::endElement(const char*) {}

void CCorporateDashboardHelper::CXMLMenuParser::characterData(const char* text, int len) {
  textBuffer += unescapeXML(zq_utf8string(text, static_cast<std::size_t>(len)));
}

bool CCorporateDashboardHelper::CXMLMenuParser::GetMenuTree(const zq_utf8string& xml, CDashboardMenuNode& out) {
  parsedRoot.reset();
  textBuffer.clear();
  const bool parsed = parseString(xml);
  textBuffer.clear();
  out.copyFrom(parsedRoot);
  Renumber(out);
  parsedRoot.reset();
  return parsed;
}
