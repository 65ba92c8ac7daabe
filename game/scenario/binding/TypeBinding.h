/*
 * Turns a list of member declarations into the reader, writer, comparer and checker of one type.
 * Each builder call on TypeBinding appends a MemberBinding whose lambdas hold the pointer to the
 * member, and Read, Write, Equal and Check then just walk that list. Reading accepts child
 * elements in whatever order they come, while writing follows the order of declaration, so the
 * builder calls belong in document order. Check is a separate step after Read, since absence can
 * be judged only once the children have been seen. Failures go into the shared Context, whose
 * scopes tell where they happened.
 */
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/xml/XmlDocument.h"
#include "engine/xml/XmlWriter.h"
#include "game/scenario/SchemaTypes.h"
#include "game/scenario/binding/BindingContext.h"
#include "game/scenario/binding/ValueCodecs.h"

// The declarative binding of the scenario data classes. Each type is described once,
// as a table of its members (element name, form, presence, home document); reading,
// writing, comparing and validating all follow from that table.
namespace Schemas::binding {

using engine::xml::Element;

// Read calls a Repeated member once per matching element and rejects a second Single or Wrapped
// one; attributes have passes of their own in Read and Write.
enum class Form {
    Single,    // at most one element
    Repeated,  // consecutive elements named after the member; none means absent
    Wrapped,   // one wrapper element holding item elements; an empty wrapper is an empty list
    Attribute  // an unqualified attribute of the parent element
};

// Read touches only the members it finds, so the value left in a missing Plain or Default member
// is the one the object held beforehand. Required and NonEmpty take effect in the check lambdas,
// not while reading.
enum class Presence {
    Optional,  // may be left out
    Required,  // must be there (checked after reading)
    NonEmpty,  // must be there with at least one item
    Plain,     // a value: always written; missing reads as zero
    Default,   // a value that starts at its default; missing leaves it
    Flagged    // a value with a "Specified" companion flag
};

// The part of a table that does not depend on T; the virtual destructor lets tables of different
// types be owned through this base.
class TypeBindingBase {
public:
    TypeBindingBase(SchemaDocument home, std::string_view typeName) : home_(home), typeName_(typeName) {}
    virtual ~TypeBindingBase() = default;
    SchemaDocument home() const { return home_; }
    std::string_view typeName() const { return typeName_; }

private:
    SchemaDocument home_;
    // A view, so the characters passed in must outlive the table, as those of a string literal do.
    std::string_view typeName_;
};

template <class T>
class TypeBinding;
template <class B>
class VariantSet;

// Looked up in the registry (BindingRegistry.h).
template <class T>
const TypeBinding<T>& BindingOf();
template <class B>
const VariantSet<B>& VariantsOf();

// Whole objects as elements (ObjectBinding.h). An abstract U is chosen by xsi:type.
template <class U>
bool ReadObject(Ptr<U>& out, const Element& element, Context& cx);
// The element name and home come from the member that holds the object, so one type can appear
// under different names.
template <class U>
void WriteObject(const U& object, std::string_view name, SchemaDocument home, Context& cx);
template <class U>
bool EqualObjects(const Ptr<U>& a, const Ptr<U>& b);
template <class U>
void CheckObject(const U& object, Context& cx);

// With no nested type in the primary template, ObjectPtr is false for whatever is not a Ptr. That
// is how the if constexpr branches below tell objects from values.
template <class M>
struct PtrTarget {};
template <class U>
struct PtrTarget<Ptr<U>> {
    using type = U;
};
template <class M>
concept ObjectPtr = requires { typename PtrTarget<M>::type; };

// The result is assigned after both tests have passed, so a failed read leaves out as it was and
// puts the reason in the context.
template <Value V>
bool ReadValue(V& out, const Element& element, Context& cx) {
    if (element.HasChildElements()) return cx.Fail("holds elements where a value is expected");
    auto parsed = Codec<V>::Parse(element.Text());
    if (!parsed) return cx.Fail(parsed.error());
    out = std::move(parsed.value());
    return true;
}

inline void WriteValueElement(Context& cx, SchemaDocument home, std::string_view name, const std::string& text) {
    cx.writer->StartElement(cx.Namespace(home), name);
    cx.writer->Text(text);
    cx.writer->EndElement();
}

// One row of the table. The functions hide the member's own type, so members of different types
// fit in one vector. Element forms set read and attributes set readText, the other staying empty;
// check is empty where there is nothing to verify and must be tested before it is called.
template <class T>
struct MemberBinding {
    // The lambdas capture copies of this view, so its characters must live as long as the table
    // and whatever tables inherit from it.
    std::string_view name;
    std::string_view item;  // the item element of a wrapped list
    Form form = Form::Single;
    Presence presence = Presence::Optional;
    std::function<bool(T&, const Element&, Context&)> read;        // element forms
    std::function<bool(T&, std::string_view, Context&)> readText;  // attribute form
    std::function<void(const T&, Context&)> write;
    std::function<bool(const T&, const T&)> equal;
    std::function<void(const T&, Context&)> check;
};

template <class T>
class TypeBinding : public TypeBindingBase {
public:
    using TypeBindingBase::TypeBindingBase;
    using Rule = std::function<void(const T&, Context&)>;

