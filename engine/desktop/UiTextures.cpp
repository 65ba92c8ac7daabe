/*
 * Holds two caches of OpenGL textures. Pictures from files are kept by path until the object is
 * destroyed; pictures made from pixels are kept by texture id, uploaded again when the revision
 * changes, and dropped by EndFrame after a spell without use. Both Get functions return references
 * into maps, which stay valid while other entries are added. The OpenGL context must be current
 * for uploads, for EndFrame and for destruction.
 */
#include "engine/desktop/UiTextures.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/desktop/Gl.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
// Two seconds at 60 frames a second.
constexpr std::uint64_t kKeptUnusedFrames = 120;

// RGBA rows from the top, linear filtering, clamped edges.
unsigned Upload(const unsigned char* rgba, int width, int height) {
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The rows are packed without gaps; with an alignment of 8, an odd width would be read as if
    // padded.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return id;
}

// Clamping comes first so that values outside 0 to 1 do not wrap around; 0.5 becomes 127.5 and
// rounds to 128.
unsigned char Byte(float v) { return (unsigned char)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); }
}  // namespace

UiTextures::~UiTextures() {
    for (auto& [path, p] : pictures_)
        if (p.id) glDeleteTextures(1, &p.id);
    for (auto& [id, m] : made_)
        if (m.picture.id) glDeleteTextures(1, &m.picture.id);
}

const UiTextures::Picture& UiTextures::Get(const Texture& texture) {
    if (texture.revision() == 0) return Get(texture.path());
    Made& m = made_[texture.id()];
    // Set before the early return, so that a cache hit counts as use too.
    m.lastUsed = frame_;
    if (m.picture.id && m.revision == texture.revision()) return m.picture;
    // Texture rows run from the bottom, the drawing's from the top.
    const std::vector<Color>& pixels = texture.GetPixels();
    int w = texture.width(), h = texture.height();
    std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With a height of 4, output row 0 reads source row 3.
            const Color& c = pixels[std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)];
            unsigned char* p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b), p[3] = Byte(c.a);
        }
    if (m.picture.id) glDeleteTextures(1, &m.picture.id);
    m.picture = {Upload(rgba.data(), w, h), w, h};
    m.revision = texture.revision();
    return m.picture;
}

void UiTextures::EndFrame() {
    ++frame_;
    for (auto it = made_.begin(); it != made_.end();) {
        // A picture last used in frame 10 goes when the counter reaches 131, as 121 is the first
        // difference above 120.
        if (frame_ - it->second.lastUsed > kKeptUnusedFrames) {
            if (it->second.picture.id) glDeleteTextures(1, &it->second.picture.id);
            it = made_.erase(it);
        } else {
            ++it;
        }
    }
}

const UiTextures::Picture& UiTextures::Get(std::string_view path) {
    if (auto it = pictures_.find(path); it != pictures_.end()) return it->second;
    // The entry is made before the file is sought, so a failure is remembered with id 0 and the
    // search and its error are not repeated each frame.
    Picture& p = pictures_[std::string(path)];
    if (path.empty()) return p;
    auto file = Resources::Locate(path, {".png", ".jpg", ".jpeg", ".tga"});
    if (!file) return p;  // the render state has said so already when it loaded the sprite
    int channels = 0;
    // The 4 asks for RGBA whatever the file holds, as Upload expects.
    unsigned char* pixels = stbi_load(file->c_str(), &p.width, &p.height, &channels, 4);
    if (!pixels) {
        Debug::LogError(file->string() + ": not a readable picture (" + stbi_failure_reason() + ")");
        return p;
    }
    p.id = Upload(pixels, p.width, p.height);
    stbi_image_free(pixels);
    return p;
}

}  // namespace engine
