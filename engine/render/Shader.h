#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A shader known by name, with the properties a material made with it starts with.
// Headless nothing is compiled; the window backend maps the names to its programs.
class Shader {
public:
    enum class Kind { Color, Texture, Float };
    struct Property {
        std::string name;
        Kind kind = Kind::Color;
        Color color = Color::white();  // the default of a colour property
        float value = 0;               // the default of a float property
    };

    Shader(std::string name, std::vector<Property> properties)
        : name_(std::move(name)), properties_(std::move(properties)) {}

    const std::string& name() const { return name_; }
    const std::vector<Property>& properties() const { return properties_; }

    // Null when no shader of that name is known.
    static const Shader* Find(std::string_view name);
    // The shader of materials that name none.
    static const Shader& Default();
    // Adds a shader, or replaces the one of the same name.
    static const Shader& Register(Shader shader);

private:
    std::string name_;
    std::vector<Property> properties_;
};

}  // namespace engine
