/*
 * Brings animators to life the way a scene does, through the component registry and the controller
 * field's reader, and by cloning an object. The first path makes the component by type name, reads
 * JSON into its field and gathers problems in a load context; the second checks what a clone takes
 * over from an animator that has already played.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {
namespace {

class NoReferences : public LoadContext {
public:
    std::vector<std::string> errors;
    GameObject* ResolveObject(std::string_view) override { return nullptr; }
    GameObject* ResolveTemplate(std::string_view) override { return nullptr; }
    void Error(std::string message) override { errors.push_back(std::move(message)); }
};

// What a scene file's {"type": "Animator", "controller": "Animation/Example"} does.
Animator* LoadFromScene(World& world, GameObject& go, const Json& controller, NoReferences& ctx) {
    // Goes by the registered name and field instead of the C++ type, so a missing registration
    // gives null here and fails the caller's assertion.
    const ComponentType* type = ComponentRegistry::Instance().Find("Animator");
    if (!type || !type->make) return nullptr;
    const FieldInfo* field = type->FindField("controller");
    if (!field) return nullptr;
    // The component is added and its controller read within one batch, so the field is already set
    // when the batch ends.
    world.BeginBatch();
    Component* c = go.AddComponent(type->make());
    field->read(*c, controller, ctx);
    world.EndBatch();
    return dynamic_cast<Animator*>(c);
}

TEST(AnimatorSceneTest, ASceneFileNamesTheControllerOfAnAnimator) {
    World world;
    NoReferences ctx;
    GameObject* go = world.CreateGameObject("Door");
    Animator* a = LoadFromScene(world, *go, Json("Animation/Example"), ctx);
    ASSERT_TRUE(a);
    EXPECT_TRUE(ctx.errors.empty());
    ASSERT_TRUE(a->controller());
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Locomotion.Idle"));
    // Writing the field gives back the path it was read from, so a saved scene names the same
    // controller.
    EXPECT_EQ(ComponentRegistry::Instance().Find(std::type_index(typeid(Animator)))->FindField("controller")->write(*a),
              Json("Animation/Example"));

    // A number is no resource path: it reports one error, yet the component stays on its object
    // without a controller.
    Animator* bad = LoadFromScene(world, *world.CreateGameObject("Bad"), Json(3), ctx);
    ASSERT_TRUE(bad);
    EXPECT_EQ(ctx.errors.size(), 1u);
    EXPECT_FALSE(bad->controller());
}

TEST(AnimatorSceneTest, AClonePlaysTheSameControllerFromItsEntryState) {
    World world;
    GameObject* original = world.CreateGameObject("Crew");
    auto* a = original->AddComponent<Animator>("Animation/Example");
    // Moves the original away from its entry state, so a clone that copied the playing state would
    // show it.
    a->Play("CrewSpecific.Point_Still");
    world.Step(0.02);
    GameObject* clone = world.Instantiate(*original);
    auto* b = clone->GetComponent<Animator>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->controllerPath(), "Animation/Example");
    EXPECT_TRUE(b->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    world.Step(0.02);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Point_Still"));
    // The clone has played one frame of its own: 0.02 s of the 2 s Idle loop is 0.01.
    EXPECT_NEAR(b->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.01f, 1e-5f);
}

}  // namespace
}  // namespace engine
