/*
 * Builds and queries a read-only DOM. parse runs a private Reader, an XMLBasis subclass whose
 * handlers create each node, keep it in one flat owning vector and link it under the element on
 * top of an open-element stack. Only a parse that succeeds moves that vector and the root into the
 * document, so a failure leaves the document empty and holding the reader's error. Queries walk
 * the tree with an explicit stack instead of recursion. The move operations hand the node vector
 * across and empty the source, so the nodes themselves stay where they are.
 */
#include "lqxmlparser/xml_dom.h"

#include "lqxmlparser/xml_basis.h"

namespace zq_xml {
namespace {

// Visits `from` (when includeSelf) and every node below it in document order.
// Iterative: a hostile document may nest far deeper than the stack allows.
template <typename Visit>
void walkInDocumentOrder(const XMLNode* from, bool includeSelf, Visit visit) {
  std::vector<const XMLNode*> pending;
  auto pushChildren = [&pending](const XMLNode* node) {
    const XMLElement* element = node->toElement();
    if (element == nullptr) return;
    // Children are pushed last to first so the first child is popped first: for children A, B, C
    // the stack holds C, B, A and A comes next, which gives document order.
    for (std::size_t i = element->childCount(); i > 0; --i) pending.push_back(element->child(i - 1));
  };
  if (includeSelf) {
    pending.push_back(from);
  } else {
    pushChildren(from);
  }
  while (!pending.empty()) {
    const XMLNode* node = pending.back();
    pending.pop_back();
    // Visiting before pushing the children makes this a preorder walk: each parent comes before
    // everything below it.
    visit(node);
    pushChildren(node);
  }
}

// Tag names are compared for exact equality; `from` itself is tested only when includeSelf is set.
XMLNodeList elementsNamed(const XMLNode* from, bool includeSelf, const zq_utf8string& tagName) {
  XMLNodeList found;
  walkInDocumentOrder(from, includeSelf, [&](const XMLNode* node) {
    const XMLElement* element = node->toElement();
    // The list hands out mutable nodes of a document the caller owns.
    if (element != nullptr && element->tagName() == tagName)
      found.push_back(const_cast<XMLElement*>(element));
  });
  return found;
}

}  // namespace

XMLElement* XMLNode::toElement() noexcept {
  return type_ == NodeType::Element ? static_cast<XMLElement*>(this) : nullptr;
}

const XMLElement* XMLNode::toElement() const noexcept {
  return type_ == NodeType::Element ? static_cast<const XMLElement*>(this) : nullptr;
}

zq_utf8string XMLNode::textContent() const {
  zq_utf8string text;
  walkInDocumentOrder(this, true, [&text](const XMLNode* node) {
    // Only text nodes add anything, so <a>x<b>y</b></a> yields "xy".
    if (node->nodeType() == NodeType::Text) text.append(static_cast<const XMLText*>(node)->data());
  });
  return text;
}

bool XMLElement::getAttribute(const zq_utf8string& name, zq_utf8string& value) const {
  // Linear scan in document order; the first attribute with a matching name is the one returned.
  for (const auto& attribute : attributes_) {
    if (attribute.first == name) {
      value = attribute.second;
      return true;
    }
  }
  return false;
}

XMLNode* XMLElement::child(std::size_t index) const noexcept {
  return index < children_.size() ? children_[index] : nullptr;
}

XMLNodeList XMLElement::getElementsByTagName(const zq_utf8string& tagName) const {
  return elementsNamed(this, false, tagName);
}

// Builds the tree from the SAX events of the platform's own base class.
class XMLDocument::Reader final : public XMLBasis {
 public:
  std::vector<std::unique_ptr<XMLNode>> nodes;
  XMLElement* root = nullptr;

