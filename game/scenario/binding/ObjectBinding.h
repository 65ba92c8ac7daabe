/*
 * Moves whole objects between memory and XML, and compares and checks them, by finding the right
 * table for each class. The four templates choose at compile time between the class's own table
 * and its variant set. Tables are looked up when a template runs and not when it is registered, so
 * types may refer to each other, or to themselves, whatever the order of registration.
 */
#pragma once
#include "engine/xml/XmlValues.h"
#include "game/scenario/binding/BindingRegistry.h"

// Objects as elements. A concrete type reads and writes its own table; an abstract
// one goes through its variants, chosen by the element's xsi:type when reading and
// written with it.
namespace Schemas::binding {

// Keeps text quoted from a document from swamping a message: 80 characters become the first 60 and
// three dots, while exactly 60 stay whole.
inline std::string Shortened(std::string_view text) {
    return text.size() > 60 ? std::string(text.substr(0, 60)) + "..." : std::string(text);
}

// Assigns out only after the whole object has been read, so a failure leaves the caller's pointer
// as it was.
template <class U>
bool ReadObject(Ptr<U>& out, const Element& element, Context& cx) {
    if constexpr (std::is_abstract_v<U>) {
        const VariantSet<U>& variants = VariantsOf<U>();
        auto marker = element.Attribute(engine::xml::kXsiNamespace, "type");
        if (!marker) return cx.Fail("xsi:type is missing (" + variants.Names() + " expected)");
        std::string_view text = engine::xml::TrimXmlSpace(*marker);
        // The prefix is resolved through the element's own declarations, so documents may use
        // different prefixes for the same namespace.
        auto name = element.ResolveQName(text);
        if (!name) return cx.Fail("xsi:type '" + Shortened(text) + "' uses an undeclared prefix");
        const auto* entry = variants.Find(name->namespaceUri, name->localName, cx);
        if (!entry)
            return cx.Fail("xsi:type '" + Shortened(text) + "' (namespace '" + Shortened(name->namespaceUri) +
                           "') is not an allowed kind of " + std::string(variants.baseName()) + " (" +
                           variants.Names() + ")");
        Ptr<U> object = entry->make();
        if (!entry->read(*object, element, cx)) return false;
        out = std::move(object);
    } else {
        auto object = std::make_shared<U>();
        if (!BindingOf<U>().Read(*object, element, cx)) return false;
        out = std::move(object);
    }
    return true;
}

template <class U>
void WriteObject(const U& object, std::string_view name, SchemaDocument home, Context& cx) {
    cx.writer->StartElement(cx.Namespace(home), name);
    if constexpr (std::is_abstract_v<U>) {
        if (const auto* entry = VariantsOf<U>().Find(object)) {
            const TypeBindingBase& variant = entry->binding();
            // Must come before the content is written, because attributes belong to the start tag.
            // ReadObject needs this mark to choose the class again.
            cx.writer->TypeAttribute(cx.Namespace(variant.home()), variant.typeName());
            entry->write(object, cx);
        }
    } else {
        BindingOf<U>().Write(object, cx);
    }
    cx.writer->EndElement();
}

template <class U>
bool EqualObjects(const Ptr<U>& a, const Ptr<U>& b) {
    // Two missing objects are equal; one missing and one present are not.
    if (!a || !b) return !a && !b;
    if constexpr (std::is_abstract_v<U>) {
        // The entry casts both objects to the class of the first, so differing classes have to be
        // ruled out before it is called.
        if (typeid(*a) != typeid(*b)) return false;
        const auto* entry = VariantsOf<U>().Find(*a);
        return entry && entry->equal(*a, *b);
    } else {
        return BindingOf<U>().Equal(*a, *b);
    }
}

template <class U>
void CheckObject(const U& object, Context& cx) {
    if constexpr (std::is_abstract_v<U>) {
        // Catches an object built in code whose class is not among the variants, which reading
        // can't produce.
        if (const auto* entry = VariantsOf<U>().Find(object)) entry->check(object, cx);
        else cx.Fail("is not an allowed kind of " + std::string(VariantsOf<U>().baseName()));
    } else {
        BindingOf<U>().Check(object, cx);
    }
}

}  // namespace Schemas::binding
