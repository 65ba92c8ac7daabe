#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/BonePoser.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "tests/support/TempAssets.h"

using namespace engine;

namespace {

TEST(BonePoserTest, PosesByExactNameBeforeTheirMachine) {
    auto poses = BonePoses::Parse(R"({"poses": [
        {"states": ["Seated.*"], "keys": [{"rotations": {"Bip001 L Thigh": [-90, 0, 0]}}]},
        {"states": ["Seated.Brace", "Posture.Brace"], "keys": [{"positions": {"Bip001 Pelvis": [0, 0.5, 0]}}]},
        {"states": ["Walk"], "keys": [{"time": 0.5, "rotations": {"Bip001 L Thigh": [20, 0, 0]}},
                                      {"time": 0, "rotations": {"Bip001 L Thigh": [-20, 0, 0]}}],
         "blend": {"parameter": "Speed", "from": 1.5, "to": 3,
                   "keys": [{"time": 0.5, "rotations": {"Bip001 R Hand": [0, 0, 9]}}, {"time": 0}]}}]})",
                                  "Poses.json");
    ASSERT_TRUE(poses);
    EXPECT_EQ(poses->Find("Seated.IdleSeated"), 0);
    EXPECT_EQ(poses->Find("Seated.Brace"), 1);
    EXPECT_EQ(poses->Find("Posture.Brace"), 1);
    EXPECT_EQ(poses->Find("Seated"), -1) << "a machine's pattern names its states, not the machine";
    EXPECT_EQ(poses->Find("Standing.Idle"), -1);
    EXPECT_EQ(poses->bones, (std::vector<std::string>{"Bip001 L Thigh", "Bip001 Pelvis", "Bip001 R Hand"}))
        << "the blend's bones too";
    const BonePoses::Pose& walk = poses->poses[2];
    ASSERT_EQ(walk.keys.size(), 2u);
    EXPECT_EQ(walk.keys[0].time, 0.0f) << "keys in time order";
    EXPECT_EQ(walk.blendParameter, "Speed");
    EXPECT_EQ(walk.blendTo, 3.0f);
    ASSERT_EQ(walk.blendKeys.size(), 2u);
    EXPECT_EQ(walk.blendKeys[0].time, 0.0f) << "the blend's keys in time order";
    // Each key by bone index, over the bones of every pose, including those read after it.
    for (const BonePoses::Pose& pose : poses->poses)
        for (const auto* keys : {&pose.keys, &pose.blendKeys})
            for (const BonePoses::Key& key : *keys) {
                ASSERT_EQ(key.rotationOf.size(), 3u);
                ASSERT_EQ(key.positionOf.size(), 3u);
            }
    EXPECT_FALSE(poses->poses[0].keys[0].rotationOf[2]) << "the seated pose leaves the hand at rest";
    EXPECT_TRUE(poses->poses[1].keys[0].positionOf[1]);
    EXPECT_FALSE(poses->poses[1].keys[0].rotationOf[1]) << "moved, not turned";
    EXPECT_TRUE(walk.blendKeys[1].rotationOf[2]) << "the hand of the run's second key";
    EXPECT_FALSE(walk.blendKeys[1].rotationOf[0]);
}

