/*
 * Switches a sphere between its lit and unlit look. On and Off both go through Switch, which
 * changes the flag, the shader and the light together so they stay in step. Start looks up the
 * material and the light, and a sphere lacking either still switches the rest.
 */
#include "game/cabin/TutorialSphere.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

CABINDRILL_COMPONENT(TutorialSphere);

void TutorialSphere::Start() {
    myLight = gameObject().GetComponentInChildren<engine::Light>(true);
    if (auto* r = gameObject().GetComponent<engine::Renderer>()) mat = r->material();
}

void TutorialSphere::Switch(bool on) {
    lighted = on;
    if (mat) mat->SetShader(on ? kLitShader : kUnlitShader);
    if (myLight) myLight->SetEnabled(on);
}

void TutorialSphere::On() { Switch(true); }
void TutorialSphere::Off() { Switch(false); }
