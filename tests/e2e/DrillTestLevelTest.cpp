// The drill's own test level (scene "DrillTestLevel", script DrillTestLevel) headless, in
// 20 ms frames: the level-script frame, the action bar and the fatal-error manager together.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/TalkingHuman.h"
#include "game/interface/SubtitleManager.h"
#include "game/levels/DrillTestLevel.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Passenger.h"
#include "tests/e2e/LevelPlay.h"

namespace {

class DrillTestLevelTest : public LevelPlay<DrillTestLevel> {
protected:
    DrillTestLevelTest() : LevelPlay(5, "DrillTestLevel", "", 5000) {}

    // The player keeps belt and brace, so only the rule under test fires.
    void BehaveWell() {
        user->hasSeatBeltFastened = true;
        user->isBracing = true;
    }
    float BarWidth() {
        return controls->panelWithBehaviorButtons->GetComponent<engine::ui::RectTransform>()->sizeDelta.x;
    }
};

}  // namespace

TEST_F(DrillTestLevelTest, TheFrameStartsTheLevelAndShowsTheBarAtTheFirstCue) {
    Load();
    EXPECT_EQ(logger->levelName, "DrillTest");
    EXPECT_EQ(logger->levelNum, 0);
    ASSERT_TRUE(level->nearbyPassenger);
    EXPECT_EQ(level->nearbyPassenger->gameObject().name(), "nearbyAlice");
    auto* voice = level->nearbyPassenger->gameObject().GetComponent<engine::AudioSource>();
    EXPECT_FLOAT_EQ(voice->spatialBlend(), 1.0f);
    EXPECT_FLOAT_EQ(voice->minDistance(), 2.0f);
    EXPECT_FLOAT_EQ(voice->maxDistance(), 15.0f);
    EXPECT_FLOAT_EQ(voice->spread(), 90.0f);
    EXPECT_TRUE(level->nearbyPassenger->gameObject().GetComponent<TalkingHumanPassenger>());
    EXPECT_EQ(level->currentMaxTime, DrillTestLevel::TestLevelInfo().firstClockCap);
    // The opening fade: detail down, then the level's detail 2 s in.
    EXPECT_FLOAT_EQ(engine::QualitySettings::Current().lodBias, 0.0f);
    BehaveWell();
    RunTo(1.9);
    EXPECT_FALSE(controls->showGUI);
    EXPECT_FLOAT_EQ(BarWidth(), 0.0f);
    RunTo(2.1);
    EXPECT_FLOAT_EQ(engine::QualitySettings::Current().lodBias, 1.0f);
    EXPECT_FLOAT_EQ(level->noAnimDistance, 10.0f);
    EXPECT_TRUE(controls->showGUI);
    // Seated on the approach: the belt and the brace.
    user->hasSeatBeltFastened = user->isBracing = false;
    Step(2);
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"系", "斜撑"}));
    EXPECT_FLOAT_EQ(BarWidth(), 325.0f);
}

TEST_F(DrillTestLevelTest, AScriptedPressFastensTheBeltInTime) {
    LoadPlaying("at 3 press button 3  # the belt\n");
    RunTo(3.1);
    auto actions = Records<DunmereActionLogEvent>();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->behaviorName, "FastenSeatBelt");
    EXPECT_EQ(actions[0]->behaviorTarget, "");
    user->isBracing = true;
    RunTo(8.1);
    EXPECT_TRUE(user->hasSeatBeltFastened);
    EXPECT_TRUE(Records<DunmereFatalErrorLogEvent>().empty());
}

// The buttons stand for what may be pressed now: while the chosen action runs the bar keeps
// none of those of the frame it was pressed on.
TEST_F(DrillTestLevelTest, TheBarShowsNoButtonWhileAnActionRuns) {
    LoadPlaying("at 3.5 press button 4  # Unbrace\n");
    BehaveWell();
    ASSERT_TRUE(RunUntil([&] { return user->MainBehaviorName() == "Unbrace"; }, 4));
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"起来"})) << "the frame of the press";
    Step();
    ASSERT_EQ(user->MainBehaviorName(), "Unbrace");
    EXPECT_TRUE(Buttons().empty());
    EXPECT_FLOAT_EQ(BarWidth(), 0.0f);
    ASSERT_TRUE(RunUntil([&] { return user->MainBehaviorName() == "Idle"; }, 2));
    Step();
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"释放", "斜撑"}));
}

TEST_F(DrillTestLevelTest, AnOpenBeltAtFiveSecondsRewindsToThree) {
    Load();
    RunTo(5.0);
    Step();
    ASSERT_EQ(Records<DunmereFatalErrorLogEvent>().size(), 1u);
    EXPECT_EQ(Records<DunmereFatalErrorLogEvent>()[0]->errorCause, FatalErrorCause::NoSeatBelt);
    EXPECT_EQ(level->simulationClockSpeed, 0.0f);
    EXPECT_FALSE(controls->interactionEnabled);
    EXPECT_FLOAT_EQ(BarWidth(), 0.0f);
    EXPECT_TRUE(Buttons().empty()) << "the death message hides the bar";
    const double at = level->LevelTime();
    while (manager->fatalErrorInHand) Step();
    // Back to 3 s in: the clock stood still through the message.
    EXPECT_NEAR(level->LevelTime(), 3.0, 0.021);
    EXPECT_GT(at, 5.0);
    EXPECT_EQ(level->simulationClockSpeed, 1.0f);
    EXPECT_TRUE(controls->interactionEnabled);
    EXPECT_EQ(Records<DunmereFatalErrorLogEvent>().size(), 1u);
}

