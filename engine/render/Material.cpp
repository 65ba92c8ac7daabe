/*
 * Keeps a material's values in named slots and converts materials to and from JSON. One slot can
 * hold a colour, a texture with offset and scale, and a float under the same name; its kind bits
 * tell which of them count as present. The typed getters and setters all pass through Find and At,
 * and a shader's defaults fill only what has not been set. Load keeps materials read from files in
 * the current RenderWorld, so one path yields one shared object, while inline descriptions go
 * straight through FromJson. A material's asset path decides whether it is saved as a reference or
 * written out in full.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/JsonKeys.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {
// Reads a colour through the scene codec, collecting its complaint.
struct ErrorCollector : LoadContext {
    // Holds the first complaint only; empty after a read means there was none.
    std::string error;
    GameObject* ResolveObject(std::string_view) override { return nullptr; }
    GameObject* ResolveTemplate(std::string_view) override { return nullptr; }
    void Error(std::string message) override {
        if (error.empty()) error = std::move(message);
    }
};

// Accepts exactly two numbers and leaves out untouched otherwise.
bool ReadVector2(const Json& j, Vector2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}
}  // namespace

Material::Material(const Shader& shader, std::string name) : name_(std::move(name)), shader_(&shader) {
    AddDefaults(shader);
}

MaterialPtr Material::Create(std::string_view shaderName, std::string name) {
    const Shader* s = Shader::Find(shaderName);
    if (!s) {
        Debug::LogError("No shader named '" + std::string(shaderName) + "'");
        return nullptr;
    }
    return std::make_shared<Material>(*s, std::move(name));
}

MaterialPtr Material::Instantiate() const {
    // The slots are copied by value, so later changes to the copy leave the source alone; the
    // textures themselves stay shared through their pointers.
    auto copy = std::make_shared<Material>(*this);
    copy->name_ = name_ + " (Instance)";
    // Without this the copy would be saved as a reference to the source's file and its own changes
    // would be lost.
    copy->assetPath_.clear();
    // The copy gives its own warnings, under its new name.
    copy->warned_.clear();
    return copy;
}

// The kind bit is tested before it is set, because it is what tells a value already set from a
// fresh slot. A float set to 0.8 therefore survives a shader whose default is 0.5. Slots the
// shader does not declare are left in place.
void Material::AddDefaults(const Shader& s) {
    for (auto& p : s.properties()) {
        Slot& slot = At(p.name);
        switch (p.kind) {
        case Shader::Kind::Color:
            if (!(slot.kinds & HasColor)) slot.color = p.color;
            slot.kinds |= HasColor;
            break;
        case Shader::Kind::Texture:
            // Marks the texture as present without supplying one, so reading it gives null with no
            // warning until a texture is set.
            slot.kinds |= HasTexture;
            break;
        case Shader::Kind::Float:
            if (!(slot.kinds & HasFloat)) slot.value = p.value;
            slot.kinds |= HasFloat;
            break;
        }
    }
}

bool Material::SetShader(std::string_view shaderName) {
    const Shader* s = Shader::Find(shaderName);
    if (!s) {
        Debug::LogError("Material '" + name_ + "': no shader named '" + std::string(shaderName) + "'");
        return false;
    }
    SetShader(*s);
    return true;
}

void Material::SetShader(const Shader& s) {
    shader_ = &s;
    AddDefaults(s);
}

// A name stored under another kind counts as missing: asking for the float of a slot that holds
// only a colour warns and returns null. The insert succeeds only the first time, which limits the
// warning to one per name, whatever kind is asked for later.
const Material::Slot* Material::Find(std::string_view name, std::uint8_t kind) const {
    auto it = slots_.find(name);
    if (it != slots_.end() && (it->second.kinds & kind)) return &it->second;
    if (warned_.insert(std::string(name)).second)
        Debug::LogWarning("Material '" + name_ + "' (shader " + shader_->name() + ") has no property '" +
                          std::string(name) + "'");
    return nullptr;
}

// Creates the slot if needed, with no kind bits, so it still counts as missing until the caller
// adds one. The string key is built only when inserting, as the map can be searched by
// string_view.
Material::Slot& Material::At(std::string_view name) {
    auto it = slots_.find(name);
    if (it == slots_.end()) it = slots_.emplace(std::string(name), Slot{}).first;
    return it->second;
}

// True for a value of any kind, and unlike the getters it never warns.
bool Material::HasProperty(std::string_view name) const {
    auto it = slots_.find(name);
    return it != slots_.end() && it->second.kinds != 0;
}

Color Material::GetColor(std::string_view n) const { return Get(n, HasColor, &Slot::color, Color::black()); }
void Material::SetColor(std::string_view n, Color c) { Put(n, HasColor, &Slot::color, c); }
TexturePtr Material::GetTexture(std::string_view n) const { return Get(n, HasTexture, &Slot::texture, TexturePtr()); }
void Material::SetTexture(std::string_view n, TexturePtr t) { Put(n, HasTexture, &Slot::texture, std::move(t)); }
float Material::GetFloat(std::string_view n) const { return Get(n, HasFloat, &Slot::value, 0.0f); }
void Material::SetFloat(std::string_view n, float v) { Put(n, HasFloat, &Slot::value, v); }
Vector2 Material::GetTextureOffset(std::string_view n) const {
    return Get(n, HasTexture, &Slot::offset, Vector2{0, 0});
}
// Offset and scale belong to the texture kind, so setting either marks the texture as present even
// while its pointer is null.
void Material::SetTextureOffset(std::string_view n, Vector2 o) { Put(n, HasTexture, &Slot::offset, o); }
Vector2 Material::GetTextureScale(std::string_view n) const { return Get(n, HasTexture, &Slot::scale, Vector2{1, 1}); }
void Material::SetTextureScale(std::string_view n, Vector2 v) { Put(n, HasTexture, &Slot::scale, v); }

// Builds on the shader's defaults and lays the described properties over them, including names the
// shader does not declare. Any error returns null, so a half-filled material never reaches the
// caller. The "name" key is accepted but not used here; the caller passes the name in.
MaterialPtr Material::FromJson(const Json& j, std::string name, std::string& error) {
    if (!j.is_object()) {
        error = "a material is an object";
        return nullptr;
    }
    if (auto key = UnknownKey(j, {"name", "shader", "properties", "mainTextureOffset"}); !key.empty()) {
        error = "unknown key '" + key + "'";
        return nullptr;
    }
    const Shader* shader = &Shader::Default();
    if (auto it = j.find("shader"); it != j.end()) {
        if (!it->is_string()) {
            error = "\"shader\" is not a text";
            return nullptr;
        }
        shader = Shader::Find(it->get<std::string>());
        if (!shader) {
            error = "no shader named '" + it->get<std::string>() + "'";
            return nullptr;
        }
    }
    auto m = std::make_shared<Material>(*shader, std::move(name));
    if (auto it = j.find("properties"); it != j.end()) {
        if (!it->is_object()) {
            error = "\"properties\" is not an object";
            return nullptr;
        }
        for (auto& [key, v] : it->items()) {
            // The JSON type picks the kind: 0.5 is a float, [1, 0, 0] or "#FF0000" a colour,
            // "Textures/Smoke" a texture. A texture path therefore cannot begin with '#'.
            if (v.is_number()) {
                m->SetFloat(key, v.get<float>());
            } else if (v.is_array() || (v.is_string() && v.get_ref<const std::string&>().starts_with("#"))) {
                ErrorCollector ctx;
                Color c;
                FieldCodec<Color>::Read(v, c, ctx);
                if (!ctx.error.empty()) {
                    error = "property '" + key + "': " + ctx.error;
                    return nullptr;
                }
                m->SetColor(key, c);
            } else if (v.is_string()) {
                auto tex = Texture::Load(v.get<std::string>());
                if (!tex) {
                    error = "property '" + key + "': no picture at '" + v.get<std::string>() + "'";
                    return nullptr;
                }
                m->SetTexture(key, std::move(tex));
            } else {
                error = "property '" + key + "' is neither a colour, a texture nor a number";
                return nullptr;
            }
        }
    }
    if (auto it = j.find("mainTextureOffset"); it != j.end()) {
        Vector2 o;
        if (!ReadVector2(*it, o)) {
            error = "\"mainTextureOffset\" is not [x, y]";
            return nullptr;
        }
        m->SetMainTextureOffset(o);
    }
    return m;
}

Json Material::ToJson() const {
    Json props = Json::object();
    // A texture slot with no picture is not written as null, because FromJson rejects a null
    // property.
    for (auto& [key, s] : slots_) {
        if (s.kinds & HasColor) props[key] = FieldCodec<Color>::Write(s.color);
        else if (s.kinds & HasTexture && s.texture) props[key] = s.texture->path();
        else if (s.kinds & HasFloat) props[key] = s.value;
    }
    Json j = {{"shader", shader_->name()}, {"properties", props}};
    Vector2 o = GetTextureOffset("_MainTex");
    // A zero offset is left out, being what a new slot starts with.
    if (o.x != 0 || o.y != 0) j["mainTextureOffset"] = Json::array({o.x, o.y});
    return j;
}

// Only successes enter the cache, so a path that failed is tried, and reported, again on the next
// call.
MaterialPtr Material::Load(std::string_view path) {
    auto& cache = RenderWorld::Current().materials_;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string file = std::string(path) + ".json";
    auto text = Resources::LoadText(path);
    if (!text) {
        Debug::LogError("No material '" + std::string(path) + "' (" + (Resources::Root() / file).string() + ")");
        return nullptr;
    }
    // The last argument turns parse exceptions off; bad text comes back as a discarded value,
    // tested next.
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        Debug::LogError("Material " + file + ": not valid JSON");
        return nullptr;
    }
    std::string error;
    // The name is the part after the last slash: "Materials/CabinSmoke" becomes "CabinSmoke".
    auto slash = path.find_last_of('/');
    auto m = FromJson(j, std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)), error);
    if (!m) {
        Debug::LogError("Material " + file + ": " + error);
        return nullptr;
    }
    m->assetPath_ = std::string(path);
    cache.emplace(std::string(path), m);
    return m;
}

// A path gives the shared material, an object a new one for this field. If either fails, out ends
// up null; a value of another type is reported and leaves out as it was.
void FieldCodec<MaterialPtr>::Read(const Json& j, MaterialPtr& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
    } else if (j.is_string()) {
        out = Material::Load(j.get<std::string>());
        if (!out) ctx.Error("no usable material at '" + j.get<std::string>() + "'");
    } else if (j.is_object()) {
        std::string error;
        // The key is checked first because indexing a const JSON object by an absent key is
        // undefined behaviour. A name that is no text counts as empty.
        std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
        out = Material::FromJson(j, std::move(name), error);
        if (!out) ctx.Error("material: " + error);
    } else {
        ctx.Error("expected a material path or description");
    }
}

Json FieldCodec<MaterialPtr>::Write(const MaterialPtr& m) {
    if (!m) return nullptr;
    if (!m->assetPath().empty()) return m->assetPath();
    Json j = m->ToJson();
    // ToJson leaves the name out, so it is added here for Read to find.
    if (!m->name().empty()) j["name"] = m->name();
    return j;
}

}  // namespace engine
