/*
 * Loads XML text into a pugixml tree and layers namespace handling on top of it. Document::Parse
 * builds the tree, insists on exactly one root, then visits the elements from the root down and
 * records for each, in scopes_, the prefix bindings in force and the namespace it is in. An
 * Element is just a node pointer with its Document, and its namespace queries read those records
 * through ScopeOf instead of climbing the tree. Names and values come back as views into storage
 * the Document owns, while Text and ResolveQName return copies that can outlive it.
 */
#include "engine/xml/XmlDocument.h"

#include <pugixml.hpp>

#include <algorithm>
#include <vector>

namespace engine::xml {
namespace {

pugi::xml_node Node(pugi::xml_node_struct* n) { return pugi::xml_node(n); }

// Splits at the first colon only: "a:b:c" gives "a" and "b:c", "name" gives an empty prefix, and
// "a:" gives an empty local part. Callers that need a proper local part have to check for it
// themselves.
std::pair<std::string_view, std::string_view> SplitQName(std::string_view name) {
    auto colon = name.find(':');
    if (colon == std::string_view::npos) return {{}, name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

bool IsNamespaceDeclaration(std::string_view attributeName) {
    return attributeName == "xmlns" || attributeName.starts_with("xmlns:");
}

std::string LineAndColumn(std::string_view text, std::ptrdiff_t offset) {
    std::size_t end = std::min<std::size_t>(offset < 0 ? 0 : std::size_t(offset), text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// "/Root/Child/Leaf", for messages; long names are cut short.
std::string PathOf(pugi::xml_node node) {
    std::string path;
    // Climbs towards the root, putting each name in front of the path so far; the document node
    // above the root is not an element and ends the loop.
    for (; node && node.type() == pugi::node_element; node = node.parent()) {
        std::string_view name = node.name();
        path.insert(0, "/" + std::string(name.substr(0, 60)) + (name.size() > 60 ? "..." : ""));
    }
    return path;
}

}  // namespace

// --- Element

std::string_view Element::LocalName() const {
    return node_ ? SplitQName(Node(node_).name()).second : std::string_view();
}

std::string_view Element::NamespaceUri() const {
    const Document::Scope* scope = node_ ? doc_->ScopeOf(node_) : nullptr;
    return scope ? scope->namespaceUri : std::string_view();
}

Element Element::FirstChildElement() const {
    if (!node_) return {};
    for (pugi::xml_node c = Node(node_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return Element(c.internal_object(), doc_);
    return {};
}

Element Element::NextSiblingElement() const {
    if (!node_) return {};
    for (pugi::xml_node c = Node(node_).next_sibling(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return Element(c.internal_object(), doc_);
    return {};
}

std::string Element::Text() const {
    std::string out;
    if (!node_) return out;
    // Text on both sides of a child element is joined and the child's own text left out: "x", a
    // child holding "y", then "z" gives "xz".
    for (pugi::xml_node c = Node(node_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    return out;
}

std::optional<std::string_view> Element::Attribute(std::string_view namespaceUri, std::string_view localName) const {
    if (!node_) return std::nullopt;
    for (pugi::xml_attribute a = Node(node_).first_attribute(); a; a = a.next_attribute()) {
        std::string_view name = a.name();
        // Declarations are skipped, so they cannot be fetched as attributes; LookupNamespace is
        // the way to read them.
        if (IsNamespaceDeclaration(name)) continue;
        auto [prefix, local] = SplitQName(name);
        if (local != localName) continue;
        // Unprefixed attributes are in no namespace, whatever the default namespace is.
        std::optional<std::string_view> ns = prefix.empty() ? std::optional<std::string_view>("") : LookupNamespace(prefix);
        if (ns && *ns == namespaceUri) return std::string_view(a.value());
    }
    return std::nullopt;
}

// Searches from the nearest declaring element outwards, so an inner declaration of a prefix hides
// an outer one.
std::optional<std::string_view> Element::LookupNamespace(std::string_view prefix) const {
    const Document::Scope* scope = node_ ? doc_->ScopeOf(node_) : nullptr;
    for (const Document::Bindings* b = scope ? scope->bindings.get() : nullptr; b; b = b->outer.get()) {
        auto it = b->declared.find(prefix);
        if (it != b->declared.end()) return it->second;
    }
    // The empty prefix succeeds with an empty URI when no default is declared, whereas an unknown
    // named prefix gives nullopt. Callers depend on that difference to tell "in no namespace" from
    // "undeclared prefix".
    if (prefix.empty()) return std::string_view();
    if (prefix == "xml") return kXmlNamespace;
    return std::nullopt;
}

std::optional<QName> Element::ResolveQName(std::string_view text) const {
    auto [prefix, local] = SplitQName(text);
    // Because the split is at the first colon, a second one ends up in the local part; this
    // refuses "a:", "a:b:c" and empty text. Surrounding whitespace is not trimmed here.
    if (local.empty() || local.find(':') != std::string_view::npos) return std::nullopt;
    auto ns = LookupNamespace(prefix);
    if (!ns) return std::nullopt;
    return QName{std::string(*ns), std::string(local)};
}

// --- Document

Document::Document() : doc_(std::make_unique<pugi::xml_document>()) {}
Document::~Document() = default;

const Document::Scope* Document::ScopeOf(const pugi::xml_node_struct* node) const {
    auto it = scopes_.find(node);
    return it == scopes_.end() ? nullptr : &it->second;
}

Result<std::unique_ptr<Document>> Document::Parse(std::string_view text, std::string_view sourceName) {
    using R = Result<std::unique_ptr<Document>>;
    std::string source(sourceName);
    std::unique_ptr<Document> doc(new Document());
    // load_buffer works on its own copy, so the caller's text need not outlive this call.
    // parse_default drops whitespace-only text; the added flag keeps it where it is the only
    // content of an element, so a value made of blanks survives.
    pugi::xml_parse_result parsed = doc->doc_->load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!parsed)
        return R::Failure(source + ": " + LineAndColumn(text, parsed.offset) + ": not well-formed XML (" +
                          parsed.description() + ")");

    for (pugi::xml_node c = doc->doc_->first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (doc->root_) return R::Failure(source + ": more than one root element");
        doc->root_ = c.internal_object();
    }
    if (!doc->root_) return R::Failure(source + ": no root element");

    // One walk over every element: depth limit, the prefixes in scope and the namespace
    // of each element, and the namespace rules pugixml does not check (declared
    // prefixes, unique attributes).
    struct Frame {
        pugi::xml_node node;
        // The root counts as depth 1.
        int depth;
        // The parent's bindings; null while no ancestor has declared anything.
        std::shared_ptr<const Bindings> inherited;
    };
    std::vector<Frame> stack{{pugi::xml_node(doc->root_), 1, nullptr}};
    std::vector<std::string_view> attributeNames;
    while (!stack.empty()) {
        Frame frame = std::move(stack.back());
        stack.pop_back();
        auto fail = [&](const std::string& why) { return R::Failure(source + ": " + PathOf(frame.node) + ": " + why); };

        std::shared_ptr<Bindings> declared;
        attributeNames.clear();
        for (pugi::xml_attribute a = frame.node.first_attribute(); a; a = a.next_attribute()) {
            std::string_view name = a.name();
            // Namespace declarations go into this list too, so that a repeated xmlns is caught by
            // the duplicate test below.
            attributeNames.push_back(name);
            if (!IsNamespaceDeclaration(name)) continue;
            // Made at the first declaration only, with the parent's bindings as the outer link; an
            // element without declarations goes on using the parent's object.
            if (!declared) declared = std::make_shared<Bindings>(Bindings{{}, frame.inherited});
            // The default namespace is stored under the empty key; otherwise the six characters of
            // "xmlns:" are cut off, so "xmlns:a" is stored under "a".
            declared->declared[name == "xmlns" ? std::string_view() : name.substr(6)] = a.value();
        }
        std::shared_ptr<const Bindings> bindings = declared ? std::move(declared) : frame.inherited;
        // Sorting puts equal names side by side, which is what adjacent_find needs.
        std::sort(attributeNames.begin(), attributeNames.end());
        auto dup = std::adjacent_find(attributeNames.begin(), attributeNames.end());
        if (dup != attributeNames.end()) return fail("attribute '" + std::string(*dup) + "' appears twice");

        // The bindings must be stored before the lookups below, because LookupNamespace finds them
        // through scopes_. The element's own declarations therefore already apply to its own name
        // and attributes.
        Scope& scope = doc->scopes_[frame.node.internal_object()];
        scope.bindings = bindings;
        Element element(frame.node.internal_object(), doc.get());
        auto [prefix, local] = SplitQName(frame.node.name());
        auto ns = element.LookupNamespace(prefix);
        if (!ns) return fail("prefix '" + std::string(prefix) + "' is not declared");
        if (local.empty()) return fail("element name has no local part");
        scope.namespaceUri = *ns;
        for (std::string_view name : attributeNames) {
            auto [attrPrefix, attrLocal] = SplitQName(name);
            if (!IsNamespaceDeclaration(name) && !attrPrefix.empty() && !element.LookupNamespace(attrPrefix))
                return fail("prefix '" + std::string(attrPrefix) + "' of attribute '" + std::string(name) +
                            "' is not declared");
        }

        // Children are pushed last to first so that they are popped, and checked, in document
        // order.
        for (pugi::xml_node c = frame.node.last_child(); c; c = c.previous_sibling()) {
            if (c.type() != pugi::node_element) continue;
            // An element at depth 100 is accepted but an element child of it is refused, and the
            // path in the message is that of the parent.
            if (frame.depth + 1 > kMaxDepth)
                return fail("elements nest deeper than " + std::to_string(kMaxDepth) + " levels");
            stack.push_back({c, frame.depth + 1, bindings});
        }
    }
    return R::Success(std::move(doc));
}

}  // namespace engine::xml
