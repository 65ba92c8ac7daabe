#include "game/effects/WaterActivator.h"

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

using engine::Vector3;

CABINDRILL_COMPONENT(WaterActivator);

engine::Handle<WaterActivator> WaterActivator::waterActivatorInstance;

void WaterActivator::Start() {
    startV3 = {0, startY, 0};
    stopV3 = {0, stopY, 0};
    transform().SetLocalPosition(startV3);
    currentTime = 0.0f;
    reachedMaxLevel = false;
    // `started` stays as it is: a manager may start the rise in its own start step,
    // which can run before this one.
}

void WaterActivator::Update() {
    if (!started || reachedMaxLevel) return;
    currentTime += engine::Time::deltaTime();
    // No time at all: straight to the top, rather than 0/0.
    float share = totalTime > 0.0f ? currentTime / totalTime : 1.0f;
    transform().SetLocalPosition(Vector3::Lerp(startV3, stopV3, share));
    reachedMaxLevel = currentTime > totalTime;
}
