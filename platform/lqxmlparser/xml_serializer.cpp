/*
 * Implements the serializer as a state machine that appends markup to one text buffer as calls
 * arrive. Each public call first passes its precondition through expect(). On the first failure,
 * expect() moves to Failed, records the message and drops all buffered text, so every later call
 * is ignored. A start tag stays open after startElement so that addAttribute can append to it, and
 * closeStartTag adds the '>' when content or a child begins. openElements_ records the nesting
 * that endElement names must match, and write() releases the text only once endDocument has
 * reached Ended.
 */
#include "lqxmlparser/xml_serializer.h"

#include <algorithm>

#include "lqxmlparser/xml_escape.h"

namespace zq_xml {

using detail::appendEscaped;
using detail::EscapeContext;
using detail::isXmlName;

// Returns `condition`. Once Failed, it returns false without touching errorText_, so errorText()
// keeps reporting the first problem.
bool XMLSerializer::expect(bool condition, const char* problem) {
  if (state_ == State::Failed) return false;
  if (!condition) {
    state_ = State::Failed;
    errorText_ = problem;
    text_.clear();
    openElements_.clear();
    attributeNames_.clear();
  }
  return condition;
}

// Does nothing unless a start tag is still open, so content writers can call it unconditionally.
// Clearing attributeNames_ here limits the duplicate check to one element's attributes.
void XMLSerializer::closeStartTag() {
  if (state_ != State::StartTagOpen) return;
  text_.push_back('>');
  attributeNames_.clear();
  state_ = State::Content;
}

void XMLSerializer::beginDocument() {
  if (!expect(state_ == State::Initial, "beginDocument called twice or after content")) return;
  text_.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  state_ = State::Prolog;
}

void XMLSerializer::startElement(const zq_utf8string& name) {
  if (!expect(state_ == State::Prolog || state_ == State::StartTagOpen || state_ == State::Content,
              "startElement outside the document or after its root element")) {
    return;
  }
  if (!expect(isXmlName(name.str()), "startElement with a name XML does not allow")) return;
  closeStartTag();
  text_.push_back('<');
  text_.append(name.str());
  // Stored by value so endElement can compare exact bytes. For example, <a><b> leaves [a, b], and
  // only endElement("b") is accepted next.
  openElements_.push_back(name.str());
  state_ = State::StartTagOpen;
}

void XMLSerializer::addAttribute(const zq_utf8string& name, const zq_utf8string& value) {
  if (!expect(state_ == State::StartTagOpen, "addAttribute after the element's content began")) return;
  if (!expect(isXmlName(name.str()), "addAttribute with a name XML does not allow")) return;
  // A linear search is enough, because the list only ever holds the attributes of the one start
  // tag still open.
  const bool repeated =
      std::find(attributeNames_.begin(), attributeNames_.end(), name.str()) != attributeNames_.end();
  if (!expect(!repeated, "addAttribute repeats an attribute of the element")) return;
  attributeNames_.push_back(name.str());
  text_.push_back(' ');
  text_.append(name.str());
  text_.append("=\"");
  appendEscaped(text_, value.data(), value.length(), EscapeContext::AttributeValue);
  text_.push_back('"');
}

void XMLSerializer::characterData(const zq_utf8string& text) {
  if (!expect(state_ == State::StartTagOpen || state_ == State::Content,
              "characterData outside an element")) {
    return;
  }
  closeStartTag();
  appendEscaped(text_, text.data(), text.length(), EscapeContext::CharacterData);
}

void XMLSerializer::endElement(const zq_utf8string& name) {
  if (!expect(state_ == State::StartTagOpen || state_ == State::Content, "endElement with no open element"))
    return;
  if (!expect(openElements_.back() == name.str(), "endElement does not close the innermost open element"))
    return;
  // No content arrived since startElement, so "<a" followed by endElement("a") becomes "<a/>"
  // instead of "<a></a>".
  if (state_ == State::StartTagOpen) {
    text_.append("/>");
    attributeNames_.clear();
  } else {
    text_.append("</");
    text_.append(name.str());
    text_.push_back('>');
  }
  openElements_.pop_back();
  // An empty stack means the root is complete. AfterRoot is rejected by startElement,
  // characterData and endElement, leaving endDocument as the only call that moves on.
  state_ = openElements_.empty() ? State::AfterRoot : State::Content;
}

void XMLSerializer::endDocument() {
  if (!expect(state_ == State::AfterRoot, "endDocument before the root element was complete")) return;
  state_ = State::Ended;
}

bool XMLSerializer::write(zq_utf8string& xml) const {
  if (state_ != State::Ended) {
    xml.clear();
    return false;
  }
  xml = zq_utf8string(text_);
  return true;
}

}  // namespace zq_xml
