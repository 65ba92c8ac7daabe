#include "engine/desktop/UiTextures.h"

#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/desktop/Gl.h"

namespace engine {

UiTextures::~UiTextures() {
    for (auto& [path, p] : pictures_)
        if (p.id) glDeleteTextures(1, &p.id);
}

const UiTextures::Picture& UiTextures::Get(std::string_view path) {
    if (auto it = pictures_.find(path); it != pictures_.end()) return it->second;
    Picture& p = pictures_[std::string(path)];
    if (path.empty()) return p;
    auto file = Resources::Locate(path, {".png", ".jpg", ".jpeg", ".tga"});
    if (!file) return p;  // the render state has said so already when it loaded the sprite
    int channels = 0;
    unsigned char* pixels = stbi_load(file->c_str(), &p.width, &p.height, &channels, 4);
    if (!pixels) {
        Debug::LogError(file->string() + ": not a readable picture (" + stbi_failure_reason() + ")");
        return p;
    }
    glGenTextures(1, &p.id);
    glBindTexture(GL_TEXTURE_2D, p.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    stbi_image_free(pixels);
    return p;
}

}  // namespace engine
