/*
 * Builds documents through Writer and parses the result with Document, to see that names, types
 * and content survive the trip. The first test also pins the exact text, indentation and namespace
 * declarations included. Attributes are written right after StartElement, before the element's
 * text or children.
 */
#include <gtest/gtest.h>

#include "engine/xml/XmlDocument.h"
#include "engine/xml/XmlWriter.h"

using namespace engine::xml;

TEST(XmlWriter, NamespacesMarkersAndIndentation) {
    Writer w;
    w.StartElement("urn:doc", "Root");
    w.StartElement("urn:doc", "Name");
    w.Text("Exit");
    w.EndElement();
    w.StartElement("urn:doc", "Step");
    w.Attribute("repeatable", "true");
    w.StartElement("urn:doc", "Guard");
    w.TypeAttribute("urn:cond", "NotType");
    w.StartElement("urn:cond", "Inner");
    // Inside Inner the default namespace is urn:cond, so this type needs no prefix. On Guard,
    // where urn:doc is the default, the same namespace had to be declared as q1.
    w.TypeAttribute("urn:cond", "AtomType");
    w.EndElement();
    w.EndElement();
    w.StartElement("urn:doc", "Empty");
    w.EndElement();
    w.StartElement("urn:doc", "Typed");
    w.TypeAttribute("urn:doc", "LocalType");
    w.EndElement();
    // Step and Root are still open here; Finish writes their end tags.
    std::string text = w.Finish();

    EXPECT_EQ(text, R"(<?xml version="1.0" encoding="utf-8"?>
<Root xmlns="urn:doc" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <Name>Exit</Name>
  <Step repeatable="true">
    <Guard xmlns:q1="urn:cond" xsi:type="q1:NotType">
      <Inner xmlns="urn:cond" xsi:type="AtomType" />
    </Guard>
    <Empty />
    <Typed xsi:type="LocalType" />
  </Step>
</Root>
)");

    auto doc = Document::Parse(text, "written");
    ASSERT_TRUE(doc.ok()) << doc.error();
    // Root's first child is Name, the sibling is Step, and Step's first child is Guard.
    Element guard = doc.value()->Root().FirstChildElement().NextSiblingElement().FirstChildElement();
    EXPECT_EQ(guard.ResolveQName(*guard.Attribute(kXsiNamespace, "type")), (QName{"urn:cond", "NotType"}));
    Element inner = guard.FirstChildElement();
    EXPECT_EQ(inner.NamespaceUri(), "urn:cond");
    EXPECT_EQ(inner.ResolveQName(*inner.Attribute(kXsiNamespace, "type")), (QName{"urn:cond", "AtomType"}));
}

TEST(XmlWriter, TextAndAttributesReadBackExactly) {
    // Holds what unescaped XML would lose or reject: parsers turn a raw \r\n into \n, attribute
    // values turn tabs into spaces, and ]]> may not stand in text.
    const std::string tricky = "a\r\nb\t<&>\"' \x01 ]]> \xC3\xA8";
    Writer w;
    w.StartElement("urn:x", "R");
    w.Attribute("v", tricky);
    w.StartElement("urn:x", "T");
    w.Text(tricky);
    w.EndElement();
    w.StartElement("urn:x", "Blank");
    w.Text("  ");
    w.EndElement();
    std::string text = w.Finish();
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");

    auto doc = Document::Parse(text, "written");
    ASSERT_TRUE(doc.ok()) << doc.error();
    Element root = doc.value()->Root();
    EXPECT_EQ(root.Attribute("", "v"), tricky);
    EXPECT_EQ(root.FirstChildElement().Text(), tricky);
    EXPECT_EQ(root.FirstChildElement().NextSiblingElement().Text(), "  ");
}
