#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Texture;

// Interface pictures on the graphics card, read once from the resource store by path.
class UiTextures {
public:
    struct Picture {
        unsigned id = 0;  // 0: no such picture, the image shows as a coloured rectangle
        int width = 0, height = 0;
    };

    UiTextures() = default;
    ~UiTextures();
    UiTextures(const UiTextures&) = delete;
    UiTextures& operator=(const UiTextures&) = delete;

    const Picture& Get(std::string_view resourcePath);
    // A texture's picture: its applied pixels once it has some, else its file's.
    const Picture& Get(const Texture& texture);
    // Frees the pictures of pixels that no draw has asked for in a while (their texture may
    // be gone).
    void EndFrame();

private:
    struct Made {
        std::uint64_t revision = 0;
        std::uint64_t lastUsed = 0;
        Picture picture;
    };
    std::map<std::string, Picture, std::less<>> pictures_;
    std::map<std::uint64_t, Made> made_;  // by texture id
    std::uint64_t frame_ = 0;
};

}  // namespace engine
