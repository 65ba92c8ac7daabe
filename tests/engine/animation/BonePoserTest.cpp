#include <gtest/gtest.h>

#include "engine/animation/BonePoser.h"
#include "engine/core/Log.h"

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

}  // namespace
