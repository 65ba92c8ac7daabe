/*
 * Checks the simulation manager's global handle, its log of runtime events, and an audio source
 * that turns a flag into a sound and a subtitle. The manager stamps events with its own
 * currentTime, which the test sets by hand, so no steps are needed there. The audio source acts
 * only when the world steps: the flag is set first and the result read one step later.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/runtime/QuorvinAudioSource.h"
#include "game/runtime/SimulationManager.h"
#include "tests/game/cabin/CabinTestSupport.h"

using namespace engine;

namespace {

TEST(SimulationManagerTest, RegistersAtCreationAndReadsAsNoneOnceDestroyed) {
    World world;
    GameObject* go = world.CreateGameObject("SimulationManager");
    auto* manager = go->AddComponent<SimulationManager>();
    // No step has run yet, so the manager must register as soon as it is added.
    EXPECT_EQ(SimulationManager::simulationManagerInstance.get(), manager);
    EXPECT_FLOAT_EQ(manager->simulationClockSpeed, 1.0f);
    EXPECT_EQ(manager->currentFlightPhaseEvent, -1);
    world.Destroy(go);
    // After the destruction has gone through in this step, the handle must read as empty instead
    // of keeping the old address.
    world.Step(0.02);
    EXPECT_FALSE(SimulationManager::simulationManagerInstance);
}

TEST(SimulationManagerTest, TheRuntimeEventLogStampsTheClockAndKeepsAbsentTargetsEmpty) {
    World world;
    auto* manager = world.CreateGameObject("SimulationManager")->AddComponent<SimulationManager>();
    GameObject* person = world.CreateGameObject("Passenger 12C");
    manager->currentTime = *DateTime::FromParts(2015, 1, 1, 15, 0, 54);
    manager->EnqueueRuntimeEvent(person, "MoveOnAisle", std::nullopt, true);
    // Only the manager's clock moves between the two events, so the 2.5 s between their stamps
    // must come from it.
    manager->currentTime = manager->currentTime.AddSeconds(2.5);
    manager->EnqueueRuntimeEvent(person, "MoveOnAisle", "1L", false);
    ASSERT_EQ(manager->runtimeEventQueue.size(), 2u);
    const QuorvinRuntimeEvent& first = manager->runtimeEventQueue.front();
    EXPECT_EQ(first.subject.get(), person);
    // An event without a target is stored with an empty name, so readers of the queue need not
    // tell an absent one from an empty one.
    EXPECT_EQ(first.objectName, "");
    EXPECT_TRUE(first.started);
    EXPECT_EQ(first.timeStamp, *DateTime::FromParts(2015, 1, 1, 15, 0, 54));
    EXPECT_EQ(manager->runtimeEventQueue.back().objectName, "1L");
    EXPECT_EQ(manager->runtimeEventQueue.back().timeStamp.SecondsSince(first.timeStamp), 2.5);
}

TEST(QuorvinAudioSourceTest, ANewSoundPlaysAndOnlyAGivenSubtitleReachesTheLine) {
    CabinTestAssets assets;
    World world;
    SubtitleManager* line = MakeSubtitleLine(world);
    GameObject* go = world.CreateGameObject("PublicAddressSystemEN");
    auto* audio = go->AddComponent<AudioSource>();
    audio->SetPlayOnAwake(false);
    audio->SetClip(std::make_shared<AudioClip>("PASystemMessages/Test", std::vector<float>(8000, 0.1f), 1, 8000));
    auto* source = go->AddComponent<QuorvinAudioSource>();
    // Raised before the first step, the flag must not start the sound.
    source->newAudioEvent = true;  // cleared by the start step
    world.Step(0.02);
    EXPECT_EQ(source->audioSource.get(), audio);
    EXPECT_FALSE(audio->isPlaying());

    line->StartNewSubtitle("Stay seated");
    // No subtitle leaves the line as it was and an empty one clears it. The last text holds a
    // backslash and the letter n as two characters, and only the part before them is shown at
    // first.
    struct Case {
        std::optional<std::string> subtitle;
        const char* shown;
    } cases[] = {{std::nullopt, "Stay seated"}, {"", ""}, {"Brace!\\nHeads down!", "Brace!"}};
    for (const Case& c : cases) {
        // The clip lasts a whole second and would still be playing from the case before, so it is
        // stopped to make isPlaying prove a new start.
        audio->Stop();
        source->subtitle = c.subtitle;
        source->newAudioEvent = true;
        world.Step(0.02);
        EXPECT_TRUE(audio->isPlaying());
        EXPECT_FALSE(source->newAudioEvent);
        EXPECT_EQ(line->shownText(), c.shown);
    }
}

}  // namespace
