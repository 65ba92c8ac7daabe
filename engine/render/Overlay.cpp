/*
 * Gathers the frame's pictures in call order, each with the tint of that moment, and empties the
 * list in the Input phase.
 */
#include "engine/render/Overlay.h"

namespace engine {

Overlay::Overlay(World& world) : world_(world) {
    clear_ = world_.AddSystem(FramePhase::Input, [this] {
        entries_.clear();
        color = Color::white();
    });
}

// The system's lambda holds this overlay, so it must go first.
Overlay::~Overlay() { world_.RemoveSystem(clear_); }

void Overlay::DrawTexture(const Rect& rect, TexturePtr texture) {
    if (!texture || rect.width == 0 || rect.height == 0) return;
    entries_.push_back({std::move(texture), rect, color});
}

}  // namespace engine