TEST(BonePoserTest, FirstPoseToNameAStateWinsAndAnExactNameBeatsEveryMachine) {
    auto poses = BonePoses::Parse(R"({"poses": [
        {"states": ["Seat*", "Exit.Jump"], "keys": [{}]},
        {"states": ["Seated.*", "Exit.Jump", "Seated.Brace"], "keys": [{}]},
        {"states": ["Exit.*", "Seated.Brace", "*"], "keys": [{}]},
        {"states": ["Seated.Brace*"], "keys": [{}]}]})",
                                  "Poses.json");
    ASSERT_TRUE(poses);
    struct Case {
        const char* state;
        int pose;
    } cases[] = {
        {"Exit.Jump", 0},          // named by two poses: the first
        {"Seated.Brace", 1},       // by two poses, after a machine of the first
        {"Seated.BraceLow", 0},    // three machines hold it: the first listed
        {"Exit.Slide", 2},         // a machine of a later pose
        {"Exit.", 2},              // a machine's prefix alone
        {"Exit", -1},              // shorter than every machine
        {"*", 2},                  // a pattern matched by its own name
        {"Standing.Idle", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(poses->Find(c.state), c.pose) << c.state;
}

TEST(BonePoserTest, BadPoseFilesNameTheFileAndTheProblem) {
    struct Case {
        const char* text;
        const char* problem;
    } cases[] = {
        {"[1]", "expected {\"poses\": [...]}"},
        {"{\"poses\": [{\"keys\": [{}]}]}", "pose 0: 'states' must list states"},
        {"{\"poses\": [{\"states\": [\"A\"], \"keys\": []}]}", "pose 0: 'keys' must list keys"},
        {"{\"poses\": [{\"states\": [\"A\"], \"keys\": [{\"time\": 1}]}]}", "pose 0: a key's time runs from 0 to below 1"},
        {"{\"poses\": [{\"states\": [\"A\"], \"keys\": [{\"rotations\": {\"B\": [1, 2]}}]}]}",
         "pose 0: bone 'B' needs [x, y, z]"},
        {"{\"poses\": [{\"states\": [\"A\"], \"keys\": [{\"positions\": {\"B\": [1, 2, 1e999]}}]}]}",
         "not a JSON document"},
        {"{\"poses\": [{\"states\": [7], \"keys\": [{}]}]}", "pose 0: a state must be a name"},
        {"{\"poses\": [{\"states\": [\"A\"], \"keys\": [{}], \"blend\": {\"parameter\": \"Speed\", \"from\": 2, "
         "\"to\": 1, \"keys\": [{}]}}]}",
         "pose 0: 'blend' needs a parameter, and 'from' below 'to'"},
        {"{\"poses\": [{\"states\": [\"A\"], \"keys\": [{}], \"blend\": {\"parameter\": \"Speed\", \"from\": 1, "
         "\"to\": 2, \"keys\": [{\"time\": 2}]}}]}",
         "pose 0 blend: a key's time runs from 0 to below 1"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(BonePoses::Parse(c.text, "Animation/Poses/Bad"), nullptr) << c.text;
        EXPECT_TRUE(log.Contains(std::string("Animation/Poses/Bad: ") + c.problem)) << c.text;
    }
}

// A rig of an arm and a leg: "Walk" swings the arm between two keys (the second on the far
// side of the sphere from the first, so a blend takes the short way round), blending into a
// raised arm as "Speed" goes from 1 to 2, and holds the leg (a foot below it) turned and
// lowered alike in both keys; "Sit" and "Stand" each hold one key of the arm, and "Up"
// crosses from sitting to standing over half a second.
class BonePoserRig : public ::testing::Test {
protected:
    BonePoserRig() {
        assets.Write("Animation/Rig.json", R"({"parameters": [{"name": "Up", "type": "bool"}, {"name": "Speed", "type": "float"}], "layers": [{
            "name": "Base", "entry": "Walk", "states": [
            {"name": "Walk", "length": 1, "loop": true},
            {"name": "Sit", "length": 1, "loop": true,
             "transitions": [{"to": "Stand", "when": ["Up"], "duration": 0.5}]},
            {"name": "Stand", "length": 1, "loop": true}]}]})");
        assets.Write("Animation/Poses/Rig.json", R"({"poses": [
            {"states": ["Walk"], "keys": [
                {"time": 0, "rotations": {"Arm": [10, 0, 0], "Leg": [0, 0, 20]}, "positions": {"Leg": [0, -0.5, 0]}},
                {"time": 0.5, "rotations": {"Arm": [350, 0, 0], "Leg": [0, 0, 20]}, "positions": {"Leg": [0, -0.5, 0]}}],
             "blend": {"parameter": "Speed", "from": 1, "to": 2, "keys": [{"rotations": {"Arm": [0, 0, 40]}}]}},
            {"states": ["Sit"], "keys": [{"rotations": {"Arm": [90, 0, 0]}}]},
            {"states": ["Stand"], "keys": [{"rotations": {"Arm": [0, 90, 0]}}]}]})");
        assets.Write("Prefabs/Rig.json", R"({"objects": [{"name": "Rig", "components": [
            {"type": "Animator", "controller": "Animation/Rig"}, {"type": "BonePoser", "poses": "Animation/Poses/Rig"}],
            "children": [{"name": "Arm", "rotation": [0, 30, 0]},
                         {"name": "Leg", "rotation": [0, 0, 5], "children": [{"name": "Foot"}]}]}]})");
        rig = Resources::Instantiate("Prefabs/Rig");
        arm = rig ? rig->transform().Find("Arm") : nullptr;
        leg = rig ? rig->transform().Find("Leg") : nullptr;
        foot = leg ? leg->Find("Foot") : nullptr;
        animator = rig ? rig->GetComponent<Animator>() : nullptr;
        if (arm) rest = arm->localRotation();
        if (leg) legRest = leg->localRotation();
    }
    Quaternion Turned(Vector3 euler) const { return rest * Quaternion::Euler(euler); }
    // The arm as "Walk" poses it without the blend, at the animator's time.
    Quaternion Swung(const Animator& a) const {
        const Quaternion first = Turned({10, 0, 0}), second = Turned({350, 0, 0});
        float pass = a.GetCurrentAnimatorStateInfo(0).normalizedTime, time = pass - std::floor(pass);
        return (time < 0.5f ? Quaternion::Slerp(first, second, time / 0.5f)
                            : Quaternion::Slerp(second, first, (time - 0.5f) / 0.5f)).normalized();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02);
    }

    TempAssets assets;
    World world;
    GameObject* rig = nullptr;
    Transform* arm = nullptr;
    Transform* leg = nullptr;
    Transform* foot = nullptr;
    Animator* animator = nullptr;
    Quaternion rest, legRest;
};

