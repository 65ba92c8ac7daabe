// Level 3 ("DM03_AFatalEncounter", script SMFor777Incursion) played headless in 20 ms
// frames with scripted input, as a player presses: the right run, and each mistake the
// level kills for, its rewind and a right continuation that still completes the level.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/animation/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/levels/SMFor777Incursion.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"

namespace {

using Cause = FatalErrorCause;

std::string ReadInput(const std::string& name) {
    std::ifstream in(std::string(CABINDRILL_TEST_INPUTS) + "/dm03_afatalencounter/" + name + ".input");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script's lines from `from` seconds on, moved by `by` seconds.
std::string Shifted(const std::string& script, double from, double by) {
    static const std::regex line(R"(^(at )?([0-9.]+)(-([0-9.]+))?(.*)$)");
    std::stringstream in(script), out;
    std::string l;
    while (std::getline(in, l)) {
        std::smatch m;
        if (!std::regex_match(l, m, line) || std::stod(m[2]) < from) continue;
        out << m[1] << std::stod(m[2]) + by;
        if (m[3].matched) out << "-" << std::stod(m[4]) + by;
        out << m[5] << "\n";
    }
    return out.str();
}

class SMFor777IncursionPlayTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Settings::DeleteAll(); }
    void Feed(const std::string& script) {
        std::string error;
        auto parsed = engine::InputScript::Parse(script, "dm03.input", error);
        ASSERT_TRUE(parsed) << error;
        world.Service<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInput>(*parsed));
    }
    void Load(const std::string& script) {
        Feed(script);
        ASSERT_TRUE(world.scenes().LoadScene("DM03_AFatalEncounter"));
        Step();
        level = SimulationManager::simulationManagerInstance.As<SMFor777Incursion>().get();
        ASSERT_TRUE(level);
        user = level->userPassenger.get();
        logger = DunmereLogger::loggerInstance.get();
        manager = DunmereErrorManager::errorManagerInstance.get();
        ASSERT_TRUE(user && logger && manager);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(0.02);
    }
    bool LevelRuns() const { return SimulationManager::simulationManagerInstance.get() == level; }
    double Now() const { return engine::Time::timeAsDouble(); }
    // Steps until the first fatal error is raised (at most `limit` seconds).
    bool RunToFatal(double limit) {
        const double end = Now() + limit;
        while (LevelRuns() && Fatal().empty() && Now() < end) Step();
        return !Fatal().empty();
    }
    // Steps until the fatal error in hand has been resumed from.
    void RunToResume() {
        const double end = Now() + 30;
        while (manager->fatalErrorInHand && Now() < end) Step();
        ASSERT_FALSE(manager->fatalErrorInHand);
    }
    // Steps until the level scene has been left for the debriefing.
    void RunToEnd(double limit) {
        const double end = Now() + limit;
        while (LevelRuns() && Now() < end) Step();
        ASSERT_FALSE(LevelRuns()) << "the level did not end";
        Step(5);
    }
    std::vector<Cause> Fatal() const {
        std::vector<Cause> out;
        for (auto& e : logger->eventList)
            if (auto* r = dynamic_cast<DunmereFatalErrorLogEvent*>(e.get())) out.push_back(r->errorCause);
        return out;
    }
    std::vector<NonFatalErrorCause> NonFatal() const {
        std::vector<NonFatalErrorCause> out;
        for (auto& e : logger->eventList)
            if (auto* r = dynamic_cast<DunmereNonFatalErrorLogEventType*>(e.get())) out.push_back(r->errorCause);
        return out;
    }
    void ExpectCompleted(const char* badge) {
        EXPECT_TRUE(logger->isCompleted);
        EXPECT_EQ(logger->currentBadge, badge);
        EXPECT_EQ(logger->levelName, "GroundCollision");
        EXPECT_EQ(logger->levelNum, 3);
        ASSERT_TRUE(world.scenes().GetActiveScene());
        EXPECT_EQ(world.scenes().GetActiveScene()->name(), "DM_Debriefing_Mobile");
    }
    // The right run from the level time the rewind left, as far as it still applies.
    void ContinueRight(double fromLevelTime, double scriptFrom) {
        Feed(Shifted(ReadInput("correct"), scriptFrom, Now() - fromLevelTime));
    }
    bool Crashed(const char* path) {
        engine::GameObject* go = world.Find(path);
        auto* a = go ? go->GetComponent<engine::Animator>() : nullptr;
        return a && a->GetBool("Crashed");
    }

    engine::World world{5};
    SMFor777Incursion* level = nullptr;
    UserPassenger* user = nullptr;
    DunmereLogger* logger = nullptr;
    DunmereErrorManager* manager = nullptr;
};

constexpr const char* kFront = "PlaneAndPlaceholders/B777Prefab/B777/Sez_A";

}  // namespace

TEST_F(SMFor777IncursionPlayTest, TheRightRunLeavesByDoor4LWithGold) {
    Load(ReadInput("correct"));
    EXPECT_EQ(level->currentMaxTime, *engine::DateTime::FromParts(2015, 1, 1, 15, 0, 54));
    ASSERT_TRUE(level->luggagerL && level->luggagerR && level->follower1L && level->follower2R &&
                level->flightAssistentAt3R && level->nearbyPassenger);
    EXPECT_FALSE(world.Find("Door4To3LCollider"));  // switched off until the door-4 stage
    RunToEnd(140);
    EXPECT_TRUE(Fatal().empty());
    EXPECT_TRUE(NonFatal().empty());
    EXPECT_EQ(user->chosenExit, "4L");
    ExpectCompleted("Gold");
}