    // The base's members come first, as in the documents.
    template <class B>
    TypeBinding& Inherit(const TypeBinding<B>& base) {
        // The rows are copied as they stand now, so the base table must be complete before this
        // call; rows added to it later do not reach T. Calling this ahead of T's own members is
        // what puts the base's elements first when writing.
        static_assert(std::is_base_of_v<B, T>);
        for (const MemberBinding<B>& m : base.members()) {
            // A table of B works on a T: the functions take the T as its B.
            MemberBinding<T> d = NewMember(m.name, m.item, m.form, m.presence);
            // An empty std::function converts to an empty one, so an inherited row without a check
            // still tests as having none.
            d.read = m.read;
            d.readText = m.readText;
            d.write = m.write;
            d.equal = m.equal;
            d.check = m.check;
            members_.push_back(std::move(d));
        }
        for (const auto& rule : base.rules()) rules_.push_back(rule);
        return *this;
    }

    // A single element: an optional string, an object, or a plain or defaulted value.
    template <class M>
    TypeBinding& Member(std::string_view name, M T::*field, Presence presence) {
        MemberBinding<T> m = NewMember(name, {}, Form::Single, presence);
        // Copied into a local so that the lambdas capture the home itself and no pointer to this
        // table, which may then be copied or moved freely.
        SchemaDocument home = this->home();
        if constexpr (std::is_same_v<M, OptionalString>) {
            m.read = [field](T& o, const Element& e, Context& cx) {
                // Parsed into a local first, because the field is an optional that should become
                // present only when the read succeeds.
                std::string v;
                if (!ReadValue(v, e, cx)) return false;
                o.*field = std::move(v);
                return true;
            };
            m.write = [field, name, home](const T& o, Context& cx) {
                if (o.*field) WriteValueElement(cx, home, name, *(o.*field));
            };
            m.equal = [field](const T& a, const T& b) { return a.*field == b.*field; };
            m.check = [field, name, presence](const T& o, Context& cx) {
                if (presence == Presence::Required && !(o.*field)) cx.FailAt(name, "missing");
            };
        } else if constexpr (ObjectPtr<M>) {
            using U = typename PtrTarget<M>::type;
            m.read = [field](T& o, const Element& e, Context& cx) { return ReadObject<U>(o.*field, e, cx); };
            m.write = [field, name, home](const T& o, Context& cx) {
                if (o.*field) WriteObject<U>(*(o.*field), name, home, cx);
            };
            m.equal = [field](const T& a, const T& b) { return EqualObjects<U>(a.*field, b.*field); };
            m.check = [field, name, presence](const T& o, Context& cx) {
                // Absence ends the check whether or not it is a failure, as there is no object to
                // descend into.
                if (!(o.*field)) {
                    if (presence == Presence::Required) cx.FailAt(name, "missing");
                    return;
                }
                // The scope has to stay alive during CheckObject, so that a failure inside the
                // nested object is placed under this member.
                auto scope = cx.Enter(std::string(name));
                CheckObject<U>(*(o.*field), cx);
            };
        } else {
            // Values get no check here: the field itself cannot show that its element was missing.
            // Flagged is the form to use where that matters.
            static_assert(Value<M>, "a single member is a string, an object or a value");
            m.read = [field](T& o, const Element& e, Context& cx) { return ReadValue(o.*field, e, cx); };
            m.write = [field, name, home](const T& o, Context& cx) {
                WriteValueElement(cx, home, name, Codec<M>::Format(o.*field));
            };
            m.equal = [field](const T& a, const T& b) { return Codec<M>::Equal(a.*field, b.*field); };
        }
        members_.push_back(std::move(m));
        return *this;
    }

