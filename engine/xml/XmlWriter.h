#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Writes a namespace-qualified XML document as UTF-8 text without a byte-order mark:
// the declaration, then the root element declaring its namespace as the default one
// together with the prefixes xsi and xsd, and indented children. A child in another
// namespace switches the default namespace on itself; an xsi:type value gets a prefix
// for its namespace when that is not the default in scope.
namespace engine::xml {

class Writer {
public:
    Writer();

    void StartElement(std::string_view namespaceUri, std::string_view localName);
    // Attributes go on the element just started, before any of its content.
    void Attribute(std::string_view localName, std::string_view value);
    void TypeAttribute(std::string_view typeNamespace, std::string_view typeName);
    void Text(std::string_view text);
    void EndElement();

    // Closes whatever is still open and hands the document over.
    std::string Finish();

private:
    struct Scope {
        std::string name;
        std::string defaultNamespace;
        std::vector<std::pair<std::string, std::string>> prefixes;  // prefix, URI
        bool hasChildren = false;
        bool hasText = false;
    };
    void CloseStartTag();
    void Indent(std::size_t depth);
    void DeclarePrefix(std::string prefix, std::string_view uri);
    std::string PrefixFor(std::string_view uri);

    std::string out_;
    std::vector<Scope> open_;
    bool startTagOpen_ = false;
    int generatedPrefixes_ = 0;
};

}  // namespace engine::xml
