#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

// Pictures that code draws straight over the frame, above the scene and the interface, in
// the order drawn. Immediate: the list holds what the current frame has drawn (it empties
// when a frame begins), so a caller draws every frame it wants the picture seen. Headless
// the list is the whole of it; the window backend draws it.
class Overlay {
public:
    struct Entry {
        TexturePtr texture;
        Rect rect;    // screen pixels from the bottom-left corner, as widgets
        Color color;  // tint, its alpha fading the picture
    };

    explicit Overlay(World& world);
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    static Overlay& Current() { return World::Current().Service<Overlay>(); }

    // The tint of the draws that follow; white again when a frame begins.
    Color color = Color::white();

    // Nothing for a missing texture or an empty rectangle.
    void DrawTexture(const Rect& rect, TexturePtr texture);
    const std::vector<Entry>& entries() const { return entries_; }

private:
    World& world_;
    World::SystemId clear_;
    std::vector<Entry> entries_;
};

}  // namespace engine
