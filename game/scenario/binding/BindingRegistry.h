/*
 * Keeps two maps keyed by C++ class: one leads from a type to the table that reads, writes,
 * compares and checks it, the other from a base to the set of classes allowed in its place. The
 * register functions fill both through Add and AddVariants while Instance() is building the
 * registry. Afterwards BindingOf and VariantsOf give read-only access, and asking for a class that
 * was not registered ends the program in Missing.
 */
#pragma once
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "game/scenario/binding/TypeBinding.h"

namespace Schemas::binding {

// Lets sets for different bases share one map; the virtual destructor is needed because the map
// deletes them through this type.
class VariantSetBase {
public:
    virtual ~VariantSetBase() = default;
};

// The allowed variants of an abstract type, found by their xsi:type name (qualified
// by each variant's home namespace) when reading and by their class when writing.
template <class B>
class VariantSet : public VariantSetBase {
public:
    // One variant with its class erased. The functions cast the base straight back to the variant
    // class without a test, so callers must pick the entry by the object's real class first. The
    // binding is fetched by a function because the registry is still being built when the entry is
    // made.
    struct Entry {
        std::type_index type;
        const TypeBindingBase& (*binding)();
        Ptr<B> (*make)();
        bool (*read)(B&, const Element&, Context&);
        void (*write)(const B&, Context&);
        bool (*equal)(const B&, const B&);
        void (*check)(const B&, Context&);
    };

    explicit VariantSet(std::string_view baseName) : baseName_(baseName) {}

    template <class V>
    VariantSet& Variant() {
        static_assert(std::is_base_of_v<B, V>);
        entries_.push_back(Entry{
            std::type_index(typeid(V)),
            []() -> const TypeBindingBase& { return BindingOf<V>(); },
            []() -> Ptr<B> { return std::make_shared<V>(); },
            [](B& o, const Element& e, Context& cx) { return BindingOf<V>().Read(static_cast<V&>(o), e, cx); },
            [](const B& o, Context& cx) { BindingOf<V>().Write(static_cast<const V&>(o), cx); },
            [](const B& a, const B& b) {
                return BindingOf<V>().Equal(static_cast<const V&>(a), static_cast<const V&>(b));
            },
            [](const B& o, Context& cx) { BindingOf<V>().Check(static_cast<const V&>(o), cx); },
        });
        return *this;
    }

    // Both parts must match: the right local name in another namespace finds nothing.
    const Entry* Find(std::string_view namespaceUri, std::string_view typeName, const Context& cx) const {
        for (const Entry& e : entries_) {
            const TypeBindingBase& b = e.binding();
            if (b.typeName() == typeName && cx.Namespace(b.home()) == namespaceUri) return &e;
        }
        return nullptr;
    }
    // Compares the exact run-time class, so a class derived from a variant is not found unless it
    // is listed itself.
    const Entry* Find(const B& object) const {
        for (const Entry& e : entries_)
            if (e.type == std::type_index(typeid(object))) return &e;
        return nullptr;
    }

    std::string_view baseName() const { return baseName_; }
    // "ChoiceBehaviorType or SequenceBehaviorType", for messages.
    std::string Names() const {
        // Three variants A, B and C give "A, B or C": only the last one is joined with "or".
        std::string out;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (i) out += i + 1 == entries_.size() ? " or " : ", ";
            out += entries_[i].binding().typeName();
        }
        return out;
    }

private:
    // Only a view is kept, so the name must outlive the set; the tables pass string literals.
    std::string_view baseName_;
    std::vector<Entry> entries_;
};

// Every type's binding, built once on first use from the tables of the five documents.
class Registry {
public:
    static const Registry& Instance();

    template <class T>
    TypeBinding<T>& Add(SchemaDocument home, std::string_view typeName) {
        auto binding = std::make_unique<TypeBinding<T>>(home, typeName);
        auto& ref = *binding;
        // Adding the same class again destroys the earlier binding and leaves references to it
        // dangling. Adding other classes is harmless, since a rehash moves the owning pointers and
        // not the bindings.
        types_[std::type_index(typeid(T))] = std::move(binding);
        return ref;
    }
    template <class B>
    VariantSet<B>& AddVariants(std::string_view baseName) {
        auto set = std::make_unique<VariantSet<B>>(baseName);
        auto& ref = *set;
        variants_[std::type_index(typeid(B))] = std::move(set);
        return ref;
    }

    template <class T>
    const TypeBinding<T>& Type() const {
        auto it = types_.find(std::type_index(typeid(T)));
        if (it == types_.end()) Missing(typeid(T).name());
        // The cast holds because Add is what fills the map, and it stores a TypeBinding<T> under
        // T's own key.
        return static_cast<const TypeBinding<T>&>(*it->second);
    }
    template <class B>
    const VariantSet<B>& Variants() const {
        auto it = variants_.find(std::type_index(typeid(B)));
        if (it == variants_.end()) Missing(typeid(B).name());
        return static_cast<const VariantSet<B>&>(*it->second);
    }

private:
    // A type without a table is a build mistake, never a document's: stop loudly.
    [[noreturn]] static void Missing(const char* type) {
        std::fprintf(stderr, "scenario binding: no table for %s\n", type);
        std::abort();
    }

    std::unordered_map<std::type_index, std::unique_ptr<TypeBindingBase>> types_;
    std::unordered_map<std::type_index, std::unique_ptr<VariantSetBase>> variants_;
};

template <class T>
const TypeBinding<T>& BindingOf() {
    return Registry::Instance().Type<T>();
}
template <class B>
const VariantSet<B>& VariantsOf() {
    return Registry::Instance().Variants<B>();
}

// The tables, one function per document (registered in this order: bases before the
// types that inherit from them).
void RegisterPersonBehaviorBindings(Registry& r);
void RegisterComplexBehaviorBindings(Registry& r);
void RegisterTrackBindings(Registry& r);
void RegisterEmergencyScenarioBindings(Registry& r);
void RegisterAircraftDefinitionBindings(Registry& r);
void RegisterBrimlowScenarioBindings(Registry& r);

}  // namespace Schemas::binding