// Each frame of a cycle is the Slerp of the two keys around its time, turned from rest, to
// the bit, on both halves of the pass (the second wraps back to the first key).
TEST_F(BonePoserRig, CyclesAreTheSlerpOfTheKeysAroundTheirTime) {
    ASSERT_TRUE(arm && animator);
    const Quaternion first = Turned({10, 0, 0}), second = Turned({350, 0, 0});
    for (int frame = 0; frame < 60; ++frame) {
        world.Step(0.02);
        float pass = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
        float time = pass - std::floor(pass);
        Quaternion expected = time < 0.5f ? Quaternion::Slerp(first, second, time / 0.5f)
                                          : Quaternion::Slerp(second, first, (time - 0.5f) / 0.5f);
        ASSERT_EQ(arm->localRotation(), expected.normalized()) << "frame " << frame << " at " << time;
    }
}

// A bone destroyed mid-walk, at the end of the frame or at once, is never written again,
// and the rest of the rig walks on as it would have.
TEST_F(BonePoserRig, ARigWalksOnWithoutABoneDestroyed) {
    GameObject* other = Resources::Instantiate("Prefabs/Rig");
    ASSERT_TRUE(arm && leg && animator && other);
    Transform* otherArm = other->transform().Find("Arm");
    const Animator* otherAnimator = other->GetComponent<Animator>();
    Frames(3);
    world.Destroy(&leg->gameObject());
    world.DestroyImmediate(&other->transform().Find("Leg")->gameObject());
    for (int frame = 0; frame < 10; ++frame) {
        Frames(1);
        ASSERT_EQ(arm->localRotation(), Swung(*animator)) << "destroyed at the end of the frame, frame " << frame;
        ASSERT_EQ(otherArm->localRotation(), Swung(*otherAnimator)) << "destroyed at once, frame " << frame;
    }
    EXPECT_EQ(rig->transform().Find("Leg"), nullptr);
    EXPECT_EQ(other->transform().Find("Leg"), nullptr);
}

// A held pose is written once and stands while its state does; a new state, a transition
// out of it or a new controller poses again.
TEST_F(BonePoserRig, HeldPosesStandUntilTheStateOrATransitionMovesOn) {
    ASSERT_TRUE(arm && animator);
    animator->Play("Sit");
    Frames(3);
    EXPECT_EQ(arm->localRotation(), Turned({90, 0, 0}).normalized());
    arm->SetLocalRotation(Quaternion::identity());
    Frames(3);
    EXPECT_EQ(arm->localRotation(), Quaternion::identity()) << "the same pose is not written again";

    animator->SetBool("Up", true);
    Frames(2);
    ASSERT_TRUE(animator->IsInTransition(0));
    const float blend = animator->GetAnimatorTransitionInfo(0).normalizedTime;
    EXPECT_EQ(arm->localRotation(), Quaternion::Slerp(Turned({90, 0, 0}), Turned({0, 90, 0}), blend).normalized())
        << "blending out of the held pose";
    Frames(30);
    EXPECT_EQ(arm->localRotation(), Turned({0, 90, 0}).normalized());

    animator->SetController("Animation/Rig");
    Frames(1);
    const float time = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_EQ(arm->localRotation(), Quaternion::Slerp(Turned({10, 0, 0}), Turned({350, 0, 0}), time / 0.5f).normalized())
        << "a new controller";

    animator->Play("Sit");
    Frames(1);
    EXPECT_EQ(arm->localRotation(), Turned({90, 0, 0}).normalized()) << "a new held state";
}

