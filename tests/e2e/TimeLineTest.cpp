// The time-line of the test scenario on the scene "RuntimeTest": the clock, the terrain that
// runs out under the still aircraft, the announcement and the condition caches.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/cabin/Door.h"
#include "game/runtime/BooleanCondition.h"
#include "game/runtime/QuorvinAudioSource.h"
#include "game/runtime/SimulationManagerForDunmere.h"

namespace {

// Loads the test scene into a world of its own and steps it by hand, so each moment on the
// time-line falls on a known frame. Settings are global and are wiped before each test, or a
// language chosen by one would carry over to the next.
class TimeLineTest : public ::testing::Test {
protected:
    // A failed load is only recorded as a failure; the caller still gets whatever the global
    // instance holds.
    SimulationManager* Load() {
        EXPECT_TRUE(world.scenes().LoadScene("RuntimeTest"));
        return SimulationManager::simulationManagerInstance.get();
    }
    double Elapsed(const SimulationManager& sm) const { return sm.currentTime.SecondsSince(sm.initialTime); }
    engine::Vector3 Terrain() { return world.Find("TerrainAttachedObjects")->transform().position(); }

    void SetUp() override { engine::Settings::DeleteAll(); }
    engine::World world{3};
};

// Each frame is rounded to whole milliseconds before it is added: three frames of 16.67 ms give 3
// x 17 = 51 ms. At half speed a 20 ms frame adds 10 ms, which makes 61.
TEST_F(TimeLineTest, TheClockAdvancesInWholeMilliseconds) {
    SimulationManager* sm = Load();
    for (int i = 0; i < 3; ++i) world.Step(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(Elapsed(*sm), 0.051) << "16.67 ms frames count as 17 ms each";
    sm->simulationClockSpeed = 0.5f;
    world.Step(0.02);
    EXPECT_DOUBLE_EQ(Elapsed(*sm), 0.061);
    EXPECT_EQ(sm->GetCurrentFlightPhase(), Schemas::FlightPhaseType::Landing);
}

TEST_F(TimeLineTest, TheTerrainRunsOutTheDistanceLeftUntilTheImpact) {
    SimulationManager* sm = Load();
    world.Step(0.02);
    // 100 km/h falling to 0 over the 10 s from the start: what is left of the trapezoid.
    double v = 100.0 * (1.0 - 0.02 / 10.0);
    // Speed in m/s, halved for the mean of a steady fall to 0, times the time left: 99.8 km/h is
    // 27.72 m/s, so 13.86 x 9.98 gives about 138.33 m.
    double left = (v / 3.6) / 2.0 * (10.0 - 0.02);
    EXPECT_NEAR(Terrain().z, left, 1e-2);
    EXPECT_FLOAT_EQ(Terrain().y, -3.4f) << "the altitude above the ground";
    while (Elapsed(*sm) < 9.97) world.Step(0.02);
    // The loop stops at 9.98 s, one frame before the impact. At 0.2 km/h with 0.02 s to go, about
    // 0.0006 m is left, hence the narrow bounds below.
    EXPECT_EQ(sm->currentSpeedEvent, 0);
    EXPECT_GT(Terrain().z, 0.0f);
    EXPECT_LT(Terrain().z, 0.01f);
    world.Step(0.02);  // 10:00:10, the last speed event and the impact
    EXPECT_EQ(sm->currentSpeedEvent, 1);
    EXPECT_EQ(Terrain().z, 0.0f);
    world.Step(0.02);
    EXPECT_EQ(Terrain().z, 0.0f) << "at rest after the impact";
    EXPECT_EQ(sm->GetCurrentFlightPhase(), Schemas::FlightPhaseType::PostImpact);
}

TEST_F(TimeLineTest, TheAnnouncementPlaysWithTheSubtitleOfTheChosenLanguage) {
    // An empty optional means no subtitle was ever set, while an empty string means it was set to
    // nothing; the cases tell these apart. The expected text holds a backslash and an n as two
    // characters, not a line break.
    struct Case {
        int useSubtitles;
        const char* language;
        std::optional<std::string> subtitle;
    } cases[] = {
        {0, "", std::string()},  // subtitles off: the line is cleared
        {1, "", std::string("Please remain seated.\\nKeep your seat belt fastened.")},
        {1, "Italiano", std::nullopt},  // no Italian text: the line is left alone
    };
    for (const Case& c : cases) {
        // A new world for each case, with the settings written before the scene loads, so no case
        // sees the subtitle of the one before.
        engine::World w;
        engine::Settings::SetInt("UseSubtitles", c.useSubtitles);
        engine::Settings::SetString("Language", c.language);
        ASSERT_TRUE(w.scenes().LoadScene("RuntimeTest"));
        SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
        // 24 frames of 20 ms reach 480 ms, just short of the announcement; the next frame brings
        // the clock to 500 ms.
        for (int i = 0; i < 24; ++i) w.Step(0.02);
        QuorvinAudioSource* pa = w.Find("CabinPA")->GetComponent<QuorvinAudioSource>();
        ASSERT_EQ(sm->audioSources.size(), 1u);
        EXPECT_EQ(sm->audioSources[0].get(), pa);
        EXPECT_FALSE(pa->audioSource->isPlaying());
        w.Step(0.02);  // 10:00:00.500
        EXPECT_EQ(pa->subtitle, c.subtitle) << c.useSubtitles << c.language;
        EXPECT_TRUE(pa->audioSource->isPlaying());
        EXPECT_EQ(pa->audioSource->clip()->path(), "Sounds/Test/Tone");
    }
}

TEST_F(TimeLineTest, ASimulationStartsWithEmptyConditionCaches) {
    engine::GameObject* old = world.CreateGameObject("1L");
    BooleanCondition::doorCache["1L"] = old->AddComponent<Door>();
    // The key is stored with a null value, so the count below can only be 0 if the entry itself
    // was removed.
    BooleanCondition::slideCache["9R"] = nullptr;
    world.Destroy(old);
    Load();
    world.Step(0.02);
    EXPECT_FALSE(BooleanCondition::slideCache.count("9R")) << "emptied when the simulation starts";
    // The scene has a door with the same name as the destroyed one. The lookup must find this new
    // door and put it in the cache.
    Door* door = world.Find("1L")->GetComponent<Door>();
    EXPECT_EQ(BooleanCondition::GetDoor("1L"), door);
    EXPECT_EQ(BooleanCondition::doorCache.at("1L").get(), door);
}

}  // namespace
