#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/xml/XmlResult.h"

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

// Namespace-aware reading of XML documents (pugixml underneath, which knows no
// namespaces): every element answers its local name and namespace URI, and QName
// values such as xsi:type resolve against the prefixes in scope.
namespace engine::xml {

inline constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

struct QName {
    std::string namespaceUri;
    std::string localName;
    bool operator==(const QName&) const = default;
};

class Document;

// A view of one element; valid while its Document lives. A default one is "none".
class Element {
public:
    Element() = default;
    explicit operator bool() const { return node_ != nullptr; }

    std::string_view LocalName() const;
    std::string_view NamespaceUri() const;  // empty when in no namespace
    bool Is(std::string_view namespaceUri, std::string_view localName) const {
        return LocalName() == localName && NamespaceUri() == namespaceUri;
    }

    Element FirstChildElement() const;
    Element NextSiblingElement() const;
    bool HasChildElements() const { return bool(FirstChildElement()); }
    // The direct text and CDATA content, as written (entities resolved).
    std::string Text() const;

    // An attribute by namespace and local name; an empty namespace means unqualified.
    std::optional<std::string_view> Attribute(std::string_view namespaceUri, std::string_view localName) const;
    // Resolves "prefix:name" (or an unprefixed name against the default namespace) in
    // this element's scope; none when the prefix is not declared.
    std::optional<QName> ResolveQName(std::string_view text) const;
    // The URI bound to a prefix here ("" asks for the default namespace).
    std::optional<std::string_view> LookupNamespace(std::string_view prefix) const;

private:
    friend class Document;
    Element(pugi::xml_node_struct* node, const Document* doc) : node_(node), doc_(doc) {}
    pugi::xml_node_struct* node_ = nullptr;
    const Document* doc_ = nullptr;
};

class Document {
public:
    // Deeper documents are refused: no scenario nests anywhere near this, and the
    // readers above recurse per level.
    static constexpr int kMaxDepth = 100;

    // Reads a whole document (UTF-8 with or without a byte-order mark, or any encoding
    // its declaration or mark names). Errors name the source and the place.
    static Result<std::unique_ptr<Document>> Parse(std::string_view text, std::string_view sourceName);

    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Element Root() const { return Element(root_, this); }

private:
    friend class Element;
    // The prefixes an element declares ("" is the default namespace), chained to those
    // of the nearest declaring ancestor; shared by every element that declares none.
    struct Bindings {
        std::map<std::string_view, std::string_view> declared;
        std::shared_ptr<const Bindings> outer;
    };
    struct Scope {
        std::string_view namespaceUri;
        std::shared_ptr<const Bindings> bindings;
    };

    Document();
    const Scope* ScopeOf(const pugi::xml_node_struct* node) const;

    std::unique_ptr<pugi::xml_document> doc_;
    pugi::xml_node_struct* root_ = nullptr;
    std::unordered_map<const pugi::xml_node_struct*, Scope> scopes_;
};

}  // namespace engine::xml
