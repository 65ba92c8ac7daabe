#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace engine {
class GameObject;
class Renderer;
}  // namespace engine

// The random draws that give every passenger and crew model a look of its own. Each
// draw is made whether or not it ends up changing anything, so that the same seed gives
// the same cabin whatever the models are made of.
struct LookDraws {
    using Parts = std::vector<engine::Handle<engine::Renderer>>;
    using Textures = std::vector<engine::TexturePtr>;

    // Shows one part of the group at random and hides the others; the index (0 when empty).
    static int PickOne(const Parts& parts);
    // The part at an index, or null.
    static engine::Renderer* At(const Parts& parts, int index);
    // Draws a texture and, when the part's material at that index takes it (index 0, or
    // 1 on a part with exactly two materials), sets it with the colour: "_Diffuse" and
    // "_MainColor" for passengers, the main texture and colour for crew.
    static void Dress(engine::Renderer* part, const Textures& textures, int materialIndex, engine::Color color,
                      bool crew = false);
    // A skin colour between a dark brown and white, a little reddened.
    static engine::Color SkinTint();
    // A slightly different size for every model and a random phase of its animation.
    static void SizeAndPhase(engine::GameObject& model, bool female);
    // Red, green and blue from 0..255.
    static engine::Color FloatColor(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }
};
