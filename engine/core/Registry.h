/*
 * Describes component types at run time, so that they can be created by name and have their fields
 * read, written and copied without the caller knowing the class. Register builds a ComponentType
 * from a factory and the class's Reflect, which hands its members to a FieldList. The list wraps
 * each member in closures around the FieldCodec for its type. Reading resolves references and
 * reports errors through a LoadContext; copying redirects object references through a CloneMap.
 * The macros at the end register a class from a static initialiser, and code then looks it up with
 * Find.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonNumber.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

using Json = nlohmann::json;

// How references in a scene file resolve: a path from the file's top-level objects
// ("PlaneAndPlaceholders/C07"), or a template resource for template fields.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual GameObject* ResolveObject(std::string_view path) = 0;
    virtual GameObject* ResolveTemplate(std::string_view resourcePath) = 0;
    virtual void Error(std::string message) = 0;
};

// Maps source objects and components to their clones while cloning a tree.
struct CloneMap {
    // Keyed by the address of the Object base, which is why Remap converts to Object before it
    // searches.
    std::unordered_map<const Object*, Object*> map;
    template <class T>
    T* Remap(T* p) const {
        if (!p) return nullptr;
        auto it = map.find(static_cast<const Object*>(p));
        // An object without a clone maps to itself, so a reference that leaves the cloned tree
        // keeps pointing at the original target.
        return it == map.end() ? p : static_cast<T*>(it->second);
    }
};

// Reads, writes and copies one field type. Specialise for types of your own.
template <class M, class = void>
struct FieldCodec;

// Numbers and bools convert into each other. On an error the field keeps the value it had,
// normally the default from the component's constructor.
template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_arithmetic_v<M>>> {
    static void Read(const Json& j, M& out, LoadContext& ctx) {
        if constexpr (std::is_same_v<M, bool>) {
            // Any number other than zero counts as true, so 2 and 0.5 both set the flag.
            if (j.is_boolean()) out = j.get<bool>();
            else if (j.is_number()) out = j.get<double>() != 0;
            else ctx.Error("expected a bool");
        } else {
            if (j.is_number()) {
                // An empty result means the number does not fit M; it is reported and out stays
                // untouched.
                if (auto v = JsonNumber<M>(j)) out = *v;
                else ctx.Error("number " + j.dump() + " is out of range");
            } else if (j.is_boolean()) {
                out = M(j.get<bool>());
            } else {
                ctx.Error("expected a number");
            }
        }
    }
    static Json Write(const M& v) { return v; }
    static void Copy(const M& src, M& dst, const CloneMap&) { dst = src; }
};

// Enumerations are stored as plain integers, so renumbering the enumerators changes what existing
// files mean. A value such as 2.0 is refused, because JSON keeps it as a floating-point number.
template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_enum_v<M>>> {
    static void Read(const Json& j, M& out, LoadContext& ctx) {
        auto v = j.is_number_integer() ? JsonNumber<int>(j) : std::nullopt;
        if (v) out = M(*v);
        else ctx.Error("expected an enumeration value (integer)");
    }
    static Json Write(const M& v) { return int(v); }
    static void Copy(const M& src, M& dst, const CloneMap&) { dst = src; }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const Json& j, std::string& out, LoadContext& ctx) {
        if (j.is_string()) out = j.get<std::string>();
        else ctx.Error("expected a text");
    }
    static Json Write(const std::string& v) { return v; }
    static void Copy(const std::string& src, std::string& dst, const CloneMap&) { dst = src; }
};

template <>
struct FieldCodec<Vector3> {
    static void Read(const Json& j, Vector3& out, LoadContext& ctx);
    static Json Write(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
    static void Copy(const Vector3& src, Vector3& dst, const CloneMap&) { dst = src; }
};
template <>
struct FieldCodec<Vector2> {
    static void Read(const Json& j, Vector2& out, LoadContext& ctx);
    static Json Write(const Vector2& v) { return Json::array({v.x, v.y}); }
    static void Copy(const Vector2& src, Vector2& dst, const CloneMap&) { dst = src; }
};
// Euler degrees in files.
template <>
struct FieldCodec<Quaternion> {
    static void Read(const Json& j, Quaternion& out, LoadContext& ctx);
    static Json Write(const Quaternion& q);
    static void Copy(const Quaternion& src, Quaternion& dst, const CloneMap&) { dst = src; }
};
// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static void Read(const Json& j, Color& out, LoadContext& ctx);
    static Json Write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
    static void Copy(const Color& src, Color& dst, const CloneMap&) { dst = src; }
};

// An object reference: a path in the file; a clone keeps references into its own tree.
template <>
struct FieldCodec<Handle<GameObject>> {
    static void Read(const Json& j, Handle<GameObject>& out, LoadContext& ctx);
    static Json Write(const Handle<GameObject>& h);
    static void Copy(const Handle<GameObject>& src, Handle<GameObject>& dst, const CloneMap& m) {
        dst = Handle<GameObject>(m.Remap(src.get()));
    }
};

// A component reference: the path of its object; the first component of the type there.
template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void Read(const Json& j, Handle<T>& out, LoadContext& ctx) {
        // Cleared first, so a failed read leaves a null reference. The object codec differs: it
        // keeps the old reference on an error.
        out.reset();
        Handle<GameObject> object;
        // The object codec does the path lookup and reports its own errors, which leaves only the
        // component search to this one.
        FieldCodec<Handle<GameObject>>::Read(j, object, ctx);
        GameObject* go = object.get();
        if (!go) return;  // null, or already reported
        T* c = go->GetComponent<T>();
        // Reading j as a string holds here: an object was found, and the object codec finds one
        // only for a string.
        if (!c) return ctx.Error("object '" + j.get<std::string>() + "' has no component of the field's type");
        out = Handle<T>(c);
    }
    static Json Write(const Handle<T>& h) {
        return h ? Json(h->gameObject().name()) : Json(nullptr);
    }
    static void Copy(const Handle<T>& src, Handle<T>& dst, const CloneMap& m) {
        dst = Handle<T>(m.Remap(src.get()));
    }
};

// Lists work for element types that have a codec of their own, including references, which are
// remapped one by one on Copy.
template <class E>
struct FieldCodec<std::vector<E>> {
    static void Read(const Json& j, std::vector<E>& out, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Error("expected a list");
        // Clearing before resizing gives each element a fresh default instead of an old value.
        // Reading [1, "x", 3] into a vector of int reports one error and leaves 1, 0, 3, so later
        // elements keep their positions.
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<E>::Read(j[i], out[i], ctx);
    }
    static Json Write(const std::vector<E>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldCodec<E>::Write(e));
        return a;
    }
    static void Copy(const std::vector<E>& src, std::vector<E>& dst, const CloneMap& m) {
        // Elements already in dst are overwritten in place; the resize drops extra ones or adds
        // defaults.
        dst.resize(src.size());
        for (std::size_t i = 0; i < src.size(); ++i) FieldCodec<E>::Copy(src[i], dst[i], m);
    }
};

// A template reference ("Prefabs/X"): the stored template object.
struct TemplateRef {
    std::string path;
    Handle<GameObject> object;
    GameObject* get() const { return object.get(); }
};
template <>
struct FieldCodec<TemplateRef> {
    static void Read(const Json& j, TemplateRef& out, LoadContext& ctx);
    // Only the path is written; the object is looked up again from it on reading.
    static Json Write(const TemplateRef& t) { return t.path; }
    // No remapping: the clone refers to the same stored template as its source.
    static void Copy(const TemplateRef& src, TemplateRef& dst, const CloneMap&) { dst = src; }
};

// One field with its class and type hidden behind functions. They cast the Component to the class
// that was registered without checking it, so pass only components of that class; for copy, this
// goes for both source and target.
struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, LoadContext&)> read;
    std::function<Json(const Component&)> write;
    std::function<void(const Component&, Component&, const CloneMap&)> copy;
};

struct ComponentType {
    std::string name;
    // type_index has no default constructor, so void stands in until Register sets the real type.
    std::type_index type{typeid(void)};
    // Empty when the class is abstract or has no default constructor. Test it before calling; the
    // fields are still listed for such a type.
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    // A linear search by exact name, null when there is no such field. The pointer goes into the
    // fields vector, so it lasts only while that vector is unchanged.
    const FieldInfo* FindField(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

// Collects the named fields of a component type; a class lists them in
//   template <class F> static void Reflect(F& f) { Base::Reflect(f); f("speed", &Me::speed); }
template <class T>
class FieldList {
public:
    // Keeps a reference to the caller's vector, which must outlive the list.
    explicit FieldList(std::vector<FieldInfo>& out) : out_(out) {}
    // C may be a base of T, because a derived class passes the same list on to Base::Reflect. The
    // closures still cast to T, the class being registered, and reach the inherited member from
    // there.
    template <class C, class M>
    FieldList& operator()(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "field of another class");
        FieldInfo f;
        f.name = name;
        f.read = [member](Component& c, const Json& j, LoadContext& ctx) {
            FieldCodec<M>::Read(j, static_cast<T&>(c).*member, ctx);
        };
        f.write = [member](const Component& c) { return FieldCodec<M>::Write(static_cast<const T&>(c).*member); };
        f.copy = [member](const Component& s, Component& d, const CloneMap& m) {
            FieldCodec<M>::Copy(static_cast<const T&>(s).*member, static_cast<T&>(d).*member, m);
        };
        // A name listed again replaces the earlier entry in its old position. If Base lists
        // "speed" and the derived class lists its own "speed" after calling Base::Reflect, the
        // derived member wins and the name stays unique.
        for (auto& existing : out_)
            if (existing.name == f.name) {
                existing = std::move(f);
                return *this;
            }
        out_.push_back(std::move(f));
        return *this;
    }

private:
    std::vector<FieldInfo>& out_;
};

// True when T::Reflect can be called with a FieldList<T>, which includes a Reflect inherited from
// a base. Otherwise the type is registered without fields.
template <class T, class = void>
struct HasReflect : std::false_type {};
template <class T>
struct HasReflect<T, std::void_t<decltype(T::template Reflect<FieldList<T>>(std::declval<FieldList<T>&>()))>>
    : std::true_type {};

// Type name -> factory + fields, for scene files and cloning.
class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    // Returns true even if Add refuses a duplicate name: the result exists only so that the call
    // can initialise a static variable.
    template <class T>
    bool Register(const char* name) {
        ComponentType t;
        t.name = name;
        t.type = std::type_index(typeid(T));
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t.make = [] {
                auto c = std::unique_ptr<Component>(new T());
                detail::ComponentSteps::Note<T>(*c);
                return c;
            };
        if constexpr (HasReflect<T>::value) {
            FieldList<T> list(t.fields);
            T::Reflect(list);
        }
        Add(std::move(t));
        return true;
    }

    // Null when unknown. The pointer goes into types_, so a later registration can invalidate it;
    // do not keep it while types are still being added.
    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;

private:
    void Add(ComponentType t);
    // Both maps hold positions in types_ instead of pointers, since the vector may move its
    // elements as it grows. A class registered under two names is found by type under the later
    // one.
    std::unordered_map<std::string, std::size_t> byName_;
    std::unordered_map<std::type_index, std::size_t> byType_;
    std::vector<ComponentType> types_;
};

}  // namespace engine

// One line next to a component class makes it usable in scene files and clonable
// with its fields:   CABINDRILL_COMPONENT(Door)
#define CABINDRILL_COMPONENT(Type)                                                               \
    static const bool cabindrill_registered_##Type [[maybe_unused]] =                            \
        ::engine::ComponentRegistry::Instance().Register<Type>(#Type)
// For a class that is used in scenes under a qualified name: CABINDRILL_COMPONENT_AS(ns::X, X)
#define CABINDRILL_COMPONENT_AS(Type, Name)                                                      \
    static const bool cabindrill_registered_##Name [[maybe_unused]] =                            \
        ::engine::ComponentRegistry::Instance().Register<Type>(#Name)
