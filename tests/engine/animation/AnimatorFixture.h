#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine::testing {

// Runs code inside a frame's per-frame step, where behaviours drive their animators.
class UpdateProbe : public Component {
public:
    std::function<void()> onUpdate;

protected:
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

// A walker playing the example controller (assets/Animation/Example.json).
class AnimatorTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.02;

    World world;
    GameObject* go = world.CreateGameObject("Walker");
    Animator* animator = go->AddComponent<Animator>("Animation/Example");
    UpdateProbe* probe = go->AddComponent<UpdateProbe>();

    // One frame; fn runs in its per-frame step, before the animation update.
    void Frame(std::function<void()> fn = {}) {
        probe->onUpdate = std::move(fn);
        world.Step(kFrame);
        probe->onUpdate = {};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    AnimatorStateInfo Current(int layer = 0) const { return animator->GetCurrentAnimatorStateInfo(layer); }
};

}  // namespace engine::testing
