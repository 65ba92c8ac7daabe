/*
 * Awake records where the aircraft and sky stand, and Update places both from those start points
 * plus noise, so the drift cannot build up over time. Hide and Show switch the aircraft and the
 * clock that feeds the noise.
 */
#include "game/interface/MenuBackSceneManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

void MenuBackSceneManager::Awake() {
    if (engine::Transform* plane = transform().FindDirectChild("PlaneComplete")) {
        planeTransform = &plane->gameObject();
        planeStartPosition = plane->position();
    }
    if (engine::Transform* sky = transform().FindDirectChild("Sky")) {
        skyTransform = &sky->gameObject();
        SkyStartPosition = sky->position();
        if (auto* r = sky->gameObject().GetComponent<engine::Renderer>()) skyMat = r->material();
    }
    isActive = true;
}

void MenuBackSceneManager::Hide() {
    if (engine::GameObject* p = planeTransform.get()) p->SetActive(false);
    isActive = false;
}

void MenuBackSceneManager::Show() {
    if (engine::GameObject* p = planeTransform.get()) p->SetActive(true);
    isActive = true;
}

void MenuBackSceneManager::Update() {
    // While hidden the timer holds, so the drift resumes where it stopped instead of jumping.
    if (isActive) timer += engine::Time::deltaTime();
    float a = 0.5f - engine::Mathf::PerlinNoise(timer * period, 0);
    float b = 0.5f - engine::Mathf::PerlinNoise(0, 2 * timer * period);
    engine::Vector3 drift{a, b, 0};
    if (engine::GameObject* p = planeTransform.get()) p->transform().SetPosition(planeStartPosition + drift * size);
    // The sky moves against the aircraft and five times as far: a drift of 0.1 at size 1 shifts it
    // by -0.5.
    if (engine::GameObject* s = skyTransform.get()) s->transform().SetPosition(SkyStartPosition - drift * (5 * size));
    if (skyMat) skyMat->SetTextureOffset("_MainTex", {timer * skyMove, 0});
}

CABINDRILL_COMPONENT(MenuBackSceneManager);
