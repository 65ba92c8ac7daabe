/*
 * Combines a base strength, the density of a touching source and a slow fade-in into the alpha of
 * both emitters' materials. Awake finds the emitters and registers with ThreatsManager, Start
 * picks one fire for good, and Update recomputes the colour each frame. Trigger contacts switch
 * emission only; the colour keeps being written while the smoke is off.
 */
#include "game/effects/Smoke.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/common/Utility.h"
#include "game/effects/EffectParts.h"
#include "game/effects/Fire.h"
#include "game/effects/SmokeSource.h"
#include "game/effects/ThreatsManager.h"

using engine::Color;
using engine::Mathf;

CABINDRILL_COMPONENT(Smoke);

namespace {
constexpr const char* kTint = "_TintColor";

// The emitter's own copy of its material, so that smokes do not tint each other.
std::shared_ptr<engine::Material> OwnMaterial(engine::ParticleSystem* emitter) {
    if (!emitter) return nullptr;
    auto* r = emitter->gameObject().GetComponent<engine::Renderer>();
    return r && r->sharedMaterial() ? r->material() : nullptr;
}
}  // namespace

Smoke::Smoke() : baseMainColor(Utility::HexToColor("acacac")), tintMainColor(Utility::HexToColor("ac9477")) {}

void Smoke::Awake() {
    EffectParts parts(gameObject(), "Smoke");
    cabinSmoke = parts.Descendant<engine::ParticleSystem>("Smoke");
    cabinSmokeMat = OwnMaterial(cabinSmoke.get());
    if (cabinSmokeMat) {
        settedCabinSmokeColor = cabinSmokeMat->GetColor(kTint);
        startCabinSmokeAlpha = settedCabinSmokeColor.a;
    } else if (cabinSmoke) {
        parts.Missing("descendant 'Smoke' has no renderer with a material");
    }
    // This emitter is optional: without it the smoke keeps its material's own colour and takes no
    // tint from fires.
    underSmoke = parts.Descendant<engine::ParticleSystem>("UnderSmoke", true);
    underSmokeMat = OwnMaterial(underSmoke.get());
    // Registration belongs in Awake, because the registry drops newcomers once it is frozen.
    ThreatsManager::AddSmoke(this);
    // Since activated begins as true, passing false here really switches the emitters off, while
    // passing true returns early and leaves their emission as built.
    SetActive(activeAtStart);
}

// The query freezes the list of fires, so asking in Awake could shut out fires that had yet to
// register.
void Smoke::Start() { closestFire = ThreatsManager::GetClosestFire(transform().position()); }

void Smoke::SetActive(bool active) {
    if (active == activated) return;
    if (cabinSmoke) cabinSmoke->emissionEnabled = active;
    if (underSmoke) underSmoke->emissionEnabled = active;
    activated = active;
}

void Smoke::Update() {
    // A source destroyed by a rewind reads as none: the plain strength applies again.
    intensity = Mathf::Clamp01(baseIntensity) * (mySmokeSource ? mySmokeSource->density : 1.0f);

    float tint = 0.0f;
    if (closestFire && underSmoke) {
        float d = engine::Vector3::Distance(transform().position(), closestFire->transform().position());
        // Falls off linearly with distance: a fire of strength 0.8 at 5 of 15 metres gives 0.8 *
        // (1 - 1/3), about 0.53. Beyond the maximum it turns negative and is clamped to 0 below.
        tint = closestFire->GetUsedIntensity() * (1.0f - d / maxFireDistance);
    }
    if (underSmoke) {
        Color c = Color::Lerp(baseMainColor, tintMainColor, Mathf::Clamp01(tint));
        // Only the colour changes here; the alpha is worked out separately from the strength.
        settedCabinSmokeColor = {c.r, c.g, c.b, settedCabinSmokeColor.a};
    }
    // Written on or off: particles already out keep the density they were born with.
    settedCabinSmokeColor.a = startCabinSmokeAlpha * Mathf::Clamp01(intensity * slowActivation);
    if (cabinSmokeMat) cabinSmokeMat->SetColor(kTint, settedCabinSmokeColor);
    if (underSmokeMat) underSmokeMat->SetColor(kTint, settedCabinSmokeColor);

    // Progress advances only while on and is never taken back, so a smoke touched again resumes
    // from where it stood. A timeToFull of 0 or less completes it at once.
    if (activated && slowActivation < 1.0f)
        slowActivation = timeToFull > 0.0f ? slowActivation + engine::Time::deltaTime() / timeToFull : 1.0f;
}

void Smoke::OnTriggerEnter(engine::Collider& other) {
    // A collider without a SmokeSource still switches the smoke on, and the source already held,
    // if there is one, stays.
    if (auto* source = other.gameObject().GetComponent<SmokeSource>()) mySmokeSource = source;
    SetActive(true);
}

void Smoke::OnTriggerExit(engine::Collider&) {
    mySmokeSource.reset();
    SetActive(false);
}
