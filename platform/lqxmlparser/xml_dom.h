// A small read-only DOM: a document parsed from UTF-8 text into elements and
// text nodes, with the queries the library makes of it.
#ifndef LQXMLPARSER_XML_DOM_H
#define LQXMLPARSER_XML_DOM_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "talvoc/zq_utf8string.h"

namespace zq_xml {

class XMLElement;
class XMLNode;

// Nodes found by a query, in document order. The pointers belong to the
// document and stay valid until it is parsed again, released or destroyed.
using XMLNodeList = std::vector<XMLNode*>;

class XMLNode {
 public:
  enum class NodeType { Element, Text };

  virtual ~XMLNode() = default;
  XMLNode(const XMLNode&) = delete;
  XMLNode& operator=(const XMLNode&) = delete;

  NodeType nodeType() const noexcept { return type_; }
  // This node as an element, or null when it is not one.
  XMLElement* toElement() noexcept;
  const XMLElement* toElement() const noexcept;
  // The element that holds this node; null for the document element.
  XMLElement* parentElement() const noexcept { return parent_; }
  // The text of this node and of every node below it, in document order.
  zq_utf8string textContent() const;

 protected:
  XMLNode(NodeType type, XMLElement* parent) : type_(type), parent_(parent) {}

 private:
  NodeType type_;
  XMLElement* parent_;
};

// A run of character data (CDATA sections included; entities already
// replaced).
class XMLText final : public XMLNode {
 public:
  const zq_utf8string& data() const noexcept { return data_; }

 private:
  friend class XMLDocument;  // only the document's reader builds nodes
  XMLText(XMLElement* parent, zq_utf8string data) : XMLNode(NodeType::Text, parent), data_(std::move(data)) {}

  zq_utf8string data_;
};

class XMLElement final : public XMLNode {
 public:
  const zq_utf8string& tagName() const noexcept { return tagName_; }

  // Copies the value of the attribute `name` into `value` and returns true;
  // returns false and leaves `value` as it was when there is no such
  // attribute.
  bool getAttribute(const zq_utf8string& name, zq_utf8string& value) const;

  std::size_t childCount() const noexcept { return children_.size(); }
  // The child at `index` (elements and text in document order), or null.
  XMLNode* child(std::size_t index) const noexcept;

  // Every element named `tagName` below this one (not this one itself), at
  // any depth, in document order.
  XMLNodeList getElementsByTagName(const zq_utf8string& tagName) const;

 private:
  friend class XMLDocument;  // only the document's reader builds nodes
  XMLElement(XMLElement* parent, zq_utf8string tagName)
      : XMLNode(NodeType::Element, parent), tagName_(std::move(tagName)) {}

  zq_utf8string tagName_;
  std::vector<std::pair<zq_utf8string, zq_utf8string>> attributes_;  // document order
  std::vector<XMLNode*> children_;                                   // owned by the document
};

// A parsed document. Movable (node pointers survive a move), not copyable.
class XMLDocument {
 public:
  XMLDocument();
  ~XMLDocument();
  XMLDocument(XMLDocument&&) noexcept;
  XMLDocument& operator=(XMLDocument&&) noexcept;
  XMLDocument(const XMLDocument&) = delete;
  XMLDocument& operator=(const XMLDocument&) = delete;

  // Replaces the content with the parse of `text` (UTF-8 unless the text
  // declares otherwise). On failure the document is left empty, still fit for
  // every query, and errorText() says why. Comments and processing
  // instructions are not kept.
  bool parse(const zq_utf8string& text);
  bool parse(const char* text, std::size_t length);

  // The root element, or null for an empty document.
  XMLElement* documentElement() const noexcept { return root_; }
  // Every element named `tagName` in the document, the root included, in
  // document order.
  XMLNodeList getElementsByTagName(const zq_utf8string& tagName) const;

  const zq_utf8string& errorText() const noexcept { return errorText_; }
  uint64_t errorLine() const noexcept { return errorLine_; }
  uint64_t errorColumn() const noexcept { return errorColumn_; }

  // Frees every node now; the document is empty afterwards and may be parsed
  // again. The destructor does the same.
  void release() noexcept;

 private:
  class Reader;

  // Every node of the tree, owned flat so that freeing a deep tree needs no
  // recursion.
  std::vector<std::unique_ptr<XMLNode>> nodes_;
  XMLElement* root_ = nullptr;
  zq_utf8string errorText_;
  uint64_t errorLine_ = 0;
  uint64_t errorColumn_ = 0;
};

}  // namespace zq_xml

#endif  // LQXMLPARSER_XML_DOM_H
