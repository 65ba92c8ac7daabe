#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

// A picture: a material's texture or an interface sprite. Headless, its identity (name and
// resource path) and size are kept; the window backend reads the pixels from the path.
// Pixels are in memory only for a picture made in code or one whose pixels were asked for;
// once a picture's pixels have been applied, the window draws those instead of the file.
class Texture {
public:
    explicit Texture(std::string name, std::string path = "", int width = 0, int height = 0);

    // A picture made in code, transparent black until its pixels are set; null and an error
    // line for a size below 1 x 1 or beyond 8192 x 8192.
    static std::shared_ptr<Texture> Create(std::string name, int width, int height);

    // The last segment of its resource path ("Toggle_Active" for "GUI/Toggle_Active").
    const std::string& name() const { return name_; }
    // The resource path without extension; empty for a picture made in code.
    const std::string& path() const { return path_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Distinct for every texture of the run, so a backend's cache never mistakes a new one
    // for a freed one.
    std::uint64_t id() const { return id_; }

    // Row by row from the bottom one, width() x height() of them. A loaded picture reads its
    // file the first time (none, and one error line, when it cannot be read).
    const std::vector<Color>& GetPixels() const;
    // Clamped to the edges; transparent black without pixels.
    Color GetPixel(int x, int y) const;
    // Outside the picture: ignored.
    void SetPixel(int x, int y, Color c);
    // Refused with an error line unless it holds width() x height() pixels.
    bool SetPixels(std::vector<Color> pixels);
    // Hands the pixels set so far to the drawing.
    void Apply();
    // How many times the pixels were applied: 0 draws the file's picture.
    std::uint64_t revision() const { return revision_; }

    // A picture of the resource store (.png, .jpg, .jpeg, .tga), loaded once per world;
    // null and one error line when there is none.
    static std::shared_ptr<Texture> Load(std::string_view path);
    // There is a picture at that resource path (nothing is loaded or logged).
    static bool Exists(std::string_view path);
    // Every picture below a resource folder, sorted by path; empty when the folder is absent.
    static std::vector<std::shared_ptr<Texture>> LoadAll(std::string_view folder);

private:
    std::string name_;
    std::string path_;
    int width_;
    int height_;
    std::uint64_t id_;
    std::uint64_t revision_ = 0;
    mutable bool read_ = false;  // the file's pixels were looked at
    mutable std::vector<Color> pixels_;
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
