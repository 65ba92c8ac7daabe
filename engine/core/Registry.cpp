/*
 * Holds the codecs for maths types and references, and the registry that describes component
 * types. A codec turns one JSON value into a field value and reports bad input through the
 * LoadContext. Codecs for lists of numbers share ReadFloats, while references go through the
 * context's resolvers. The registry is one process-wide list with two indexes into it, by name and
 * by C++ type.
 */
#include "engine/core/Registry.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
// Succeeds only when the count lies in min..max and each element converts. A bad element stops it
// with the earlier ones already written, so callers read into a local array and assign the field
// only on true.
bool ReadFloats(const Json& j, float* out, std::size_t min, std::size_t max, LoadContext& ctx) {
    if (!j.is_array() || j.size() < min || j.size() > max) {
        ctx.Error("expected a list of " + std::to_string(min) + (min == max ? "" : "-" + std::to_string(max)) +
                  " numbers");
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.Error("expected numbers");
            return false;
        }
        auto v = JsonNumber<float>(j[i]);
        if (!v) {
            ctx.Error("number " + j[i].dump() + " is out of range");
            return false;
        }
        out[i] = *v;
    }
    return true;
}
}  // namespace

void FieldCodec<Vector3>::Read(const Json& j, Vector3& out, LoadContext& ctx) {
    float v[3];
    if (ReadFloats(j, v, 3, 3, ctx)) out = {v[0], v[1], v[2]};
}

void FieldCodec<Vector2>::Read(const Json& j, Vector2& out, LoadContext& ctx) {
    float v[2];
    if (ReadFloats(j, v, 2, 2, ctx)) out = {v[0], v[1]};
}

void FieldCodec<Quaternion>::Read(const Json& j, Quaternion& out, LoadContext& ctx) {
    float v[3];
    if (ReadFloats(j, v, 3, 3, ctx)) out = Quaternion::Euler(v[0], v[1], v[2]);
}

Json FieldCodec<Quaternion>::Write(const Quaternion& q) {
    Vector3 e = q.eulerAngles();
    return Json::array({e.x, e.y, e.z});
}

void FieldCodec<Color>::Read(const Json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        // Digits are checked up front because strtol would turn junk into 0 and accept signs or
        // blanks.
        if ((s.size() != 6 && s.size() != 8) || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        // Takes the hex pair at characters 2i and 2i+1. "#FF8000" gives 255, 128 and 0, so about
        // (1, 0.502, 0), with alpha 1 for lack of a fourth pair.
        auto byte = [&](int i) { return float(std::strtol(s.substr(std::size_t(i) * 2, 2).c_str(), nullptr, 16)) / 255.0f; };
        out = {byte(0), byte(1), byte(2), s.size() == 8 ? byte(3) : 1.0f};
        return;
    }
    float v[4] = {0, 0, 0, 1};
    if (ReadFloats(j, v, 3, 4, ctx)) out = {v[0], v[1], v[2], v[3]};
}

void FieldCodec<Handle<GameObject>>::Read(const Json& j, Handle<GameObject>& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_string()) return ctx.Error("expected an object path");
    GameObject* go = ctx.ResolveObject(j.get<std::string>());
    if (!go) return ctx.Error("no object at '" + j.get<std::string>() + "'");
    out = Handle<GameObject>(go);
}

Json FieldCodec<Handle<GameObject>>::Write(const Handle<GameObject>& h) {
    return h ? Json(h->name()) : Json(nullptr);
}

void FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& out, LoadContext& ctx) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) return ctx.Error("expected a template path");
    // The path is stored before resolving, so Write still returns it when no template is found.
    out.path = j.get<std::string>();
    out.object = Handle<GameObject>(ctx.ResolveTemplate(out.path));
    if (!out.object) ctx.Error("no template '" + out.path + "'");
}

ComponentRegistry& ComponentRegistry::Instance() {
    // Built on the first call, so static initialisers can register types whichever source file's
    // run first.
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(ComponentType t) {
    if (byName_.count(t.name)) {
        Debug::LogError("component type '" + t.name + "' registered twice; the first one stays");
        return;
    }
    // The current size is the index that push_back will give t. Both indexes are filled first
    // because t is moved from afterwards.
    byName_[t.name] = types_.size();
    byType_[t.type] = types_.size();
    types_.push_back(std::move(t));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : &types_[it->second];
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : &types_[it->second];
}

}  // namespace engine
