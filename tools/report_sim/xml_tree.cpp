/*
 * Parses a text with expat into an owned tree of XmlElement. parse_xml connects TreeBuilder's
 * static callbacks to the parser, and the builder keeps a stack of open elements: a start pushes
 * one, character data appends to the top one, and an end pops it into its parent's children or,
 * when the stack empties, makes it the root. Failures inside handlers (nesting too deep, memory
 * exhausted, any document type declaration) are recorded in the builder and stop the parser, and
 * parse_xml reports them ahead of expat's own error.
 */
#include "report_sim/xml_tree.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace report_sim {

namespace {

// Builds the tree from expat's callbacks. Nothing may be thrown through
// expat's C frames: a handler that fails records why and stops the parser.
class TreeBuilder {
 public:
  explicit TreeBuilder(XML_Parser parser) : parser_(parser) {}

  // user_data is the builder that parse_xml registers with XML_SetUserData.
  static void XMLCALL on_start(void* user_data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<TreeBuilder*>(user_data)->guard([&](TreeBuilder& self) { self.start(name, attributes); });
  }
  static void XMLCALL on_end(void* user_data, const XML_Char*) {
    static_cast<TreeBuilder*>(user_data)->guard([](TreeBuilder& self) { self.end(); });
  }
  static void XMLCALL on_text(void* user_data, const XML_Char* text, int length) {
    static_cast<TreeBuilder*>(user_data)->guard([&](TreeBuilder& self) {
      // expat may deliver one run of text in several calls, hence the append; text outside every
      // element is dropped, and text between child elements all lands in the parent's one text
      // field.
      if (!self.open_.empty()) self.open_.back().text.append(text, static_cast<std::size_t>(length));
    });
  }
  static void XMLCALL on_doctype(void* user_data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<TreeBuilder*>(user_data)->stop("document type declarations are not accepted");
  }

  const std::string& failure() const { return failure_; }
  XmlElement take_root() { return std::move(root_); }

 private:
  template <typename Action>
  void guard(Action&& action) {
    // Once a failure is recorded, callbacks expat still delivers do nothing.
    if (!failure_.empty()) return;
    try {
      action(*this);
    } catch (const std::bad_alloc&) {
      stop("out of memory");
    }
  }

  void start(const XML_Char* name, const XML_Char** attributes) {
    // Checked before pushing, so at most kMaxXmlDepth elements are ever open.
    if (open_.size() >= kMaxXmlDepth) {
      stop("elements nested too deeply");
      return;
    }
    XmlElement element;
    element.name = name;
    // expat gives attributes as a null-terminated array of name, value pairs; their order is kept.
    for (const XML_Char** a = attributes; a[0] != nullptr; a += 2)
      element.attributes.emplace_back(a[0], a[1]);
    open_.push_back(std::move(element));
  }

  void end() {
    // guard skips this after any failure, and expat calls the end handler only for a start that
    // was pushed, so open_ is not empty here.
    XmlElement done = std::move(open_.back());
    open_.pop_back();
    if (open_.empty()) {
      root_ = std::move(done);
    } else {
      open_.back().children.push_back(std::move(done));
    }
  }

  // Only the first reason is kept; XML_FALSE makes the stop final, so XML_Parse returns an error
  // status.
  void stop(const char* reason) {
    if (failure_.empty()) failure_ = reason;
    XML_StopParser(parser_, XML_FALSE);
  }

  XML_Parser parser_;
  std::vector<XmlElement> open_;
  XmlElement root_;
  std::string failure_;
};

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

const std::string* XmlElement::attribute(std::string_view attribute_name) const {
  // Linear search; the first attribute with the name wins.
  for (const auto& [key, value] : attributes) {
    if (key == attribute_name) return &value;
  }
  return nullptr;
}

std::string XmlElement::attribute_or(std::string_view attribute_name, std::string_view fallback) const {
  const std::string* value = attribute(attribute_name);
  return value != nullptr ? *value : std::string(fallback);
}

const XmlElement* XmlElement::child(std::string_view child_name) const {
  for (const XmlElement& element : children) {
    if (element.name == child_name) return &element;
  }
  return nullptr;
}

void XmlElement::for_each_descendant(const std::function<void(const XmlElement&)>& visit) const {
  // Depth-first, parent before children; the element itself is not visited.
  for (const XmlElement& element : children) {
    visit(element);
    element.for_each_descendant(visit);
  }
}

XmlParseResult parse_xml(std::string_view text) {
  XmlParseResult result;
  // Naming UTF-8 here overrides any encoding the document declares.
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
  if (!parser) {
    result.error = "out of memory";
    return result;
  }
  TreeBuilder builder(parser.get());
  XML_SetUserData(parser.get(), &builder);
  XML_SetElementHandler(parser.get(), &TreeBuilder::on_start, &TreeBuilder::on_end);
  XML_SetCharacterDataHandler(parser.get(), &TreeBuilder::on_text);
  XML_SetStartDoctypeDeclHandler(parser.get(), &TreeBuilder::on_doctype);

  // expat takes the length as an int: feed larger texts in pieces.
  constexpr std::size_t kPiece = INT_MAX / 2;
  XML_Status status = XML_STATUS_OK;
  std::size_t done = 0;
  do {
    // With INT_MAX = 2^31 − 1 a text of 2^31 bytes goes in pieces of 1073741823, 1073741823 and 2,
    // the last marked final; an empty text makes one final call with nothing, which expat rejects
    // as holding no element.
    const std::size_t piece = std::min(kPiece, text.size() - done);
    const bool last = done + piece == text.size();
    status =
        XML_Parse(parser.get(), text.data() + done, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE);
    done += piece;
  } while (status == XML_STATUS_OK && done < text.size());

  // A builder failure is reported first, since stopping the parser also makes expat's status an
  // error with a less precise text.
  if (!builder.failure().empty()) {
    result.error = builder.failure();
  } else if (status != XML_STATUS_OK) {
    result.error = std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
                   std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
                   std::to_string(XML_GetCurrentColumnNumber(parser.get()));
  } else {
    result.ok = true;
    result.root = builder.take_root();
  }
  return result;
}

}  // namespace report_sim