 protected:
  void startElement(const char* name, const char** attributes) override {
    // The top of the open-element stack is the parent; an empty stack means this element is the
    // document element.
    XMLElement* parent = open_.empty() ? nullptr : open_.back();
    std::unique_ptr<XMLElement> element(new XMLElement(parent, zq_utf8string(name)));
    // A null attribute array is treated as an empty one.
    for (const char** entry = attributes; entry != nullptr && entry[0] != nullptr; entry += 2) {
      element->attributes_.emplace_back(zq_utf8string(entry[0]), zq_utf8string(entry[1]));
    }
    // The node is owned by `nodes` before any link to it exists; children_, open_ and root hold
    // only raw pointers into it.
    XMLElement* added = adopt(std::move(element));
    if (parent != nullptr) {
      parent->children_.push_back(added);
    } else {
      root = added;
    }
    open_.push_back(added);
  }

  // expat pairs every end tag with its start tag, so the stack holds this element here and popping
  // makes its parent the target again.
  void endElement(const char*) override { open_.pop_back(); }

  void characterData(const char* text, int len) override {
    // expat reports character data only inside the document element.
    if (open_.empty() || len <= 0) return;
    XMLElement* parent = open_.back();
    // expat splits one run of text at line ends and references; the DOM keeps
    // it as one node.
    if (!parent->children_.empty() && parent->children_.back()->nodeType() == XMLNode::NodeType::Text) {
      static_cast<XMLText*>(parent->children_.back())->data_.append(text, static_cast<std::size_t>(len));
      return;
    }
    std::unique_ptr<XMLText> node(new XMLText(parent, zq_utf8string(text, static_cast<std::size_t>(len))));
    parent->children_.push_back(adopt(std::move(node)));
  }

 private:
  template <typename Node>
  Node* adopt(std::unique_ptr<Node> node) {
    Node* raw = node.get();
    nodes.push_back(std::move(node));
    return raw;
  }

  std::vector<XMLElement*> open_;
};

XMLDocument::XMLDocument() = default;

XMLDocument::~XMLDocument() { release(); }

XMLDocument::XMLDocument(XMLDocument&& other) noexcept
    : nodes_(std::move(other.nodes_)),
      root_(other.root_),
      errorText_(std::move(other.errorText_)),
      errorLine_(other.errorLine_),
      errorColumn_(other.errorColumn_) {
  // The source is left as an empty document, so its destructor frees nothing that has been moved
  // away.
  other.nodes_.clear();
  other.root_ = nullptr;
}

XMLDocument& XMLDocument::operator=(XMLDocument&& other) noexcept {
  if (this != &other) {
    // This document's own nodes are freed before it takes over the other's.
    release();
    nodes_ = std::move(other.nodes_);
    root_ = other.root_;
    errorText_ = std::move(other.errorText_);
    errorLine_ = other.errorLine_;
    errorColumn_ = other.errorColumn_;
    other.nodes_.clear();
    other.root_ = nullptr;
  }
  return *this;
}

bool XMLDocument::parse(const zq_utf8string& text) { return parse(text.data(), text.length()); }

bool XMLDocument::parse(const char* text, std::size_t length) {
  release();
  errorText_.clear();
  errorLine_ = 0;
  errorColumn_ = 0;
  // A fresh Reader for each parse, so nothing from an earlier text carries over.
  Reader reader;
  if (!reader.parseString(text, length)) {
    // A partial tree would answer queries as if the text were whole.
    errorText_ = reader.errorText();
    errorLine_ = reader.errorLine();
    errorColumn_ = reader.errorColumn();
    return false;
  }
  nodes_ = std::move(reader.nodes);
  root_ = reader.root;
  return true;
}

XMLNodeList XMLDocument::getElementsByTagName(const zq_utf8string& tagName) const {
  // An empty or failed document answers with an empty list.
  if (root_ == nullptr) return {};
  return elementsNamed(root_, true, tagName);
}

void XMLDocument::release() noexcept {
  root_ = nullptr;
  nodes_.clear();
}

}  // namespace zq_xml
