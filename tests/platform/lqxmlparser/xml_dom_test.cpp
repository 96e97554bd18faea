/*
 * Tests the DOM built by XMLFactory::createDOMDocument. Each test parses text with
 * XMLDocument::parse and then inspects the tree through getElementsByTagName, documentElement,
 * child access, getAttribute and textContent. attributeOfEach turns a node list into strings that
 * can be compared, and kPrompts is the shared input for the first three tests. The remaining tests
 * cover failed parses, release and move, very deep nesting, and an entity declared to point
 * outside the text.
 */
#include "lqxmlparser/xml_dom.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lqxmlparser/xml_factory.h"

namespace {

using zq_xml::XMLDocument;
using zq_xml::XMLElement;
using zq_xml::XMLFactory;
using zq_xml::XMLNode;
using zq_xml::XMLNodeList;

// The attribute `name` of every node in `nodes`, "-" for a node without it.
std::vector<std::string> attributeOfEach(const XMLNodeList& nodes, const char* name) {
  std::vector<std::string> values;
  for (XMLNode* node : nodes) {
    // "-" is preset because getAttribute leaves its output unchanged when the attribute is
    // missing, so the placeholder survives only for nodes that lack it.
    zq_utf8string value("-");
    // Every listed node is expected to be an element; a non-element fails the test but still adds
    // "-", so the result stays as long as the list.
    EXPECT_NE(node->toElement(), nullptr);
    if (node->toElement() != nullptr) node->toElement()->getAttribute(name, value);
    values.push_back(value.str());
  }
  return values;
}

// Nests prompt 3 inside prompt 2 inside GROUP, mixes text with the B element, and puts entity
// references in prompt 4's VALUE, so one input covers search depth, order, text runs and
// unescaping.
const char kPrompts[] =
    "<LIST id=\"root\">"
    "<UNV_PROMPT id=\"1\" NAME=\"a\" VALUE=\"x\"/>"
    "<GROUP><UNV_PROMPT id=\"2\" NAME=\"b\"><UNV_PROMPT id=\"3\"/></UNV_PROMPT></GROUP>"
    "text <B>bold</B> tail"
    "<UNV_PROMPT id=\"4\" VALUE=\"&lt;&amp;&gt;\"/>"
    "</LIST>";

TEST(XMLDocumentTest, ElementsByTagNameAnywhereInDocumentOrder) {
  XMLDocument doc = XMLFactory::createDOMDocument();
  ASSERT_TRUE(doc.parse(zq_utf8string(kPrompts)));
  // Document order is pre-order: 2 comes before its child 3, and 4, after the text, comes last.
  EXPECT_EQ(attributeOfEach(doc.getElementsByTagName("UNV_PROMPT"), "id"),
            (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(attributeOfEach(doc.getElementsByTagName("LIST"), "id"), (std::vector<std::string>{"root"}));
  // Tag names match case-sensitively, so the lower-case name finds nothing.
  EXPECT_TRUE(doc.getElementsByTagName("unv_prompt").empty());
  EXPECT_TRUE(doc.getElementsByTagName("MISSING").empty());

  // From an element: only what lies below it.
  XMLElement* group = doc.getElementsByTagName("GROUP").front()->toElement();
  ASSERT_NE(group, nullptr);
  // Searching from GROUP returns only its descendants, 2 and 3, and neither GROUP itself nor the
  // siblings 1 and 4.
  EXPECT_EQ(attributeOfEach(group->getElementsByTagName("UNV_PROMPT"), "id"),
            (std::vector<std::string>{"2", "3"}));
  // Index 2 is prompt 3, a leaf; its own search finds nothing because an element never matches
  // itself.
  EXPECT_TRUE(
      doc.getElementsByTagName("UNV_PROMPT")[2]->toElement()->getElementsByTagName("UNV_PROMPT").empty());
}

TEST(XMLDocumentTest, AbsentAttributeKeepsThePriorValue) {
  XMLDocument doc = XMLFactory::createDOMDocument();
  ASSERT_TRUE(doc.parse(zq_utf8string(kPrompts)));
  XMLNodeList prompts = doc.getElementsByTagName("UNV_PROMPT");
  // Prompts 2 and 3 have no VALUE, so "-" remains, and prompt 4's references come back decoded.
  EXPECT_EQ(attributeOfEach(prompts, "VALUE"), (std::vector<std::string>{"x", "-", "-", "<&>"}));

  zq_utf8string value("prior");
  // On a miss getAttribute returns false and keeps the prior value; on a hit it returns true and
  // overwrites it.
  EXPECT_FALSE(prompts[1]->toElement()->getAttribute("VALUE", value));
  EXPECT_EQ(value, "prior");
  EXPECT_TRUE(prompts[0]->toElement()->getAttribute("VALUE", value));
  EXPECT_EQ(value, "x");
}

TEST(XMLDocumentTest, ChildrenTextAndNodeTypes) {
  XMLDocument doc = XMLFactory::createDOMDocument();
  ASSERT_TRUE(doc.parse(zq_utf8string(kPrompts)));
  XMLElement* root = doc.documentElement();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tagName(), "LIST");
  // The root element has no parent element; the document does not count as one.
  EXPECT_EQ(root->parentElement(), nullptr);

  std::vector<std::string> children;
  for (std::size_t i = 0; i < root->childCount(); ++i) {
    const XMLNode* child = root->child(i);
    EXPECT_EQ(child->parentElement(), root);
    // Elements are recorded as their tag in angle brackets and text nodes as quoted content, so
    // the list captures both the kind and the order of the children.
    children.push_back(child->toElement() ? "<" + child->toElement()->tagName().str() + ">"
                                          : "'" + child->textContent().str() + "'");
  }
  EXPECT_EQ(children, (std::vector<std::string>{"<UNV_PROMPT>", "<GROUP>", "'text '", "<B>", "' tail'",
                                                "<UNV_PROMPT>"}));
  // An index equal to childCount yields null instead of failing.
  EXPECT_EQ(root->child(root->childCount()), nullptr);
  EXPECT_EQ(root->child(2)->nodeType(), XMLNode::NodeType::Text);
  EXPECT_EQ(root->child(3)->nodeType(), XMLNode::NodeType::Element);
  // An element's textContent joins all descendant text in order, including the B element's "bold".
  EXPECT_EQ(root->textContent(), "text bold tail");
}

TEST(XMLDocumentTest, OneRunOfTextIsOneNode) {
  XMLDocument doc = XMLFactory::createDOMDocument();
  // expat reports this run in several pieces (line ends, references, CDATA).
  ASSERT_TRUE(doc.parse(zq_utf8string("<A>one\ntwo &amp; &#x41;<![CDATA[<three>]]><!-- gone -->four</A>")));
  XMLElement* root = doc.documentElement();
  ASSERT_EQ(root->childCount(), 1u);
  EXPECT_EQ(root->child(0)->textContent(), "one\ntwo & A<three>four");
}

TEST(XMLDocumentTest, FailedParseLeavesAnEmptyUsableDocument) {
  XMLDocument doc = XMLFactory::createDOMDocument();
  ASSERT_TRUE(doc.parse(zq_utf8string("<jxpView instance=\"1\"/>")));
  // Fails because unclosed is never closed before </R>, even though the instance 2 element before
  // it was well formed.
  EXPECT_FALSE(doc.parse(zq_utf8string("<R><jxpView instance=\"2\"/><unclosed></R>")));
  EXPECT_EQ(doc.documentElement(), nullptr);
  EXPECT_TRUE(doc.getElementsByTagName("jxpView").empty());  // no half-read tree, no old one
  EXPECT_FALSE(doc.errorText().empty());
  EXPECT_EQ(doc.errorLine(), 1u);

  ASSERT_TRUE(doc.parse(zq_utf8string("<jxpView instance=\"3\"/>")));
  // A successful parse clears the error text left by the earlier failure.
  EXPECT_TRUE(doc.errorText().empty());
  EXPECT_EQ(attributeOfEach(doc.getElementsByTagName("jxpView"), "instance"),
            (std::vector<std::string>{"3"}));

  // A document that was never parsed answers like an emptied one.
  XMLDocument never = XMLFactory::createDOMDocument();
  EXPECT_EQ(never.documentElement(), nullptr);
  EXPECT_TRUE(never.getElementsByTagName("jxpView").empty());
}

TEST(XMLDocumentTest, ReleaseEmptiesAndMoveKeepsNodes) {
  XMLDocument doc = XMLFactory::createDOMDocument();
  ASSERT_TRUE(doc.parse(zq_utf8string(kPrompts)));
  XMLNode* firstPrompt = doc.getElementsByTagName("UNV_PROMPT").front();

  // Moving carries the node objects over, so the same pointer is found in the new document.
  XMLDocument moved(std::move(doc));
  EXPECT_EQ(doc.documentElement(), nullptr);  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_EQ(moved.getElementsByTagName("UNV_PROMPT").front(), firstPrompt);

  // release drops the tree; the document can still parse again afterwards.
  moved.release();
  EXPECT_EQ(moved.documentElement(), nullptr);
  EXPECT_TRUE(moved.getElementsByTagName("UNV_PROMPT").empty());
  moved.release();  // twice is harmless
  EXPECT_TRUE(moved.parse(zq_utf8string("<A/>")));
}

TEST(XMLDocumentTest, DeepNestingNeedsNoDeepStack) {
  // Builds 100000 nested e elements around one text node; parse, search and textContent must all
  // cope with this depth.
  constexpr int kDepth = 100000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<e>";
  text += "leaf";
  for (int i = 0; i < kDepth; ++i) text += "</e>";
  XMLDocument doc = XMLFactory::createDOMDocument();
  ASSERT_TRUE(doc.parse(zq_utf8string(text)));
  EXPECT_EQ(doc.getElementsByTagName("e").size(), static_cast<std::size_t>(kDepth));
  EXPECT_EQ(doc.documentElement()->textContent(), "leaf");
}

TEST(XMLDocumentTest, ExternalEntitiesAreRefused) {
  XMLDocument doc = XMLFactory::createDOMDocument();
  // The DOCTYPE declares an entity with a SYSTEM identifier and the body references it; parse must
  // fail and leave no root.
  EXPECT_FALSE(
      doc.parse(zq_utf8string("<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><r>&e;</r>")));
  EXPECT_EQ(doc.documentElement(), nullptr);
}

}  // namespace
