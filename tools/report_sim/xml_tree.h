// A small element tree read with expat: how the server reads its document
// files and every XML request. Requests are small and each is read whole, so a
// tree keeps the readers short; the one large input, a store file of literal
// rows, is read once at start-up.
#ifndef REPORT_SIM_XML_TREE_H
#define REPORT_SIM_XML_TREE_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace report_sim {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order, unescaped
  std::vector<XmlElement> children;
  std::string text;  // the character data directly inside, unescaped, pieces joined

  // The attribute's value, or null when the element has none.
  const std::string* attribute(std::string_view attribute_name) const;
  // The attribute's value, or `fallback` when the element has none.
  std::string attribute_or(std::string_view attribute_name, std::string_view fallback = "") const;
  // The first child of that name, or null.
  const XmlElement* child(std::string_view child_name) const;
  // Every element below this one, depth first in document order, this one excluded.
  void for_each_descendant(const std::function<void(const XmlElement&)>& visit) const;
};

struct XmlParseResult {
  bool ok = false;
  XmlElement root;
  std::string error;  // expat's reason and place, when not ok
};

// Deeper nesting than this is refused, so that hostile input cannot exhaust
// the stack of the tree's own destruction; no request comes near it.
constexpr std::size_t kMaxXmlDepth = 256;

// Reads one complete XML text. Document type declarations are refused (no
// request or store file needs one, and entity expansion has no place here).
XmlParseResult parse_xml(std::string_view text);

}  // namespace report_sim

#endif  // REPORT_SIM_XML_TREE_H
