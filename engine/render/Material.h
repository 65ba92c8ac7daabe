#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

// Surface properties of what a renderer draws: colours, textures (with offset and
// scale) and floats by name ("_Color", "_MainColor", "_TintColor", "_Diffuse", "_Hurt"),
// and the shader by name. A material is shared by every renderer that references it;
// Renderer::material() makes a renderer its own copy.
class Material {
public:
    explicit Material(const Shader& shader = Shader::Default(), std::string name = "");
    // Null (and one error line) for an unknown shader.
    static std::shared_ptr<Material> Create(std::string_view shaderName, std::string name = "");
    // A copy named "<name> (Instance)".
    std::shared_ptr<Material> Instantiate() const;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    const Shader& shader() const { return *shader_; }
    // Keeps every value already set and adds the new shader's defaults for the rest.
    // An unknown name changes nothing and returns false (with one error line).
    bool SetShader(std::string_view shaderName);
    void SetShader(const Shader& s);

    bool HasProperty(std::string_view name) const;
    // A missing property reads as black / null / 0, with one warning per material and name.
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color c);
    TexturePtr GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, TexturePtr t);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float v);
    Vector2 GetTextureOffset(std::string_view name) const;
    void SetTextureOffset(std::string_view name, Vector2 offset);
    Vector2 GetTextureScale(std::string_view name) const;
    void SetTextureScale(std::string_view name, Vector2 scale);

    // The main colour is "_Color", the main texture "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(TexturePtr t) { SetTexture("_MainTex", std::move(t)); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }

    // A material description: {"shader": "Particles/Alpha Blended", "properties":
    // {"_TintColor": "#ACACAC80", "_MainTex": "Textures/Smoke", "_Glossiness": 0.5},
    // "mainTextureOffset": [0, 0]}. A colour is "#RRGGBB[AA]" or [r, g, b(, a)], a
    // texture a resource path, a float a number. Null with the reason in error.
    static std::shared_ptr<Material> FromJson(const Json& j, std::string name, std::string& error);
    Json ToJson() const;

    // "Materials/CabinSmoke" -> assets/Materials/CabinSmoke.json, loaded once per world and
    // shared by everything that names it; null (and one error line naming the file) when
    // absent or malformed.
    static std::shared_ptr<Material> Load(std::string_view path);
    // The resource path it was loaded from; empty for a material made in code or inline.
    const std::string& assetPath() const { return assetPath_; }

private:
    enum : std::uint8_t { HasColor = 1, HasTexture = 2, HasFloat = 4 };
    struct Slot {
        std::uint8_t kinds = 0;
        Color color = Color::black();
        TexturePtr texture;
        Vector2 offset{0, 0};
        Vector2 scale{1, 1};
        float value = 0;
    };
    const Slot* Find(std::string_view name, std::uint8_t kind) const;
    Slot& At(std::string_view name);
    template <class V>
    V Get(std::string_view name, std::uint8_t kind, V Slot::*field, V fallback) const {
        const Slot* s = Find(name, kind);
        return s ? s->*field : fallback;
    }
    template <class V>
    void Put(std::string_view name, std::uint8_t kind, V Slot::*field, V value) {
        Slot& s = At(name);
        s.kinds |= kind;
        s.*field = std::move(value);
    }
    void AddDefaults(const Shader& s);

    std::string name_;
    std::string assetPath_;
    const Shader* shader_;
    std::map<std::string, Slot, std::less<>> slots_;
    mutable std::set<std::string, std::less<>> warned_;
};

using MaterialPtr = std::shared_ptr<Material>;

// In files: a material resource path ("Materials/EmergencyStrip", shared by every user),
// an inline description (see Material::FromJson; one material per field), or null.
template <>
struct FieldCodec<MaterialPtr> {
    static void Read(const Json& j, MaterialPtr& out, LoadContext& ctx);
    static Json Write(const MaterialPtr& m);
    static void Copy(const MaterialPtr& src, MaterialPtr& dst, const CloneMap&) { dst = src; }
};

}  // namespace engine