    // A value within a limit, checked after reading: the limit names what is wrong, or
    // gives the empty text.
    template <Value V>
    TypeBinding& Member(std::string_view name, V T::*field, Presence presence, std::string (*limit)(const V&)) {
        // The plain overload appends the row, and back() is then that same row. For a value it
        // carries no check yet, so nothing is overwritten.
        Member(name, field, presence);
        // The limit also runs when the element was missing, so the value the member starts with
        // must itself lie within the limit.
        members_.back().check = [field, name, limit](const T& o, Context& cx) {
            std::string why = limit(o.*field);
            if (!why.empty()) cx.FailAt(name, why);
        };
        return *this;
    }

    // A value whose presence is kept in its "Specified" flag.
    template <Value V>
    TypeBinding& Flagged(std::string_view name, V T::*field, bool T::*flag) {
        MemberBinding<T> m = NewMember(name, {}, Form::Single, Presence::Flagged);
        SchemaDocument home = this->home();
        m.read = [field, flag](T& o, const Element& e, Context& cx) {
            if (!ReadValue(o.*field, e, cx)) return false;
            // Raised after the value has parsed, so a failed read does not mark the field as
            // specified.
            o.*flag = true;
            return true;
        };
        m.write = [field, flag, name, home](const T& o, Context& cx) {
            // With the flag down nothing is written, whatever the field holds.
            if (o.*flag) WriteValueElement(cx, home, name, Codec<V>::Format(o.*field));
        };
        m.equal = [field, flag](const T& a, const T& b) {
            return a.*flag == b.*flag && Codec<V>::Equal(a.*field, b.*field);
        };
        members_.push_back(std::move(m));
        return *this;
    }

    // Items directly inside the parent, each named after the member.
    template <class I>
    TypeBinding& Repeated(std::string_view name, OptionalList<I> T::*field, Presence presence) {
        MemberBinding<T> m = NewMember(name, {}, Form::Repeated, presence);
        SchemaDocument home = this->home();
        m.read = [field](T& o, const Element& e, Context& cx) {
            I item{};
            if (!ReadItem(item, e, cx)) return false;
            // This runs once per element, so the first one creates the list and a document with
            // none leaves it absent.
            if (!(o.*field)) (o.*field).emplace();
            (o.*field)->push_back(std::move(item));
            return true;
        };
        m.write = [field, name, home](const T& o, Context& cx) {
            if (o.*field)
                for (const I& item : *(o.*field)) WriteItem(item, name, home, cx);
        };
        m.equal = [field](const T& a, const T& b) { return ListsEqual(a.*field, b.*field); };
        m.check = [field, name, presence](const T& o, Context& cx) {
            // Absent and empty are treated alike, since neither writes an element and a reader
            // could not tell them apart.
            if (!(o.*field) || (o.*field)->empty()) {
                if (presence == Presence::NonEmpty) cx.FailAt(name, "missing (at least one is needed)");
                return;
            }
            for (std::size_t i = 0; i < (o.*field)->size() && !cx.Failed(); ++i) {
                // Positions are reported from 1, as Read does: the entry at index 0 is item 1 in
                // both.
                auto scope = cx.EnterItem(name, i + 1);
                CheckItem((*(o.*field))[i], cx);
            }
        };
        members_.push_back(std::move(m));
        return *this;
    }

    // A track's events: repeated, and each no earlier than the one before, since
    // playback walks them as a queue.
    template <class E>
    TypeBinding& Events(std::string_view name, OptionalList<Ptr<E>> T::*field, Presence presence) {
        // Repeated checks the entries one at a time. Their order concerns pairs of entries, so it
        // is added as a rule, which runs once the member checks have passed.
        Repeated(name, field, presence);
        return Check([field, name](const T& track, Context& cx) {
            if (!(track.*field)) return;
            const auto& list = *(track.*field);
            for (std::size_t i = 1; i < list.size(); ++i) {
                // Comparing neighbours is enough to prove the whole order. With times 10, 20, 15
                // the pair at i = 2 fails and is reported as entry 3, while equal times pass. A
                // null entry has no time to compare and is skipped here; CheckItem reports it.
                if (!list[i] || !list[i - 1] || !(list[i]->TimeStamp < list[i - 1]->TimeStamp)) continue;
                cx.FailAt(std::string(name) + "[" + std::to_string(i + 1) + "]/TimeStamp",
                          "earlier than the event before it (" + Codec<engine::DateTime>::Format(list[i]->TimeStamp) +
                              " < " + Codec<engine::DateTime>::Format(list[i - 1]->TimeStamp) + ")");
                return;
            }
        });
    }

