/*
 * Copies the colour bytes of an RGBA picture into a tightly packed RGB buffer and has
 * stb_image_write store it, making the target folder first.
 */
#include "engine/desktop/Screenshot.h"

#include <stb_image_write.h>

#include <vector>

namespace engine {

bool WritePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba,
              std::string& error) {
    // The size is checked before the copy, which reads width * height * 4 bytes; a longer span
    // passes and its tail is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
        error = file.string() + ": no picture to write";
        return false;
    }
    // The frame buffer's alpha is whatever blending left; a screenshot is opaque.
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    // With an error code the call does not throw; a folder that could not be made shows up as the
    // failed write below.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width, height, 3, rgb.data(), width * 3)) {
        error = file.string() + ": cannot write the picture there";
        return false;
    }
    return true;
}

}  // namespace engine
