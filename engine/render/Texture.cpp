/*
 * Finds pictures in the resource store, caches them per world and gives access to their pixels.
 * Load reads just the size from the file and stores the texture in the current RenderWorld;
 * LoadAll collects paths and sends each through Load. Pixels are read on the first GetPixels,
 * which the other pixel methods call or, in SetPixels, make unnecessary. The flag read_ guards
 * that one read, and edits reach the drawing when Apply raises the revision.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {
// Keep in step with the list in LocatePicture: an extension added only here would be collected by
// LoadAll and then not found by Load.
constexpr std::string_view kPictureExtensions[] = {".png", ".jpg", ".jpeg", ".tga"};

bool IsPicture(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), ext) !=
           std::end(kPictureExtensions);
}

std::optional<std::filesystem::path> LocatePicture(std::string_view path) {
    return Resources::Locate(path, {".png", ".jpg", ".jpeg", ".tga"});
}

std::string LastSegment(std::string_view path) {
    auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
}  // namespace

Texture::Texture(std::string name, std::string path, int width, int height)
    : name_(std::move(name)), path_(std::move(path)), width_(width), height_(height) {
    // Counts up before use, so ids start at 1 and are not reused when a texture is freed.
    static std::uint64_t next = 0;  // main thread only, like every texture
    id_ = ++next;
}

TexturePtr Texture::Create(std::string name, int width, int height) {
    constexpr int kLargest = 8192;
    if (width < 1 || height < 1 || width > kLargest || height > kLargest) {
        Debug::LogError("No texture '" + name + "' of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels: sizes run from 1 to " + std::to_string(kLargest));
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(std::move(name), "", width, height);
    tex->pixels_.assign(std::size_t(width) * std::size_t(height), Color::clear());
    // There is no file behind it, so GetPixels must take these pixels as they are.
    tex->read_ = true;
    return tex;
}

const std::vector<Color>& Texture::GetPixels() const {
    if (read_) return pixels_;
    // Set before the attempt, so a failed read is neither repeated nor logged again; later calls
    // return the empty list.
    read_ = true;
    if (path_.empty() || width_ <= 0 || height_ <= 0) return pixels_;
    auto file = LocatePicture(path_);
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for four bytes per pixel whatever the file holds; the offsets below rely on
    // it. The file's own channel count goes to channels and is not used.
    unsigned char* data = file ? stbi_load(file->c_str(), &w, &h, &channels, 4) : nullptr;
    if (!data || w != width_ || h != height_) {
        Debug::LogError((file ? file->string() : path_) + ": the picture's pixels cannot be read" +
                        (data ? " (its size changed)" : ""));
        if (data) stbi_image_free(data);
        return pixels_;
    }
    // Files hold their rows from the top.
    pixels_.resize(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Flips the rows. In a picture 2 wide and 3 high, x = 1, y = 0 gives (3 - 1 - 0) * 2 +
            // 1 = 5, so byte 20: the last pixel of the file's bottom row, stored at index 1.
            const unsigned char* p = data + (std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 4;
            pixels_[std::size_t(y) * std::size_t(w) + std::size_t(x)] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f,
                                                                         p[3] / 255.0f};
        }
    stbi_image_free(data);
    return pixels_;
}

Color Texture::GetPixel(int x, int y) const {
    const std::vector<Color>& p = GetPixels();
    // Must come before the clamps: std::clamp needs its low bound not above its high one, and a 0
    // x 0 picture would give 0 and -1.
    if (p.empty()) return Color::clear();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return p[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
}

void Texture::SetPixel(int x, int y, Color c) {
    // Brings the file's pixels in first, so that one changed pixel lands on the picture. If they
    // cannot be read, the change is made on transparent black instead.
    GetPixels();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (pixels_.empty()) pixels_.assign(std::size_t(width_) * std::size_t(height_), Color::clear());
    pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = c;
}

bool Texture::SetPixels(std::vector<Color> pixels) {
    if (pixels.size() != std::size_t(width_) * std::size_t(height_)) {
        Debug::LogError("Texture '" + name_ + "' is " + std::to_string(width_) + " x " + std::to_string(height_) +
                        " pixels; " + std::to_string(pixels.size()) + " were given");
        return false;
    }
    // Keeps a later GetPixels from reading the file over the pixels given here.
    read_ = true;
    pixels_ = std::move(pixels);
    return true;
}

void Texture::Apply() {
    // Loads the pixels of an untouched picture too. When there are none the revision stays put, so
    // the drawing is not pointed at an empty list.
    GetPixels();
    if (!pixels_.empty()) ++revision_;
}

bool Texture::Exists(std::string_view path) { return LocatePicture(path).has_value(); }

TexturePtr Texture::Load(std::string_view path) {
    auto& cache = RenderWorld::Current().textures_;
    // Keyed by the path as given. Failures are not stored, so a missing picture is looked for
    // again on the next call.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto file = LocatePicture(path);
    if (!file) {
        Debug::LogError("No picture '" + std::string(path) + "' under " + Resources::Root().string() +
                        " (looked for .png, .jpg, .jpeg, .tga)");
        return nullptr;
    }
    // The size comes from the file's header; a file that is no picture keeps 0 x 0 and the
    // window says so when it reads the pixels.
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(file->c_str(), &width, &height, &channels)) width = height = 0;
    auto tex = std::make_shared<Texture>(LastSegment(path), std::string(path), width, height);
    cache.emplace(std::string(path), tex);
    return tex;
}

std::vector<TexturePtr> Texture::LoadAll(std::string_view folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code ec;
    fs::path root = Resources::Root();
    // The error code replaces exceptions: an absent folder sets it and the loop never starts, and
    // an error while advancing ends the walk with the paths found so far.
    for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || !IsPicture(it->path())) continue;
        // Turns root/GUI/A.png into "GUI/A", with forward slashes on every platform: the form Load
        // takes and caches by.
        auto rel = fs::relative(it->path(), root, ec).replace_extension().generic_string();
        paths.push_back(rel);
    }
    // Directory order is unspecified, and std::unique drops only neighbouring duplicates, so
    // sorting has to come first.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());  // X.png beside X.jpg
    std::vector<TexturePtr> out;
    for (auto& p : paths)
        if (auto t = Load(p)) out.push_back(std::move(t));
    return out;
}

// Null clears the field, a value of another type reports an error and leaves it as it was, and a
// path without a picture leaves it null and reports an error.
void FieldCodec<TexturePtr>::Read(const Json& j, TexturePtr& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_string()) return ctx.Error("expected a picture's resource path");
    out = Texture::Load(j.get<std::string>());
    if (!out) ctx.Error("no picture at '" + j.get<std::string>() + "'");
}

}  // namespace engine