// A bone that a cycle holds still is posed as every frame of the cycle would pose it, yet
// nothing below it reads as moved from frame to frame; moved from outside, it is posed again.
TEST_F(BonePoserRig, ACycleLeavesTheBonesItHoldsStillUnmoved) {
    ASSERT_TRUE(arm && leg && foot && animator);
    const Quaternion held = legRest * Quaternion::Euler({0, 0, 20});
    const Quaternion legTurned = Quaternion::Slerp(held, held, 0.25f).normalized();
    const Vector3 lowered = Vector3::Lerp({0, -0.5f, 0}, {0, -0.5f, 0}, 0.25f);
    Frames(2);
    ASSERT_EQ(leg->localRotation(), legTurned);
    ASSERT_EQ(leg->localPosition(), lowered);
    Quaternion armWas = arm->localRotation();
    std::uint32_t footStamp = (foot->position(), foot->worldStamp());
    for (int frame = 0; frame < 10; ++frame) {
        Frames(1);
        EXPECT_NE(arm->localRotation(), armWas) << "frame " << frame;
        armWas = arm->localRotation();
        EXPECT_EQ(leg->localRotation(), legTurned) << "frame " << frame;
        EXPECT_EQ((foot->position(), foot->worldStamp()), footStamp) << "frame " << frame;
    }
    leg->SetLocalRotation(Quaternion::identity());
    leg->SetLocalPosition(Vector3::zero());
    Frames(1);
    EXPECT_EQ(leg->localRotation(), legTurned);
    EXPECT_EQ(leg->localPosition(), lowered);
}

// A switched-off animator stands, and so does its pose; a parameter set on it still shows.
TEST_F(BonePoserRig, ASwitchedOffAnimatorsPoseFollowsItsParameters) {
    ASSERT_TRUE(arm && animator);
    Frames(5);
    animator->SetEnabled(false);
    Frames(1);
    const Quaternion walking = arm->localRotation();
    const float pass = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    Frames(3);
    EXPECT_EQ(arm->localRotation(), walking);
    animator->SetFloat("Speed", 1.5f);
    Frames(1);
    const Quaternion swing = Quaternion::Slerp(Turned({10, 0, 0}), Turned({350, 0, 0}), pass / 0.5f);
    EXPECT_EQ(arm->localRotation(), Quaternion::Slerp(swing, Turned({0, 0, 40}), 0.5f).normalized());
}

// However a switched-off animator's revision moves, its rig, which sat out the frames it
// stood, shows the walk at the animator's time and speed on the next frame.
TEST_F(BonePoserRig, ASatOutRigWakesForEveryChangeOfItsAnimator) {
    const Quaternion first = Turned({10, 0, 0}), second = Turned({350, 0, 0}), run = Turned({0, 0, 40});
    auto walked = [&](const Animator& a) {
        float pass = a.GetCurrentAnimatorStateInfo(0).normalizedTime, time = pass - std::floor(pass);
        Quaternion swing = time < 0.5f ? Quaternion::Slerp(first, second, time / 0.5f)
                                       : Quaternion::Slerp(second, first, (time - 0.5f) / 0.5f);
        float share = std::clamp(a.GetFloat("Speed") - 1.0f, 0.0f, 1.0f);
        return (share > 0 ? Quaternion::Slerp(swing, run, share) : swing).normalized();
    };
    struct Case {
        const char* change;
        std::function<void(Animator&)> make;
    } cases[] = {
        {"a float by name", [](Animator& a) { a.SetFloat("Speed", 1.5f); }},
        {"a float by id", [](Animator& a) { a.SetFloat(Animator::StringToHash("Speed"), 1.25f); }},
        {"a damped float", [](Animator& a) { a.SetFloat("Speed", 1.75f, 0.0f, 0.02f); }},
        {"switched on", [](Animator& a) { a.SetEnabled(true); }},
        {"a new controller", [](Animator& a) { a.SetController("Animation/Rig"); }},
    };
    for (const Case& c : cases) {
        GameObject* other = Resources::Instantiate("Prefabs/Rig");
        ASSERT_TRUE(other);
        Transform* otherArm = other->transform().Find("Arm");
        Animator* otherAnimator = other->GetComponent<Animator>();
        Frames(7);
        otherAnimator->SetEnabled(false);
        Frames(3);
        const Quaternion stood = otherArm->localRotation();
        c.make(*otherAnimator);
        Frames(1);
        EXPECT_NE(otherArm->localRotation(), stood) << c.change;
        EXPECT_EQ(otherArm->localRotation(), walked(*otherAnimator)) << c.change;
    }
    // Its animator gone while it sits out, a rig stands as it was.
    animator->SetEnabled(false);
    Frames(2);
    const Quaternion stood = arm->localRotation();
    world.Destroy(animator);
    Frames(2);
    EXPECT_EQ(arm->localRotation(), stood);
}

