/*
 * Takes a single door through opening, closing, forced opening and flooding, and checks its flags
 * against its animator and sounds as time passes. The fixture builds the door with or without a
 * model and water jets and gives it one step to start. After that a test calls a Start method or
 * moves a body into the door's trigger, and stepping the world does the rest.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cabin/Door.h"
#include "game/cabin/DoorWaterEffect.h"
#include "tests/game/cabin/CabinTestSupport.h"

using namespace engine;

namespace {

// Counts the calls of Play instead of showing water, so a test can tell that the jets were started
// exactly once.
class StandInJets : public DoorWaterEffect {
public:
    void Play() override { ++plays; }
    int plays = 0;
};

class DoorTest : public ::testing::Test {
protected:
    Door* MakeDoor(bool withModel, bool withJets = false) {
        GameObject* go = world.CreateGameObject("1L");
        go->AddComponent<AudioSource>()->SetPlayOnAwake(false);
        go->AddComponent<BoxCollider>()->isTrigger = true;
        Door* door = go->AddComponent<Door>();
        door->isFloorLevel = true;
        if (withModel) {
            GameObject* model = world.CreateGameObject("DoorModel", &go->transform());
            model->AddComponent<Animator>("Animation/Door");
            door->doorModel = model;
        }
        // The door is not told of its jets and has to find them itself, so they are attached
        // before the start step.
        if (withJets) jets = world.CreateGameObject("FloorLevelExitWaterEffects", &go->transform())->AddComponent<StandInJets>();
        world.Step(0.02);  // the start step
        return door;
    }

    CabinTestAssets assets;
    World world;
    StandInJets* jets = nullptr;
};

TEST_F(DoorTest, OpeningTakesThreeSecondsWithItsSound) {
    Door* door = MakeDoor(true);
    EXPECT_FALSE(door->doorAnimator->enabled());  // off until a sequence runs
    door->StartOpeningFloorLevel();
    EXPECT_TRUE(door->opening);
    EXPECT_FALSE(door->open);
    EXPECT_TRUE(door->doorAnimator->enabled());
    EXPECT_TRUE(door->doorAnimator->GetBool("Opened"));
    world.Step(0.02);
    EXPECT_EQ(CabinTestAssets::Plays(world, Door::kOpeningSound), 1);
    EXPECT_FALSE(door->doorAudioSource->loop());

    // With the step above this makes 2.92 s, just short of the three seconds. The five further
    // steps below bring it to 3.02 s, just past them.
    StepSeconds(world, 2.9);
    EXPECT_TRUE(door->opening);
    EXPECT_FALSE(door->open);
    StepSeconds(world, 0.1);
    EXPECT_FALSE(door->opening);
    EXPECT_TRUE(door->open);
    EXPECT_FALSE(door->doorAnimator->enabled());
    EXPECT_TRUE(door->doorAnimator->GetCurrentAnimatorStateInfo(0).IsName("Opened"));
}

TEST_F(DoorTest, TheOpeningSoundPlaysWithoutADoorModel) {
    Door* door = MakeDoor(false);
    door->StartOpeningFloorLevel();
    world.Step(0.02);
    EXPECT_EQ(CabinTestAssets::Plays(world, Door::kOpeningSound), 1);
    StepSeconds(world, 3.0);
    EXPECT_TRUE(door->open);
}

TEST_F(DoorTest, ClosingShutsAtOnceAndLeavesOpeningAlone) {
    Door* door = MakeDoor(true);
    door->StartOpeningFloorLevel();
    // The door must be fully open first, so that the flag seen after closing has really changed.
    StepSeconds(world, 3.1);
    door->opening = true;  // as a death sequence may leave it
    door->StartClosingFloorLevel();
    EXPECT_FALSE(door->open);
    EXPECT_TRUE(door->opening);
    EXPECT_FALSE(door->doorAnimator->GetBool("Opened"));
    // The open flag fell at once, but the animation still needs its time before the animator rests
    // in Closed.
    StepSeconds(world, 3.1);
    EXPECT_FALSE(door->doorAnimator->enabled());
    EXPECT_TRUE(door->doorAnimator->GetCurrentAnimatorStateInfo(0).IsName("Closed"));
}

TEST_F(DoorTest, ForcedOpeningEveryFrameOpensHalfASecondAfterTheFirst) {
    Door* door = MakeDoor(true);
    int frames = 0;
    while (!door->open && frames < 100) {
        door->StartForcingOpenFloorLevel();
        world.Step(0.02);
        ++frames;
    }
    // Twenty-five frames of 20 ms are half a second. If each call began the wait anew, the door
    // would stay shut and the loop would run to its limit of 100.
    EXPECT_EQ(frames, 25);
    EXPECT_TRUE(door->doorAnimator->GetCurrentAnimatorStateInfo(0).IsName("Opened"));
    EXPECT_EQ(CabinTestAssets::Plays(world, Door::kOpeningSound), 0);
}

TEST_F(DoorTest, RisingWaterMakesTheDoorUnusableAndStartsItsJets) {
    // The round without jets shows that flooding a door works the same when there is nothing to
    // play.
    for (bool withJets : {true, false}) {
        SCOPED_TRACE(withJets);
        Door* door = MakeDoor(true, withJets);
        door->openable = true;
        GameObject* other = world.CreateGameObject("Luggage");
        GameObject* water = world.CreateGameObject("WaterActivator");
        // Both bodies get the same components and start 20 m below the door, so only their names
        // tell them apart when they reach it.
        for (GameObject* go : {other, water}) {
            go->transform().SetPosition({0, -20, 0});
            go->AddComponent<Rigidbody>()->isKinematic = true;
            go->AddComponent<BoxCollider>()->isTrigger = true;
        }
        world.Step(0.02);
        other->transform().SetPosition({0, 0, 0});
        StepSeconds(world, 0.1);
        EXPECT_TRUE(door->openable);  // only the water line counts
        water->transform().SetPosition({0, 0, 0});
        StepSeconds(world, 0.1);
        EXPECT_FALSE(door->openable);
        EXPECT_TRUE(door->isUnderWater);
        // The pointer keeps its value from the first round when the second makes no jets, so it
        // may be read only in a round that made its own.
        if (withJets) {
            EXPECT_EQ(jets->plays, 1);
        }
        // The round's objects are removed, and a step is run, before the next round builds a door
        // at the same spot.
        for (GameObject* go : {&door->gameObject(), other, water}) world.Destroy(go);
        world.Step(0.02);
    }
}

}  // namespace
