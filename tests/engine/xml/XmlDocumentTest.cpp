/*
 * Checks that the XML reader resolves namespaces, keeps text as written and refuses malformed
 * input with a useful message. Documents are parsed from strings under the name test.xml, which
 * then prefixes the errors. Tests that expect success go through a helper and walk the elements by
 * first child and next sibling. The rejection test calls the parser directly and looks for part of
 * each message.
 */
#include <gtest/gtest.h>

#include "engine/xml/XmlDocument.h"

using namespace engine::xml;

namespace {

// A parse error is reported here and gives null, so callers assert on the result before touching
// the root.
std::unique_ptr<Document> Parse(const std::string& text) {
    auto parsed = Document::Parse(text, "test.xml");
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    return parsed ? std::move(parsed.value()) : nullptr;
}

// Joins local name and namespace, as in "Child@urn:default"; an element in no namespace ends at
// the '@'.
std::string Describe(const Element& e) { return std::string(e.LocalName()) + "@" + std::string(e.NamespaceUri()); }

}  // namespace

TEST(XmlDocument, ElementsKnowTheirNamespace) {
    // Prefixed rebinds r for itself, so the nearest declaration wins. Local cancels the default
    // namespace, and Deep inherits that.
    auto doc = Parse(R"(<r:Root xmlns:r="urn:r" xmlns="urn:default">
      <Child><Inner/></Child>
      <r:Prefixed xmlns:r="urn:rebound"/>
      <Local xmlns=""><Deep/></Local>
      <x:Other xmlns:x="urn:x">text</x:Other>
    </r:Root>)");
    ASSERT_TRUE(doc);
    Element root = doc->Root();
    EXPECT_EQ(Describe(root), "Root@urn:r");
    std::vector<std::string> seen;
    // The line breaks between the elements are skipped, as only elements are visited.
    for (Element c = root.FirstChildElement(); c; c = c.NextSiblingElement()) {
        seen.push_back(Describe(c));
        if (Element inner = c.FirstChildElement()) seen.push_back("  " + Describe(inner));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Child@urn:default", "  Inner@urn:default", "Prefixed@urn:rebound",
                                              "Local@", "  Deep@", "Other@urn:x"}));
    EXPECT_TRUE(root.FirstChildElement().Is("urn:default", "Child"));
}

TEST(XmlDocument, AttributesAndQNames) {
    auto doc = Parse(R"(<Root xmlns="urn:d" xmlns:p="urn:p" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
                             plain="1" p:qualified="2" xsi:type="p:Kind">
      <Child xsi:type="Unprefixed"/>
    </Root>)");
    ASSERT_TRUE(doc);
    Element root = doc->Root();
    EXPECT_EQ(root.Attribute("", "plain"), "1");
    EXPECT_EQ(root.Attribute("urn:p", "qualified"), "2");
    // An attribute in a namespace is not found by its local name alone.
    EXPECT_FALSE(root.Attribute("", "qualified"));
    EXPECT_FALSE(root.Attribute("urn:d", "plain"));  // the default namespace does not apply to attributes
    EXPECT_EQ(root.ResolveQName(*root.Attribute(kXsiNamespace, "type")), (QName{"urn:p", "Kind"}));
    Element child = root.FirstChildElement();
    // Unlike an attribute's name, an unprefixed name inside a value does take the default
    // namespace, here inherited from Root.
    EXPECT_EQ(child.ResolveQName(*child.Attribute(kXsiNamespace, "type")), (QName{"urn:d", "Unprefixed"}));
    // An undeclared prefix gives no result, and neither does a name with two colons.
    EXPECT_FALSE(child.ResolveQName("nope:Kind"));
    EXPECT_FALSE(child.ResolveQName("a:b:c"));
}

TEST(XmlDocument, TextKeepsWhatWasWritten) {
    // The leading three bytes are a UTF-8 byte order mark, which must not disturb parsing. The
    // carriage return is written as a reference because XML turns a literal one into a newline.
    auto doc = Parse("\xEF\xBB\xBF<R><A>  two  spaces </A><B>&lt;&amp;&#13;<![CDATA[<raw>]]></B><C/><D>  </D>"
                     "<E>\n  <F/>\n</E></R>");
    ASSERT_TRUE(doc);
    Element a = doc->Root().FirstChildElement();
    EXPECT_EQ(a.Text(), "  two  spaces ");
    EXPECT_EQ(a.NextSiblingElement().Text(), "<&\r<raw>");
    EXPECT_EQ(a.NextSiblingElement().NextSiblingElement().Text(), "");
    EXPECT_EQ(a.NextSiblingElement().NextSiblingElement().NextSiblingElement().Text(), "  ");
    Element e = a.NextSiblingElement().NextSiblingElement().NextSiblingElement().NextSiblingElement();
    // Whitespace around child elements is dropped, whereas D, holding nothing but spaces, keeps
    // them.
    EXPECT_EQ(e.Text(), "");
    EXPECT_TRUE(e.HasChildElements());
}

TEST(XmlDocument, RejectsWhatIsNotAWellFormedNamespacedDocument) {
    std::string deep;
    // Using <= makes 101 levels, one more than allowed; the loops at the end build exactly 100,
    // which must parse.
    for (int i = 0; i <= Document::kMaxDepth; ++i) deep += "<a>";
    for (int i = 0; i <= Document::kMaxDepth; ++i) deep += "</a>";
    struct Case {
        std::string text, error;
    } cases[] = {
        {"<a><b></a>", "test.xml: line 1, column 9: not well-formed XML (Start-end tags mismatch)"},
        {"<a>\n\n  <b>", "test.xml: line 3, column"},
        {"", "test.xml: line 1, column 1: not well-formed XML (No document element found)"},
        {"<a/><b/>", "test.xml: more than one root element"},
        {"<a><p:b/></a>", "test.xml: /a/p:b: prefix 'p' is not declared"},
        {"<a q:x='1'/>", "test.xml: /a: prefix 'q' of attribute 'q:x' is not declared"},
        {"<a x='1' x='2'/>", "test.xml: /a: attribute 'x' appears twice"},
        {deep, "elements nest deeper than 100 levels"},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters because the deep case is 707 long.
        SCOPED_TRACE(c.text.substr(0, 40));
        auto parsed = Document::Parse(c.text, "test.xml");
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
    }
    std::string fits;
    for (int i = 0; i < Document::kMaxDepth; ++i) fits += "<a>";
    for (int i = 0; i < Document::kMaxDepth; ++i) fits += "</a>";
    EXPECT_TRUE(Document::Parse(fits, "fits").ok());
}