// A bone that every key of a pose holds alike is posed, to the bit, as the blends and slerps
// of those keys pose it, at every moment of a cycle, a held pose and a transition between two
// poses that hold it alike, for values that those sums give back unchanged and for others
// (a -0 becomes +0; a rotation that normalizing moves), and not written again while it stands.
TEST_F(BonePoserRig, BonesHeldAlikeShowWhatTheirBlendsWouldShow) {
    struct Case {
        Vector3 turn, place;
    } cases[] = {
        {{0, 0, 20}, {0, -0.5f, 0}}, {{33, 0, 0}, {-0.0f, -0.5f, 0}}, {{10, 20, 30}, {0.1f, -0.0f, 0.3f}},
        {{0, 0, 0}, {0.25f, 0.5f, -0.75f}}, {{-45, 90, 0}, {0, 0, 0}}, {{0, 7, 0}, {0, 0, 0}},
    };
    auto json = [](Vector3 v) {
        auto f = [](float x) { return std::signbit(x) && x == 0 ? std::string("-0.0") : std::to_string(x); };
        return "[" + f(v.x) + ", " + f(v.y) + ", " + f(v.z) + "]";
    };
    int normalizedAlike = 0, signedZeros = 0, n = 0;
    for (const Case& c : cases) {
        const std::string name = "Held" + std::to_string(n++), leg = "\"Leg\": " + json(c.turn),
                          place = "\"positions\": {\"Leg\": " + json(c.place) + "}";
        assets.Write("Animation/Poses/" + name + ".json", R"({"poses": [
            {"states": ["Walk"], "keys": [
                {"time": 0, "rotations": {"Arm": [10, 0, 0], )" + leg + "}, " + place + R"(},
                {"time": 0.5, "rotations": {"Arm": [350, 0, 0], )" + leg + "}, " + place + R"(}]},
            {"states": ["Sit"], "keys": [{"rotations": {)" + leg + "}, " + place + R"(}]},
            {"states": ["Stand"], "keys": [{"rotations": {"Arm": [0, 90, 0], )" + leg + "}, " + place + "}]}]}");
        assets.Write("Prefabs/" + name + ".json", R"({"objects": [{"name": "Rig", "components": [
            {"type": "Animator", "controller": "Animation/Rig"}, {"type": "BonePoser", "poses": "Animation/Poses/)" + name +
                                                     R"("}], "children": [{"name": "Arm"}, {"name": "Leg", "rotation": [0, 0, 5], "children": [{"name": "Foot"}]}]}]})");
        GameObject* held = Resources::Instantiate("Prefabs/" + name);
        ASSERT_TRUE(held);
        Transform* bone = held->transform().Find("Leg");
        Animator* a = held->GetComponent<Animator>();
        const Quaternion q = bone->localRotation() * Quaternion::Euler(c.turn);
        normalizedAlike += SameBits(q.normalized(), q);
        signedZeros += std::signbit(c.place.x) || std::signbit(c.place.y) || std::signbit(c.place.z);
        auto expect = [&](bool blended, float t, const char* when) {
            EXPECT_TRUE(SameBits(bone->localRotation(), (blended ? Quaternion::Slerp(q, q, t) : q).normalized()))
                << name << " " << when;
            EXPECT_TRUE(SameBits(bone->localPosition(), blended ? Vector3::Lerp(c.place, c.place, t) : c.place))
                << name << " " << when;
        };
        Frames(3);
        expect(true, 0.5f, "walking");
        const Transform* foot = bone->Find("Foot");
        const std::uint32_t stamp = (foot->position(), foot->worldStamp());
        Frames(3);
        EXPECT_EQ((foot->position(), foot->worldStamp()), stamp) << name << ": nothing below it reads as moved";
        a->Play("Sit");
        Frames(2);
        expect(false, 0, "sitting");
        a->SetBool("Up", true);
        Frames(2);
        ASSERT_TRUE(a->IsInTransition(0));
        expect(true, a->GetAnimatorTransitionInfo(0).normalizedTime, "standing up");
        Frames(30);
        expect(false, 0, "standing");
    }
    EXPECT_GT(normalizedAlike, 0);
    EXPECT_LT(normalizedAlike, n) << "some rotation that normalizing moves";
    EXPECT_GT(signedZeros, 0);
}

}  // namespace
