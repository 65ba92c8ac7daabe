#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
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
    EXPECT_NEAR(head->position().y, 1.6f, 0.01f) << "standing up straight";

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

    // A walk swings the legs back and forth over a pass (its root motion carries the body):
    // the knee's reach, behind and ahead, over two seconds.
    auto swing = [&] {
        std::pair<float, float> reach{1e9f, -1e9f};
        for (int i = 0; i < 100; ++i) {
            world.Step(0.02);
            float z = person->transform().InverseTransformPoint(knee->position()).z;
            reach = {std::min(reach.first, z), std::max(reach.second, z)};
        }
        return reach;
    };
    animator->SetFloat("Speed", 1);
    show("Locomotion.WalkRun", 1);
    auto [low, high] = swing();
    EXPECT_LT(low, -0.1f);
    EXPECT_GT(high, 0.1f);

    // Faster, the walk turns into a run: longer strides.
    animator->SetFloat("Speed", 3.5f);
    auto [runLow, runHigh] = swing();
    EXPECT_GT(runHigh - runLow, (high - low) * 1.3f) << "a run's stride against a walk's";

    // A clip that does not loop plays its keys once: rising from the seat, then up at the
    // end of its pass instead of sinking back toward its first key.
    show("Seated.StandUpOnAisle", 5);
    EXPECT_LT(head->position().y, 1.5f) << "still rising";
    animator->Play("Seated.StandUpOnAisle", 0, 0.95f);
    world.Step(0.02);
    EXPECT_NEAR(head->position().y, 1.6f, 0.01f) << "up at the end";
}

// Every state of the people's controllers has a pose of its own or its machine's, and no
// pose names a state the controllers do not have: a renamed state shows.
TEST(CharacterTemplatesTest, EveryPeoplesStateHasAPose) {
    World world;
    auto poses = BonePoses::Load("Animation/Poses/Person");
    ASSERT_TRUE(poses);
    std::set<std::string, std::less<>> states;
    for (const char* kind : {"Animation/Passenger", "Animation/Crew", "Animation/Player"}) {
        auto loaded = AnimatorController::Load(kind);
        ASSERT_TRUE(loaded.controller) << loaded.error;
        for (const AnimatorLayer& layer : loaded.controller->layers())
            for (const AnimatorState& s : layer.states) {
                EXPECT_GE(poses->Find(s.fullPath), 0) << kind << " " << s.fullPath;
                states.insert(s.fullPath);
            }
    }
    for (const BonePoses::Pose& pose : poses->poses)
        for (const std::string& name : pose.states)
            if (name.back() != '*') EXPECT_TRUE(states.count(name)) << name << " is no state";
}

}  // namespace