TEST_F(DrillTestLevelTest, TheClockWaitsAtItsCapUntilThePlayerLeavesTheSeat) {
    Load();
    BehaveWell();
    RunTo(24.9);
    Step(250);
    EXPECT_EQ(level->currentTime, level->currentMaxTime);
    EXPECT_NEAR(level->LevelTime(), 25.0, 1e-9);
    user->AssignSeat(nullptr);
    Step();
    EXPECT_GT(level->currentMaxTime, *DrillTestLevel::TestLevelInfo().firstClockCap);
    Step(50);
    EXPECT_NEAR(level->LevelTime(), 26.0, 0.021);
}

TEST_F(DrillTestLevelTest, APlayerWhoStaysSeatedIsAdvisedThenBurnt) {
    engine::Settings::SetInt("UseSubtitles", 1);
    Load();
    BehaveWell();
    RunTo(21.0);
    const double from = engine::Time::timeAsDouble();
    auto nonFatal = [&] { return Records<DunmereNonFatalErrorLogEventType>().size(); };
    while (nonFatal() == 0 && engine::Time::timeAsDouble() - from < 20) Step();
    EXPECT_NEAR(engine::Time::timeAsDouble() - from, 15.0, 0.05);
    EXPECT_EQ(Records<DunmereNonFatalErrorLogEventType>()[0]->errorCause, NonFatalErrorCause::WastedTimeOnSeat);
    EXPECT_EQ(SubtitleManager::subtitleManagerInstance->shownText(), "不要浪费时间！");
    while (Records<DunmereFatalErrorLogEvent>().empty() && engine::Time::timeAsDouble() - from < 30) Step();
    EXPECT_NEAR(engine::Time::timeAsDouble() - from, 25.0, 0.05);
    EXPECT_EQ(Records<DunmereFatalErrorLogEvent>()[0]->errorCause, FatalErrorCause::BurstOnSeats);
    EXPECT_EQ(nonFatal(), 1u);
    while (manager->fatalErrorInHand) Step();
    EXPECT_NEAR(level->LevelTime(), 24.0, 0.021);  // one second back
}

// A crew cue at a fixed level time reaches a crew member only through the crew behaviour it
// runs: the flow manager repeats it, looks at the player and waves; the exit blocker loops
// it; the same cues to a crew member that runs neither leave it as it was.
TEST_F(DrillTestLevelTest, CrewCuesReachOnlyACrewMemberWhoRunsTheirBehaviour) {
    engine::Settings::SetInt("UseSubtitles", 1);
    Load();
    BehaveWell();
    auto* anna = world.Find("Anna")->GetComponent<CrewMember>();
    auto* ben = world.Find("Ben")->GetComponent<CrewMember>();
    ASSERT_TRUE(anna && ben);
    auto ask = [](CrewMember* crew, const char* name) {
        auto r = std::make_shared<Schemas::PersonBehaviorType>();
        r->Name = name;
        r->Target = "1L";
        crew->SetTrackBehavior(r);
    };
    auto* voice = anna->gameObject().GetComponent<engine::AudioSource>();
    auto* benVoice = ben->gameObject().GetComponent<engine::AudioSource>();
    ASSERT_TRUE(voice && benVoice);
    ask(anna, "DunmereManageFlowOnExit");
    RunTo(3.0);
    const std::string path = "Sounds/DunmereSounds/Shared/English/FAf_Welcome";
    level->FlowCrewCue(anna, "Shared", "FAf_Welcome", "Benvenuto!", "欢迎!", true);
    level->FlowCrewCue(ben, "Shared", "FAf_Welcome", "Benvenuto!", "欢迎!", true);
    level->BlockingCrewCue(ben, "Shared", "FAf_Welcome", "Benvenuto!", "欢迎!");
    Step();
    EXPECT_TRUE(voice->isPlaying());
    ASSERT_TRUE(voice->clip());
    EXPECT_EQ(voice->clip()->path(), path);
    EXPECT_EQ(SubtitleManager::subtitleManagerInstance->shownText(), "欢迎!");
    EXPECT_TRUE(anna->lookAtUser);
    EXPECT_EQ(anna->personAnimator->GetCurrentAnimatorStateInfo(0).shortName(), "GoRight");
    EXPECT_FALSE(ben->lookAtUser);
    EXPECT_FALSE(benVoice->isPlaying());

    ask(ben, "BlockExit");
    Step();
    level->BlockingCrewCue(ben, "Shared", "FAf_Welcome", "Benvenuto!", "欢迎!");
    Step();
    EXPECT_TRUE(benVoice->isPlaying());
    EXPECT_TRUE(benVoice->loop());
    ASSERT_TRUE(benVoice->clip());
    EXPECT_EQ(benVoice->clip()->path(), path);
    level->BlockingCrewCue(ben, "Shared", "", "", "");
    EXPECT_FALSE(benVoice->loop());

    // Stopped, the flow cue plays out and does not come again.
    level->FlowCrewCue(anna, "Shared", "", "", "", true);
    const float length = voice->clip()->length();
    Step(int(length / 0.02f) + 50);
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_TRUE(Records<DunmereFatalErrorLogEvent>().empty());
}
