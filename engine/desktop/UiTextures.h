#pragma once
#include <map>
#include <string>
#include <string_view>

namespace engine {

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

private:
    std::map<std::string, Picture, std::less<>> pictures_;
};

}  // namespace engine
