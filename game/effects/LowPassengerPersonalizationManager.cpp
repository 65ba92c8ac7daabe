/*
 * Dresses the single-mesh passenger in Awake and gives its material a hurt texture when the base
 * class calls ApplyHurt. Both reach the material through BodyMaterial, which gives null for a
 * missing mesh or one without materials, so such a model simply stays undressed.
 */
#include "game/effects/LowPassengerPersonalizationManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "game/effects/LookDraws.h"

using engine::Random;

CABINDRILL_COMPONENT(LowPassengerPersonalizationManager);

namespace {
constexpr float kMaxBodyBlend = 70.0f;

engine::Material* BodyMaterial(engine::SkinnedMeshRenderer* mesh) {
    if (!mesh || mesh->materialCount() == 0) return nullptr;
    return mesh->materials().front().get();
}
}  // namespace

void LowPassengerPersonalizationManager::Awake() {
    highQuality = false;
    // The body is the last skinned mesh that is not a life vest.
    skinnedMesh.reset();
    // The search includes inactive children, and a later match replaces an earlier one.
    for (auto* smr : gameObject().GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        if (smr->gameObject().name().find("Life") == std::string::npos) skinnedMesh = smr;

    if (skinnedMesh && skinnedMesh->blendShapeCount() == 2) {
        // The second weight gets what the first leaves, so the two sum to at most 70: with w1 =
        // 50, shape 0 gets 0 to 20.
        float w1 = Random::Range(0.0f, kMaxBodyBlend);
        skinnedMesh->SetBlendShapeWeight(1, w1);
        skinnedMesh->SetBlendShapeWeight(0, Random::Range(0.0f, kMaxBodyBlend - w1));
    } else if (skinnedMesh && skinnedMesh->blendShapeCount() == 1) {
        skinnedMesh->SetBlendShapeWeight(0, Random::Range(0.0f, kMaxBodyBlend));
    }
    // Outfit and skin are drawn before the body is looked up, so a missing body doesn't change the
    // draws that follow.
    int outfit = Random::Range(0, int(outfits.size()));
    engine::Color skin = LookDraws::SkinTint();
    if (engine::Material* body = BodyMaterial(skinnedMesh.get())) {
        if (!outfits.empty()) body->SetTexture("_Diffuse", outfits[std::size_t(outfit)]);
        body->SetColor("_MainColor", skin);
    }
    // The base draws size and phase, so calling it last keeps the dressing draws ahead of those.
    PassengerPersonalizationManager::Awake();
}

void LowPassengerPersonalizationManager::ApplyHurt() {
    if (!localEnableHurt || hurtTextures.empty()) return;
    if (engine::Material* body = BodyMaterial(skinnedMesh.get()))
        body->SetTexture("_Hurt", hurtTextures[std::size_t(Random::Range(0, int(hurtTextures.size())))]);
}
