#include <gtest/gtest.h>

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/animation/BonePoser.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace engine;

namespace {

// Every character carries the whole rig, and every piece of its body finds its bone.
TEST(CharacterTemplatesTest, BodiesHangOnTheRig) {
    struct Case {
        const char* name;
        float scale;
    } cases[] = {{"PassengerFemaleHigh", 1}, {"PassengerMaleHigh", 1}, {"PassengerChildHigh", 0.7f},
                 {"PassengerFemaleLow", 1},  {"PassengerMaleLow", 1},  {"PassengerChildLow", 0.7f},
                 {"CrewFemale", 1},          {"CrewMale", 1}};
    World world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        GameObject* person = Resources::Instantiate(std::string("Prefabs/Characters/") + c.name);
        ASSERT_TRUE(person);
        person->transform().SetPosition({0, 0, 0});
        Transform* hand = person->transform().Find(
            "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 R Clavicle/Bip001 R UpperArm/"
            "Bip001 R Forearm/Bip001 R Hand");
        ASSERT_TRUE(hand);
        // Standing at rest the right hand hangs at the right hip (+x is the person's right);
        // measured in the person's own space, as the looks vary its size.
        Vector3 at = person->transform().InverseTransformPoint(hand->position());
        EXPECT_NEAR(at.x, 0.2f * c.scale, 0.01f);
        EXPECT_NEAR(at.y, 0.91f * c.scale, 0.01f);
        int pieces = 0;
        for (auto* r : person->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
            for (const auto& bone : r->bones()) EXPECT_TRUE(bone.get()) << r->gameObject().name();
            pieces += int(r->bones().size());
        }
        EXPECT_GE(pieces, 18) << "torso, limbs, head and hands";
        EXPECT_FALSE(log.Contains("no bone"));
    }
}

// Headless, the poses place the bones as the window would draw them.
TEST(CharacterTemplatesTest, PosesFollowTheAnimatorsState) {
    World world;
    GameObject* person = Resources::Instantiate("Prefabs/Characters/PassengerMaleHigh");
    ASSERT_TRUE(person);
    person->transform().SetPosition({0, 0, 0});
    person->transform().SetLocalScale({1, 1, 1});
    auto* animator = person->GetComponent<Animator>();
    const char* spine = "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/";
    Transform* head = person->transform().Find(std::string(spine) + "Bip001 Neck/Bip001 Head");
    Transform* knee = person->transform().Find("Bip001 Pelvis/Bip001 L Thigh/Bip001 L Calf");
    ASSERT_TRUE(head && knee);
    auto show = [&](const char* state, int frames = 3) {
        animator->Play(state, 0, 0.0f);
        for (int i = 0; i < frames; ++i) world.Step(0.02);
    };

    show("Standing.IdleVariant1");
    EXPECT_EQ(person->GetComponent<BonePoser>()->currentPose(), -1) << "no pose: the rig at rest";
    EXPECT_NEAR(head->position().y, 1.6f, 0.01f);

    show("Seated.IdleSeated");
    float seatedHead = head->position().y;
    EXPECT_NEAR(seatedHead, 1.15f, 0.05f);
    EXPECT_NEAR(knee->position().y, 0.45f, 0.05f) << "the knee at the cushion's height";
    EXPECT_GT(knee->position().z, 0.25f) << "in front of the hips";
    show("Seated.FastenSeatBelt");
    EXPECT_FLOAT_EQ(head->position().y, seatedHead) << "every state of the seated machine sits";

    show("Posture.KeepBracePosition");
    EXPECT_LT(head->position().y, seatedHead - 0.2f) << "the head down";
    EXPECT_GT(head->position().z, 0.2f) << "over the knees";

    // A walk swings the legs back and forth over a pass (its root motion carries the body).
    animator->SetFloat("Speed", 1);
    show("Locomotion.WalkRun", 1);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 100; ++i) {
        world.Step(0.02);
        float z = person->transform().InverseTransformPoint(knee->position()).z;
        low = std::min(low, z);
        high = std::max(high, z);
    }
    EXPECT_LT(low, -0.1f);
    EXPECT_GT(high, 0.1f);
}

}  // namespace
