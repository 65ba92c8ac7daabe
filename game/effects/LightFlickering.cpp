/*
 * Places its object at a noise-driven offset from the position recorded in Awake, so offsets don't
 * add up from step to step.
 */
#include "game/effects/LightFlickering.h"

#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

using engine::Mathf;
using engine::Vector3;

CABINDRILL_COMPONENT(LightFlickering);

void LightFlickering::Awake() {
    startTime = float(engine::Random::Range(0, 1000));
    startPosition = transform().position();
}

void LightFlickering::Update() {
    float u = startTime + engine::Time::time() * speed;
    // The axes read the noise along three different lines, so they don't move in step.
    Vector3 offset = Vector3::right() * Mathf::PerlinNoise(u, u) + Vector3::up() * Mathf::PerlinNoise(u, 0) +
                     Vector3::forward() * Mathf::PerlinNoise(0, u);
    transform().SetPosition(startPosition + offset * force);
}
