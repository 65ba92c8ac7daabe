#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/common/Utility.h"
#include "game/runtime/SimulationManagerForDunmere.h"

// A level scene reduced to what the effects read: the world, and a scenario manager
// that says whether the evacuation is on water and whether the level is softened.
class EffectsTestScene {
public:
    explicit EffectsTestScene(std::uint32_t seed = 1) : world(seed) {}

    SimulationManagerForDunmere& Scenario(bool onWater, bool nonFearful = false) {
        if (!manager) manager = world.CreateGameObject("SimulationManager")->AddComponent<SimulationManagerForDunmere>();
        manager->evacuationIsOnWater = onWater;
        manager->isNonFearful = nonFearful;
        return *manager;
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    engine::GameObject* Make(const std::string& name, engine::Vector3 position = {}, engine::GameObject* parent = nullptr) {
        engine::GameObject* go = world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
        go->transform().SetLocalPosition(position);
        return go;
    }
    engine::GameObject* Clone(const char* templatePath, engine::Vector3 position = {}) {
        engine::GameObject* go = Utility::Instantiate(templatePath);
        if (go) go->transform().SetPosition(position);
        return go;
    }

    engine::World world;
    SimulationManagerForDunmere* manager = nullptr;
};