    // One wrapper element holding an item element per entry.
    template <class U>
    TypeBinding& Wrapped(std::string_view name, std::string_view itemName, OptionalList<Ptr<U>> T::*field,
                         Presence presence) {
        MemberBinding<T> m = NewMember(name, itemName, Form::Wrapped, presence);
        SchemaDocument home = this->home();
        m.read = [field, itemName, home](T& o, const Element& e, Context& cx) {
            // Created before the children are looked at, so the wrapper alone makes the list
            // present, and items held earlier are dropped.
            auto& list = (o.*field).emplace();
            std::size_t index = 0;
            for (Element c = e.FirstChildElement(); c; c = c.NextSiblingElement()) {
                // Skipped elements do not advance index, so reported positions count matching
                // items only.
                if (c.LocalName() != itemName || c.NamespaceUri() != cx.Namespace(home)) continue;
                auto scope = cx.EnterItem(itemName, ++index);
                Ptr<U> item;
                if (!ReadObject<U>(item, c, cx)) return false;
                list.push_back(std::move(item));
            }
            return true;
        };
        m.write = [field, name, itemName, home](const T& o, Context& cx) {
            if (!(o.*field)) return;
            cx.writer->StartElement(cx.Namespace(home), name);
            // A null entry is left out, so such a list would read back shorter than it was; the
            // check below reports null entries.
            for (const Ptr<U>& item : *(o.*field))
                if (item) WriteObject<U>(*item, itemName, home, cx);
            cx.writer->EndElement();
        };
        m.equal = [field](const T& a, const T& b) { return ListsEqual(a.*field, b.*field); };
        m.check = [field, name, itemName, presence](const T& o, Context& cx) {
            // Unlike a repeated list, a wrapped one can be absent or empty as two separate cases.
            // Absence fails for each presence but Optional, an empty list for NonEmpty alone.
            if (!(o.*field)) {
                if (presence != Presence::Optional) cx.FailAt(name, "missing");
                return;
            }
            if ((o.*field)->empty() && presence == Presence::NonEmpty) cx.FailAt(name, "is empty");
            auto scope = cx.Enter(std::string(name));
            for (std::size_t i = 0; i < (o.*field)->size() && !cx.Failed(); ++i) {
                auto item = cx.EnterItem(itemName, i + 1);
                CheckItem((*(o.*field))[i], cx);
            }
        };
        members_.push_back(std::move(m));
        return *this;
    }

    template <Value V>
    TypeBinding& Attribute(std::string_view name, V T::*field) {
        // The presence is fixed: a missing attribute leaves the field alone and is not reported,
        // while write puts the attribute out each time, even at its default.
        MemberBinding<T> m = NewMember(name, {}, Form::Attribute, Presence::Default);
        m.readText = [field](T& o, std::string_view text, Context& cx) {
            auto parsed = Codec<V>::Parse(text);
            if (!parsed) return cx.Fail(parsed.error());
            o.*field = parsed.value();
            return true;
        };
        m.write = [field, name](const T& o, Context& cx) { cx.writer->Attribute(name, Codec<V>::Format(o.*field)); };
        m.equal = [field](const T& a, const T& b) { return Codec<V>::Equal(a.*field, b.*field); };
        members_.push_back(std::move(m));
        return *this;
    }

    // A limit checked after reading, beyond the members' presence.
    TypeBinding& Check(Rule rule) {
        // Rules run in the order they were added, so those taken over by an earlier Inherit come
        // first.
        rules_.push_back(std::move(rule));
        return *this;
    }

    const std::vector<MemberBinding<T>>& members() const { return members_; }
    const std::vector<Rule>& rules() const { return rules_; }

    // Fills obj from the children (and attributes) of element, in any order; elements
    // of other namespaces and unknown names are skipped.
    bool Read(T& obj, const Element& element, Context& cx) const {
        const std::string& ns = cx.Namespace(home());
        for (const MemberBinding<T>& m : members_) {
            // Attributes are looked up by going through the table, children below by going through
            // the document. That is why child order is free and an unknown attribute goes
            // unnoticed.
            if (m.form != Form::Attribute) continue;
            if (auto text = element.Attribute("", m.name)) {
                auto scope = cx.Enter("@" + std::string(m.name));
                if (!m.readText(obj, *text, cx)) return false;
            }
        }
        // One counter per row, used both to number repeated items and to catch a second occurrence
        // of the other element forms.
        std::vector<std::size_t> seen(members_.size(), 0);
        for (Element c = element.FirstChildElement(); c; c = c.NextSiblingElement()) {
            if (c.NamespaceUri() != ns) continue;
            std::size_t i = Find(c.LocalName());
            if (i == members_.size()) continue;
            const MemberBinding<T>& m = members_[i];
            // Repeated items need not be adjacent: for the children a, b, a the second a is still
            // counted as item 2.
            std::size_t count = ++seen[i];
            if (m.form == Form::Repeated) {
                auto scope = cx.EnterItem(m.name, count);
                if (!m.read(obj, c, cx)) return false;
                continue;
            }
            auto scope = cx.Enter(std::string(m.name));
            // Tested before the read, so the duplicate does not overwrite what the first element
            // supplied.
            if (count > 1) return cx.Fail("appears more than once");
            if (!m.read(obj, c, cx)) return false;
        }
        // Success means that what was present could be read; missing members are left for Check to
        // find.
        return true;
    }

