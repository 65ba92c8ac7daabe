/*
 * Builds the document in a single string, out_, with open_ as the stack of elements not yet ended.
 * A start tag stays without its closing bracket while startTagOpen_ is set, which lets attributes
 * and prefix declarations still be added; a child, text or the end of the element closes it. Calls
 * therefore run StartElement, attributes, content, EndElement, with Finish last. Attributes that
 * arrive after content, and text outside any element, are silently dropped.
 */
#include "engine/xml/XmlWriter.h"

#include <cstdio>

#include "engine/xml/XmlDocument.h"

namespace engine::xml {
namespace {

void AppendCharRef(std::string& out, unsigned char c) {
    // Callers pass only values below 0x20, so the longest result is six characters and the
    // terminator.
    char buf[8];
    std::snprintf(buf, sizeof buf, "&#x%X;", unsigned(c));
    out += buf;
}

// Carriage returns and other control characters go out as character references so
// that a string reads back exactly (raw ones would be normalised by the parser).
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute) out += "&quot;";
            else out += ch;
            break;
        // A parser turns raw tabs and newlines in attribute values into spaces, so they are
        // escaped there; in element content they survive as they are.
        case '\n':
        case '\t':
            if (attribute) AppendCharRef(out, c);
            else out += ch;
            break;
        default:
            if (c < 0x20) AppendCharRef(out, c);
            else out += ch;
        }
    }
}

}  // namespace

Writer::Writer() { out_ = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"; }

void Writer::Indent(std::size_t depth) {
    out_ += '\n';
    out_.append(depth * 2, ' ');
}

void Writer::CloseStartTag() {
    if (!startTagOpen_) return;
    out_ += '>';
    startTagOpen_ = false;
}

// Writes into the current start tag, so that tag must still be open. The prefix is recorded on the
// innermost element and goes out of scope when that element is popped.
void Writer::DeclarePrefix(std::string prefix, std::string_view uri) {
    out_ += " xmlns:" + prefix + "=\"";
    AppendEscaped(out_, uri, true);
    out_ += '"';
    open_.back().prefixes.emplace_back(std::move(prefix), std::string(uri));
}

void Writer::StartElement(std::string_view namespaceUri, std::string_view localName) {
    std::string inherited;
    if (!open_.empty()) {
        Scope& parent = open_.back();
        CloseStartTag();
        // Once the parent has text, added whitespace would become part of its content, so the
        // child follows directly.
        if (!parent.hasText) Indent(open_.size());
        parent.hasChildren = true;
        // Copied out before the push_back below, which may reallocate open_ and leave parent
        // dangling.
        inherited = parent.defaultNamespace;
    }
    bool root = open_.empty();
    out_ += '<';
    out_ += localName;
    open_.push_back(Scope{std::string(localName), inherited, {}, false, false});
    startTagOpen_ = true;
    // The root declares its namespace even when it is empty. A child in no namespace under a
    // non-empty default writes an empty xmlns to switch that default off.
    if (root || namespaceUri != inherited) {
        out_ += " xmlns=\"";
        AppendEscaped(out_, namespaceUri, true);
        out_ += '"';
        open_.back().defaultNamespace = std::string(namespaceUri);
    }
    if (root) {
        DeclarePrefix("xsi", kXsiNamespace);
        DeclarePrefix("xsd", kXsdNamespace);
    }
}

void Writer::Attribute(std::string_view localName, std::string_view value) {
    if (!startTagOpen_) return;
    out_ += ' ';
    out_ += localName;
    out_ += "=\"";
    AppendEscaped(out_, value, true);
    out_ += '"';
}

// Looks for the URI from the innermost element outwards, and otherwise declares q1, q2 and so on
// at the current element. The counter runs on through the document, so a generated prefix is not
// reused for another URI.
std::string Writer::PrefixFor(std::string_view uri) {
    for (auto scope = open_.rbegin(); scope != open_.rend(); ++scope)
        for (const auto& [prefix, bound] : scope->prefixes)
            if (bound == uri) return prefix;
    std::string prefix = "q" + std::to_string(++generatedPrefixes_);
    DeclarePrefix(prefix, uri);
    return prefix;
}

void Writer::TypeAttribute(std::string_view typeNamespace, std::string_view typeName) {
    if (!startTagOpen_) return;
    std::string value(typeName);
    // PrefixFor may add a declaration to the open tag, so the prefixes are settled before
    // Attribute begins to write its own text.
    if (typeNamespace != open_.back().defaultNamespace) value = PrefixFor(typeNamespace) + ":" + value;
    Attribute(PrefixFor(kXsiNamespace) + ":type", value);
}

void Writer::Text(std::string_view text) {
    if (open_.empty()) return;
    CloseStartTag();
    AppendEscaped(out_, text, false);
    open_.back().hasText = true;
}

void Writer::EndElement() {
    if (open_.empty()) return;
    Scope scope = std::move(open_.back());
    // Nothing closed the start tag, so the element is empty and ends in the short form. Even
    // Text("") closes it and leads to a separate end tag.
    if (startTagOpen_) {
        out_ += " />";
        startTagOpen_ = false;
    } else {
        // The element is still on the stack, so size() - 1 is its own depth and the end tag lines
        // up with its start tag.
        if (scope.hasChildren && !scope.hasText) Indent(open_.size() - 1);
        out_ += "</" + scope.name + ">";
    }
    open_.pop_back();
}

std::string Writer::Finish() {
    while (!open_.empty()) EndElement();
    out_ += '\n';
    // Gives the buffer away together with the XML declaration the constructor wrote, so each
    // document needs a new Writer.
    return std::move(out_);
}

}  // namespace engine::xml
