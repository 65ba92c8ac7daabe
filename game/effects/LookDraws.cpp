/*
 * Makes the random choices for a model's parts, textures, colours, size and animation phase. The
 * order and number of draws are part of the result: Dress and SizeAndPhase draw before they test
 * whether the part or animator exists, so a model lacking one doesn't shift the draws after it.
 */
#include "game/effects/LookDraws.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using engine::Color;
using engine::Random;

int LookDraws::PickOne(const Parts& parts) {
    // An empty group makes no draw and gives 0, an index that At turns into null.
    int chosen = parts.empty() ? 0 : Random::Range(0, int(parts.size()));
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i]) parts[i]->SetEnabled(int(i) == chosen);
    return chosen;
}

engine::Renderer* LookDraws::At(const Parts& parts, int index) {
    return index >= 0 && index < int(parts.size()) ? parts[std::size_t(index)].get() : nullptr;
}

void LookDraws::Dress(engine::Renderer* part, const Textures& textures, int materialIndex, Color color, bool crew) {
    int t = Random::Range(0, int(textures.size()));
    if (!part) return;
    if (!(materialIndex == 0 || (materialIndex == 1 && part->materialCount() == 2))) return;
    auto materials = part->materials();  // this model's own copies
    if (materialIndex >= int(materials.size()) || !materials[std::size_t(materialIndex)]) return;
    auto& m = *materials[std::size_t(materialIndex)];
    if (!textures.empty()) m.SetTexture(crew ? "_MainTex" : "_Diffuse", textures[std::size_t(t)]);
    m.SetColor(crew ? "_Color" : "_MainColor", color);
}

Color LookDraws::SkinTint() {
    float t = Random::Range(0.4f, 1.0f);
    // At t = 0.4 red is about 0.60 and becomes 0.68, green and blue about 0.56; at t = 1 red goes
    // past 1, to 1.08.
    Color c = Color::Lerp(FloatColor(83, 70, 70), Color::white(), t);
    c.r += 0.08f;
    return c;
}

void LookDraws::SizeAndPhase(engine::GameObject& model, bool female) {
    // Female models range from about 0.98 to 1.04, the others from 0.95 to 1.
    float s = female ? 1.0f + 0.035f * Random::Range(-0.5f, 1.1f) : 1.0f + 0.05f * Random::Range(-1.0f, 0.0f);
    model.transform().SetLocalScale({s, s, s});
    float phase = Random::Range(0.0f, 1.0f);
    auto* animator = model.GetComponentInChildren<engine::Animator>(true);
    if (!animator) return;
    auto state = animator->GetCurrentAnimatorStateInfo(0);
    if (state.state >= 0) animator->Play(state.fullPath(), 0, phase);
}
