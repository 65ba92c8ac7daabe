/*
 * Fades up to two shared materials by writing a new alpha into their colour while the fader runs.
 * Start picks the materials, remembers their colours and begins the fade out; OnDestroy puts the
 * colours back.
 */
#include "game/effects/EmergencyLightManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using engine::Color;

CABINDRILL_COMPONENT(EmergencyLightManager);

namespace {
constexpr const char* kColor = "_Color";

void Write(engine::Material* m, Color rgb, float alpha) {
    if (m) m->SetColor(kColor, {rgb.r, rgb.g, rgb.b, alpha});
}
}  // namespace

void EmergencyLightManager::Start() {
    for (engine::Renderer* r : gameObject().GetComponentsInChildren<engine::Renderer>()) {
        // Unless aMaterial is already set, the first renderer decides it, and a first renderer
        // without a material ends the search. bMaterial is the first later material that differs,
        // so repeated strips are passed over.
        auto m = r->sharedMaterial();
        if (!aMaterial) {
            aMaterial = m;
            if (!aMaterial) break;
        } else if (m && m != aMaterial) {
            bMaterial = m;
            break;
        }
    }
    if (aMaterial) startAColor = settedAColor = aMaterial->GetColor(kColor);
    if (bMaterial) startBColor = settedBColor = bMaterial->GetColor(kColor);
    Off();
}

void EmergencyLightManager::Update() {
    if (!switchFader.IsFading()) return;
    float alpha = switchFader.GetCosValue();  // the last read of a fade writes its end value
    shown_ = alpha;
    Write(aMaterial.get(), settedAColor, alpha);
    Write(bMaterial.get(), settedBColor, alpha);
}

void EmergencyLightManager::OnDestroy() {
    if (aMaterial) aMaterial->SetColor(kColor, startAColor);
    if (bMaterial) bMaterial->SetColor(kColor, startBColor);
}
