#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

// The rising water line: an invisible collider that climbs from startY to stopY (local
// heights) over totalTime seconds once started. Floor-level doors it reaches become
// unusable; the player of a generated mission drowns once it is at the top.
class WaterActivator : public engine::Component {
public:
    static engine::Handle<WaterActivator> waterActivatorInstance;

    void StartActivator() { started = true; }

    float startY = 0.0f;
    float stopY = 0.0f;
    float totalTime = 0.0f;
    bool reachedMaxLevel = false;
    float currentTime = 0.0f;
    bool started = false;
    engine::Vector3 startV3, stopV3;

    template <class F>
    static void Reflect(F& f) {
        f("startY", &WaterActivator::startY)("stopY", &WaterActivator::stopY)("totalTime", &WaterActivator::totalTime);
    }

protected:
    void Awake() override { waterActivatorInstance = this; }
    void Start() override;
    void Update() override;
};
