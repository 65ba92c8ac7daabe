/*
 * Checks small helpers for floor distance and angle, random numbers, hashes, colours, object
 * search, timed fades and switching levels of detail. The fader part depends on world time: it
 * steps frames of 0.02 s and reads the value in between, and reading can itself start the next
 * pass. The order of steps and reads there is therefore part of what is tested.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/World.h"
#include "game/common/Fader.h"
#include "game/common/Utility.h"
#include "game/common/Utils.h"
#include "engine/render/LODGroup.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

TEST(UtilsTest, FloorDistanceAndAngle) {
    // The height difference of 10 is ignored, which leaves a 3-4-5 triangle on the floor.
    EXPECT_FLOAT_EQ(Utils::FloorDistance({0, 0, 0}, {3, 10, 4}), 5.0f);
    struct Case {
        float a, b, expected;
    } cases[] = {{0, 90, 90}, {90, 0, -90}, {350, 10, 20}, {10, 350, -20}, {0, 179, 179}, {-170, 170, -20}};
    // The angle is signed and takes the short way round: from 350 to 10 is +20, and from -170 to
    // 170 the raw 340 wraps to -20.
    for (auto& c : cases)
        EXPECT_NEAR(Utils::FloorAngle(Quaternion::Euler(0, c.a, 0), Quaternion::Euler(0, c.b, 0)), c.expected, 1e-3)
            << c.a << " -> " << c.b;
}

TEST(UtilsTest, MyRandomIntIncludesTheUpperBound) {
    World world(7);
    std::set<int> seen;
    // With 300 draws over three values, missing one of them is practically impossible.
    for (int i = 0; i < 300; ++i) seen.insert(Utils::MyRandomInt(1, 3));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST(UtilsTest, Md5SumCutsOrPads) {
    EXPECT_EQ(Utility::Md5Sum("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // A shorter length keeps the first digits, and one beyond 32 is filled up with zeros at the
    // end.
    EXPECT_EQ(Utility::Md5Sum("abc", 8), "90015098");
    EXPECT_EQ(Utility::Md5Sum("abc", 34), "900150983cd24fb0d6963f7d28e17f7200");
}

TEST(UtilsTest, HexToColorIsOpaqueFromSixDigits) {
    EXPECT_EQ(Utility::HexToColor("FF0000"), Color(1, 0, 0, 1));
    // The last two of eight digits are ignored, so an alpha of 00 still gives an opaque colour.
    EXPECT_EQ(Utility::HexToColor("39485200"), Utility::HexToColor("394852"));
}

TEST(UtilsTest, RecursiveSearchPrefersDirectChildThenEarlierSubtree) {
    World world;
    auto* root = world.CreateGameObject("Root");
    auto* first = world.CreateGameObject("First", &root->transform());
    auto* deepEarly = world.CreateGameObject("Target", &first->transform());
    auto* second = world.CreateGameObject("Second", &root->transform());
    world.CreateGameObject("Target", &second->transform());
    // Both targets lie equally deep, so the one under the earlier child is found.
    EXPECT_EQ(Utility::RecursiveSearch(root, "Target"), deepEarly);
    auto* direct = world.CreateGameObject("Target", &root->transform());
    // A direct child wins even though it was created last, and the root itself is not a candidate.
    EXPECT_EQ(Utility::RecursiveSearch(root, "Target"), direct);
    EXPECT_EQ(Utility::RecursiveSearch(root, "Root"), nullptr);
}

TEST(FaderTest, PassesAndShapes) {
    World world;
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) world.Step(0.02);
    };
    Utility::Fader up(1.0f);
    EXPECT_FLOAT_EQ(up.GetValue(), 0.0f);
    up.StartFadeUp(2);
    // 25 frames are 0.5 s, half of a one-second pass, where the plain and the cosine curve meet at
    // 0.5.
    step(25);
    EXPECT_NEAR(up.GetValue(), 0.5f, 1e-4);
    EXPECT_NEAR(up.GetCosValue(), 0.5f, 1e-4);
    step(25);
    // Passes advance when the value is read. This read at 1 s ends the first pass and starts the
    // second, so the 50 frames below complete it exactly.
    EXPECT_FLOAT_EQ(up.GetValue(), 0.0f);  // the second pass starts at this read
    EXPECT_TRUE(up.IsFading());
    step(50);
    EXPECT_FLOAT_EQ(up.GetValue(), 1.0f);
    EXPECT_FALSE(up.IsFading());

    Utility::Fader down(Utility::Fader::Directions::down, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(down.GetValue(), 1.0f);  // never started
    down.StartFadeDown(0);                   // zero passes behave as one
    step(25);
    EXPECT_NEAR(down.GetValue(), 0.5f, 1e-4);
    EXPECT_NEAR(down.GetCosValue(), 0.5f, 1e-4);
    // 55 frames make 1.1 s, a little past the end, and the value stays at 0 instead of going below
    // it.
    step(30);
    EXPECT_FLOAT_EQ(down.GetValue(), 0.0f);
    EXPECT_FALSE(down.IsFading());

    // A negative duration keeps the one already set.
    down.Reset(-1);
    EXPECT_FLOAT_EQ(down.Duration(), 1.0f);
    down.Reset(6);
    EXPECT_FLOAT_EQ(down.Duration(), 6.0f);

    // Standing still while the game is paused.
    Utility::Fader paused(1.0f);
    paused.StartFadeUp();
    step(10);
    world.SetTimeScale(0);
    step(100);
    // Ten frames before the pause make 0.2 s, and the 100 frames at time scale zero add nothing.
    EXPECT_NEAR(paused.GetValue(), 0.2f, 1e-4);
}

TEST(UtilsTest, LodGroupSwitchesEveryRendererOfEveryLevel) {
    World world;
    auto* model = world.CreateGameObject("Passenger");
    auto* high = world.CreateGameObject("High", &model->transform())->AddComponent<MeshRenderer>();
    auto* low = world.CreateGameObject("Low", &model->transform())->AddComponent<MeshRenderer>();
    auto* group = model->AddComponent<LODGroup>();
    group->SetLODs({LOD{0.5f, {Handle<Renderer>(high)}}, LOD{0.1f, {Handle<Renderer>(low)}}});
    Utils::DisableLODGroup(group);
    EXPECT_FALSE(high->enabled());
    EXPECT_FALSE(low->enabled());
    Utils::EnableLODGroup(group);
    EXPECT_TRUE(high->enabled() && low->enabled());
    // A null group must be accepted without a crash.
    Utils::DisableLODGroup(nullptr);
}
