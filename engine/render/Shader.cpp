/*
 * Keeps one table of shaders for the whole process, shared by all worlds, and answers lookups by
 * name from it. The table fills itself with the built-in entries on first use and grows only
 * through Register. No entry is removed and each has its own allocation, so a Shader's address
 * stays good while the table grows.
 */
#include "engine/render/Shader.h"

#include <memory>

namespace engine {

namespace {
using P = Shader::Property;
using K = Shader::Kind;

std::vector<std::unique_ptr<Shader>>& Table() {
    static std::vector<std::unique_ptr<Shader>> table = [] {
        const P color{"_Color", K::Color};
        const P mainTex{"_MainTex", K::Texture};
        const P tint{"_TintColor", K::Color, Color(0.5f, 0.5f, 0.5f, 0.5f)};
        std::vector<std::unique_ptr<Shader>> t;
        auto add = [&](const char* name, std::vector<P> props) {
            t.push_back(std::make_unique<Shader>(name, std::move(props)));
        };
        // Has to stay the first entry: Default() returns the front of the table.
        add("Standard", {color, mainTex});
        add("Diffuse", {color, mainTex});
        add("Self-Illumin/Diffuse", {color, mainTex, {"_Illum", K::Texture}});
        add("Transparent/Diffuse", {color, mainTex});
        add("Unlit/Color", {color});
        add("Unlit/Texture", {mainTex});
        add("Unlit/Transparent", {mainTex});
        add("Particles/Alpha Blended", {tint, mainTex});
        add("Particles/Additive", {tint, mainTex});
        add("UI/Default", {color, mainTex});
        // The people's skin and clothes: a diffuse map tinted by a colour, and a wound overlay.
        add("Character/Passenger", {{"_Diffuse", K::Texture}, {"_MainColor", K::Color}, {"_Hurt", K::Texture}});
        return t;
    }();
    return table;
}
}  // namespace

const Shader* Shader::Find(std::string_view name) {
    // A linear search on the exact name, case included.
    for (auto& s : Table())
        if (s->name() == name) return s.get();
    return nullptr;
}

const Shader& Shader::Default() { return *Table().front(); }

const Shader& Shader::Register(Shader shader) {
    // An entry is overwritten in place, so registering another "Standard" also changes what
    // Default() gives.
    for (auto& s : Table())
        if (s->name() == shader.name()) {
            // Materials point at the entry: keep its address.
            *s = std::move(shader);
            return *s;
        }
    Table().push_back(std::make_unique<Shader>(std::move(shader)));
    return *Table().back();
}

}  // namespace engine
