#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/runtime/BehaviorManager.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/runtime/SimulationManager.h"
#include "game/scenario/ScenarioDocuments.h"

// A scenario manager that plays nothing: the scene-wide values and the runtime event log
// without a scenario.
class StillManager : public SimulationManager {
protected:
    void Start() override {}
    void Update() override {}
    void LateUpdate() override {}
};

// A world with a behaviour factory and a still scenario manager, started; people are
// added by the tests. Frames are 20 ms.
class RuntimeWorld {
public:
    RuntimeWorld() {
        RuntimeLinks::Reset();
        engine::GameObject* managers = world.CreateGameObject("Managers");
        manager = managers->AddComponent<StillManager>();
        factory = managers->AddComponent<BehaviorManager>();
        Step();
    }
    ~RuntimeWorld() { RuntimeLinks::Reset(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(0.02);
    }
    std::uint64_t frame() const { return world.time().frameCount; }

    template <class P = Passenger>
    P* AddPerson(const std::string& name, engine::Vector3 position = {}) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(position);
        return go->AddComponent<P>();
    }

    // The runtime event log as "+Name/Target" (started) and "-Name/Target" (ended).
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (auto& e : manager->runtimeEventQueue)
            out.push_back((e.started ? "+" : "-") + e.action + (e.objectName.empty() ? "" : "/" + e.objectName));
        return out;
    }

    // A complex behaviour document of the tests, read from its XML and made known to the
    // factory.
    void AddComplex(const std::string& xml) {
        auto read = Schemas::ReadDocument<Schemas::ComplexBehaviorType>(xml, "test document");
        ASSERT_TRUE(read.ok()) << read.error();
        factory->complexBehaviors.push_back(read.value());
    }

    static Schemas::Ptr<Schemas::PersonBehaviorType> Request(const std::string& name, const std::string& target = "") {
        auto r = std::make_shared<Schemas::PersonBehaviorType>();
        r->Name = name;
        if (!target.empty()) r->Target = target;
        return r;
    }

    engine::World world;
    StillManager* manager = nullptr;
    BehaviorManager* factory = nullptr;
};

// XML of a sequence or choice for the tests: steps as (condition name or "", sub-behaviour,
// target, repeatable, guard of the sub-behaviour or "").
struct StepSpec {
    StepSpec(std::string condition, std::string name, std::string target = "", bool repeatable = false,
             std::string guard = "")
        : condition(std::move(condition)), name(std::move(name)), target(std::move(target)), repeatable(repeatable),
          guard(std::move(guard)) {}
    std::string condition;
    std::string name;
    std::string target;
    bool repeatable;
    std::string guard;
};
std::string SequenceXml(const std::string& name, const std::vector<StepSpec>& steps);
std::string ChoiceXml(const std::string& name, const std::vector<StepSpec>& choices);
