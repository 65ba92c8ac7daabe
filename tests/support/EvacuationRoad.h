#pragma once
// What the evacuation tests read off a person on its way out: the road of leaf behaviours
// it took, and whether it stands inside a safe area on land.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/runtime/Person.h"

// Each leaf behaviour the person runs, with its target, in order.
struct Road {
    std::vector<std::string> steps;
    void Sample(const Person& p) {
        if (!p.currentLeafBehavior || p.CurrentLeafName() == "Idle") return;
        std::string target = p.currentLeafBehavior->Target.value_or("");
        if (target == "ParentTarget") target = p.MainBehaviorTarget();
        std::string s = p.CurrentLeafName() + "/" + target;
        if (steps.empty() || steps.back() != s) steps.push_back(s);
    }
    int Index(const std::string& s) const {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i] == s) return int(i);
        return -1;
    }
    // Some step's name starts with `prefix`.
    bool Has(const std::string& prefix) const {
        for (const std::string& s : steps)
            if (s.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

// The safe area on land ("SafePlacesOnLand") that holds the floor position, or null.
inline engine::GameObject* SafeAreaHolding(engine::World& world, engine::Vector3 p) {
    engine::GameObject* areas = world.Find("SafePlacesOnLand");
    if (!areas) return nullptr;
    for (engine::Transform* t : areas->transform().children()) {
        engine::Vector3 c = t->position(), s = t->localScale();
        if (std::abs(p.x - c.x) <= s.x / 2 + 0.3f && std::abs(p.z - c.z) <= s.z / 2 + 0.3f) return &t->gameObject();
    }
    return nullptr;
}
