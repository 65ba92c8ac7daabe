#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Counts the steps it gets; the classes below reach them in the ways derived code does.
class Counting : public Component {
public:
    int updates = 0;
    int lateUpdates = 0;
};

class Plain : public Counting {};
// Overrides with any access, through a class that has no step of its own.
class PrivateStep : public Plain {
    void Update() override { ++updates; }
};
class ProtectedStep : public Counting {
protected:
    void Update() override { ++updates; }
};
class InheritsStep : public ProtectedStep {};
// A derived step that runs its base's step first: the base's, not a default.
class ExtendsStep : public InheritsStep {
protected:
    void Update() override {
        InheritsStep::Update();
        ++updates;
    }
};
class LateOnly : public Plain {
public:
    void LateUpdate() override { ++lateUpdates; }
};

static_assert(!detail::ComponentSteps::HasUpdate<Plain>() && !detail::ComponentSteps::HasLateUpdate<Plain>());
static_assert(detail::ComponentSteps::HasUpdate<PrivateStep>());
static_assert(detail::ComponentSteps::HasUpdate<InheritsStep>() && !detail::ComponentSteps::HasLateUpdate<InheritsStep>());
static_assert(!detail::ComponentSteps::HasUpdate<LateOnly>() && detail::ComponentSteps::HasLateUpdate<LateOnly>());

class ExtendsStepFromFile : public ExtendsStep {};
CABINDRILL_COMPONENT(ExtendsStepFromFile);

TEST(ComponentSteps, EveryOverrideKeepsRunningFrameAfterFrameHoweverItIsReached) {
    World world;
    GameObject* go = world.CreateGameObject("Steps");
    auto* plain = go->AddComponent<Plain>();
    auto* priv = go->AddComponent<PrivateStep>();
    auto* inherited = go->AddComponent<InheritsStep>();
    auto* extended = go->AddComponent<ExtendsStep>();
    auto* late = go->AddComponent<LateOnly>();
    // Made by the registry, as scene files and clones make components.
    auto* fromFile = static_cast<Counting*>(
        go->AddComponent(ComponentRegistry::Instance().Find("ExtendsStepFromFile")->make()));
    for (int i = 0; i < 5; ++i) world.Step(0.02);
    EXPECT_EQ(plain->updates + plain->lateUpdates, 0);
    EXPECT_EQ(priv->updates, 5);
    EXPECT_EQ(inherited->updates, 5);
    EXPECT_EQ(extended->updates, 10);
    EXPECT_EQ(fromFile->updates, 10);
    EXPECT_EQ(late->lateUpdates, 5);
    EXPECT_EQ(late->updates, 0);

    GameObject* copy = world.Instantiate(*go);
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_EQ(copy->GetComponent<ExtendsStepFromFile>()->updates, 4);
}

}  // namespace