    void Write(const T& obj, Context& cx) const {
        // Attributes belong to the start tag, which can take no more of them once content follows,
        // so they are written in a first pass. The caller must already have opened the parent
        // element. Both passes keep the table's order.
        for (const MemberBinding<T>& m : members_)
            if (m.form == Form::Attribute) m.write(obj, cx);
        for (const MemberBinding<T>& m : members_)
            if (m.form != Form::Attribute) m.write(obj, cx);
    }

    bool Equal(const T& a, const T& b) const {
        for (const MemberBinding<T>& m : members_)
            if (!m.equal(a, b)) return false;
        return true;
    }

    void Check(const T& obj, Context& cx) const {
        for (const MemberBinding<T>& m : members_) {
            // Stopping at the first failure keeps later checks from adding to it, and lets a rule
            // count on the member checks having passed.
            if (cx.Failed()) return;
            if (m.check) m.check(obj, cx);
        }
        for (const Rule& rule : rules_) {
            if (cx.Failed()) return;
            rule(obj, cx);
        }
    }

private:
    static MemberBinding<T> NewMember(std::string_view name, std::string_view item, Form form, Presence presence) {
        MemberBinding<T> m;
        m.name = name;
        m.item = item;
        m.form = form;
        m.presence = presence;
        return m;
    }

    // Attributes are passed over, so an attribute and an element may share a name. Of two element
    // rows with one name the first is found. An unknown name gives members_.size(), one past the
    // last index, which callers must test before indexing.
    std::size_t Find(std::string_view localName) const {
        for (std::size_t i = 0; i < members_.size(); ++i)
            if (members_[i].form != Form::Attribute && members_[i].name == localName) return i;
        return members_.size();
    }

    // Chosen at compile time, so Repeated can serve lists of objects and lists of values with the
    // same lambdas.
    template <class I>
    static bool ReadItem(I& item, const Element& e, Context& cx) {
        if constexpr (ObjectPtr<I>) return ReadObject<typename PtrTarget<I>::type>(item, e, cx);
        else return ReadValue(item, e, cx);
    }
    template <class I>
    static void WriteItem(const I& item, std::string_view name, SchemaDocument home, Context& cx) {
        if constexpr (ObjectPtr<I>) {
            if (item) WriteObject<typename PtrTarget<I>::type>(*item, name, home, cx);
        } else {
            WriteValueElement(cx, home, name, Codec<I>::Format(item));
        }
    }
    template <class I>
    static bool ItemsEqual(const I& a, const I& b) {
        if constexpr (ObjectPtr<I>) return EqualObjects<typename PtrTarget<I>::type>(a, b);
        else return Codec<I>::Equal(a, b);
    }
    template <class I>
    static bool ListsEqual(const OptionalList<I>& a, const OptionalList<I>& b) {
        // An absent list differs from an empty one. After this line both are present or both
        // absent, so testing a alone is enough.
        if (a.has_value() != b.has_value()) return false;
        if (!a) return true;
        if (a->size() != b->size()) return false;
        for (std::size_t i = 0; i < a->size(); ++i)
            if (!ItemsEqual((*a)[i], (*b)[i])) return false;
        return true;
    }
    template <class I>
    static void CheckItem(const I& item, Context& cx) {
        // A value has nothing left to verify once parsed, but an object entry can be null, for
        // instance in a list filled by code.
        if constexpr (ObjectPtr<I>) {
            if (!item) cx.Fail("is an empty entry");
            else CheckObject<typename PtrTarget<I>::type>(*item, cx);
        }
    }

    // The order is the writing order, and Read's counters use the same indexes.
    std::vector<MemberBinding<T>> members_;
    std::vector<Rule> rules_;
};

}  // namespace Schemas::binding
