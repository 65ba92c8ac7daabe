#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"

// The aircraft drifting in front of the moving sky behind the menu's main page.
class MenuBackSceneManager : public engine::Component {
public:
    // The objects of the aircraft and the sky (their transforms move).
    static inline engine::Handle<engine::GameObject> planeTransform;
    static inline bool isActive = true;

    engine::Vector3 planeStartPosition;
    engine::Handle<engine::GameObject> skyTransform;
    engine::Vector3 SkyStartPosition;
    engine::MaterialPtr skyMat;
    float period = 1;
    float size = 1;
    float skyMove = 1.8f;
    float timer = 0;

    void Hide();
    void Show();

    template <class F>
    static void Reflect(F& f) {
        f("period", &MenuBackSceneManager::period);
        f("size", &MenuBackSceneManager::size);
        f("skyMove", &MenuBackSceneManager::skyMove);
    }

protected:
    void Awake() override;
    void Update() override;
};
