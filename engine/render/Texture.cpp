#include "engine/render/Texture.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {
constexpr std::string_view kPictureExtensions[] = {".png", ".jpg", ".jpeg", ".tga"};

bool IsPicture(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), ext) !=
           std::end(kPictureExtensions);
}

std::string LastSegment(std::string_view path) {
    auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
}  // namespace

TexturePtr Texture::Load(std::string_view path) {
    auto& cache = RenderWorld::Current().textures_;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto file = Resources::Locate(path, {".png", ".jpg", ".jpeg", ".tga"});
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
    for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || !IsPicture(it->path())) continue;
        auto rel = fs::relative(it->path(), root, ec).replace_extension().generic_string();
        paths.push_back(rel);
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());  // X.png beside X.jpg
    std::vector<TexturePtr> out;
    for (auto& p : paths)
        if (auto t = Load(p)) out.push_back(std::move(t));
    return out;
}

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
