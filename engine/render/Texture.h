#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

// A picture: a material's texture or an interface sprite. Headless, its identity (name and
// resource path) and size are kept; the window backend reads the pixels from the path.
class Texture {
public:
    Texture(std::string name, std::string path = "", int width = 0, int height = 0)
        : name_(std::move(name)), path_(std::move(path)), width_(width), height_(height) {}

    // The last segment of its resource path ("Toggle_Active" for "GUI/Toggle_Active").
    const std::string& name() const { return name_; }
    // The resource path without extension; empty for a picture made in code.
    const std::string& path() const { return path_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // A picture of the resource store (.png, .jpg, .jpeg, .tga), loaded once per world;
    // null and one error line when there is none.
    static std::shared_ptr<Texture> Load(std::string_view path);
    // Every picture below a resource folder, sorted by path; empty when the folder is absent.
    static std::vector<std::shared_ptr<Texture>> LoadAll(std::string_view folder);

private:
    std::string name_;
    std::string path_;
    int width_;
    int height_;
};

using TexturePtr = std::shared_ptr<Texture>;
// Interface pictures are the same kind of thing.
using Sprite = Texture;
using SpritePtr = TexturePtr;

// A resource path in files ("GUI/BehaviorSprites/Brace"), or null for none.
template <>
struct FieldCodec<TexturePtr> {
    static void Read(const Json& j, TexturePtr& out, LoadContext& ctx);
    static Json Write(const TexturePtr& t) { return t ? Json(t->path()) : Json(nullptr); }
    static void Copy(const TexturePtr& src, TexturePtr& dst, const CloneMap&) { dst = src; }
};

}  // namespace engine
