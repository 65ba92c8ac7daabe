// The rules of level 2 that a straight play-through does not reach, on the level's own scene
// with the people put where the rule needs them: the crowd's re-routing when the water comes
// in and at the crew's call to the head, the raft advice, the side-step drowning, the
// softened mode's silent lines, the inflate button while the clock stands and the detail
// phases at the exit.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Renderer.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/cabin/Door.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/effects/WaterEffectManager.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/interface/SubtitleManager.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/levels/SMForA320UnplannedDitchingDM6bis.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"

namespace {

using Level = SMForA320UnplannedDitchingDM6bis;
using F = FatalErrorCause;
using N = NonFatalErrorCause;

Person::BehaviorRequest Request(const std::string& name, const std::string& target = "") {
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = name;
    r->Target = target;
    return r;
}

class DitchingRules : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::DeleteAll();
        engine::Settings::SetInt("UseSubtitles", 1);
    }
    void Load(bool nonFearful = false) {
        ASSERT_TRUE(world.scenes().LoadScene("DM02_UnplannedDitching_A320"));
        level = world.FindObjectOfType<Level>();
        ASSERT_TRUE(level);
        level->isNonFearful = nonFearful;
        Step(50);  // one second in: everyone seated
        user = level->userPassenger.get();
        logger = DunmereLogger::loggerInstance.get();
        ASSERT_TRUE(user && logger);
        user->hasSeatBeltFastened = true;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(0.02);
    }
    Passenger* Named(const std::string& name) const {
        for (auto& p : level->passengers)
            if (p && p->gameObject().name() == name) return p.get();
        ADD_FAILURE() << "no passenger " << name;
        return nullptr;
    }
    std::string Main(const std::string& name) const {
        Passenger* p = Named(name);
        return p ? p->MainBehaviorName() + "/" + p->MainBehaviorTarget() : "";
    }
    std::vector<F> Fatal() const {
        std::vector<F> out;
        for (auto& e : logger->eventList)
            if (auto* r = dynamic_cast<DunmereFatalErrorLogEvent*>(e.get())) out.push_back(r->errorCause);
        return out;
    }
    std::vector<N> NonFatal() const {
        std::vector<N> out;
        for (auto& e : logger->eventList)
            if (auto* r = dynamic_cast<DunmereNonFatalErrorLogEventType*>(e.get())) out.push_back(r->errorCause);
        return out;
    }

    engine::World world{4};
    Level* level = nullptr;
    UserPassenger* user = nullptr;
    DunmereLogger* logger = nullptr;
};

}  // namespace

// Rows 21 and beyond without an exit passage go by their seat (B, C left; D, E right; A, F
// stay), exit passages to 2L or 2R by their side, the first three of each side to the first
// overwing exit and the rest to the second; front rows and other doors are left alone.
TEST_F(DitchingRules, TheWaterTurnsTheRearCrowdToTheOverwingExits) {
    Load();
    Named("Passenger 4A")->SetTrackBehavior(Request("ExitPlane", "2R"));
    Named("Passenger 4F")->SetTrackBehavior(Request("ExitPlane", "1L"));
    Step();
    world.FindObjectOfType<WaterEffectManager>()->Play();
    Step();
    ASSERT_TRUE(level->waterActivationTriggered);
    struct Case {
        const char* passenger;
        const char* now;
    } cases[] = {
        {"Passenger 31A", "Idle/"},  {"Passenger 31B", "ExitPlane_StopAtExit/LeftOverwing1"},
        {"Passenger 31C", "ExitPlane_StopAtExit/LeftOverwing1"},  {"Passenger 31D", "ExitPlane_StopAtExit/RightOverwing1"},
        {"Passenger 31E", "ExitPlane_StopAtExit/RightOverwing1"}, {"Passenger 31F", "Idle/"},
        {"Passenger 30B", "ExitPlane_StopAtExit/LeftOverwing1"},  {"Passenger 30C", "ExitPlane_StopAtExit/LeftOverwing2"},
        {"Passenger 30D", "ExitPlane_StopAtExit/RightOverwing1"}, {"Passenger 30E", "ExitPlane_StopAtExit/RightOverwing2"},
        {"Passenger 23", "ExitPlane_StopAtExit/LeftOverwing2"},   {"Passenger 12", "Idle/"},
        {"Passenger 5A", "Idle/"},   {"Passenger 4A", "ExitPlane_StopAtExit/RightOverwing2"},
        {"Passenger 4F", "ExitPlane/1L"},  {"Passenger nearby", "Idle/"},
        {"Passenger redirect", "ExitPlane_StopAtExit/RightOverwing2"},
    };
    for (const Case& c : cases) EXPECT_EQ(Main(c.passenger), c.now) << c.passenger;
}

// At the crew's call a passenger bound for an overwing exit goes to the front door of its
// side: from a row before 10 always, from further back only once every seat of its overwing
// row on that side is taken.
TEST_F(DitchingRules, TheCallToTheHeadSendsOverwingPassengersForwardWhenTheirRowIsFull) {
    Load();
    Named("Passenger 4A")->SetTrackBehavior(Request("ExitPlane_StopAtExit", "RightOverwing1"));
    Named("Passenger 26D")->SetTrackBehavior(Request("ExitPlane_StopAtExit", "RightOverwing1"));
    Named("Passenger 26B")->SetTrackBehavior(Request("ExitPlane_StopAtExit", "LeftOverwing2"));
    Step();
    world.FindObjectOfType<CallToHeadCollider>()->wasTriggeredByUser = true;
    Step();
    EXPECT_TRUE(level->callToHeadTriggered);
    EXPECT_EQ(Main("Passenger 4A"), "ExitPlane/1R");
    EXPECT_EQ(Main("Passenger 26D"), "ExitPlane_StopAtExit/RightOverwing1");
    EXPECT_EQ(Main("Passenger 26B"), "ExitPlane_StopAtExit/LeftOverwing2");
    for (auto c : {Schemas::SeatColumnType::D, Schemas::SeatColumnType::E, Schemas::SeatColumnType::F})
        level->airplane->FindSeat(10, c)->free = false;
    Step();
    EXPECT_EQ(Main("Passenger 26D"), "ExitPlane/1R");
    EXPECT_EQ(Main("Passenger 26B"), "ExitPlane_StopAtExit/LeftOverwing2");  // row 11 A to C still free
    EXPECT_TRUE(Fatal().empty());
}

// Trying for a raft place among seated people: every occupant looks at the player, the
// nearest high-detail man speaks, and each attempt gives one record.
TEST_F(DitchingRules, TryingToSitAmongTheRaftsOccupantsIsAdvisedOncePerAttempt) {
    Load();
    engine::Transform* seats = world.Find("1L")->transform().Find("A320_SlideRaft/Seats");
    ASSERT_TRUE(seats);
    struct Occupant {
        const char* passenger;
        const char* place;
        bool female, high;
    } occupants[] = {{"Passenger 5A", "01A", true, true}, {"Passenger 6A", "02A", false, false},
                     {"Passenger 7A", "03A", false, true}, {"Passenger 8A", "05D", false, true}};
    for (const Occupant& o : occupants) {
        Passenger* p = Named(o.passenger);
        p->AssignSeat(nullptr);
        p->transform().SetParent(seats->FindDirectChild(o.place), false);
        auto* look = p->gameObject().GetComponentInChildren<PassengerPersonalizationManager>(true);
        ASSERT_TRUE(look);
        look->female = o.female;
        look->highQuality = o.high;
    }
    user->AssignSeat(nullptr);
    user->transform().SetPosition(seats->FindDirectChild("01B")->position());
    user->currentLeafBehavior = Request("TrySeatingOnRaft", "1L");
    Step();
    EXPECT_EQ(NonFatal(), std::vector<N>{N::SitOnRaftBlocking});
    for (const Occupant& o : occupants) EXPECT_TRUE(Named(o.passenger)->lookAtUser) << o.passenger;
    auto* voice = Named("Passenger 7A")->gameObject().GetComponent<engine::AudioSource>();
    ASSERT_TRUE(voice && voice->clip());
    EXPECT_EQ(voice->clip()->path(), "Sounds/DunmereSounds/LV6/English/GP16");
    EXPECT_FLOAT_EQ(voice->minDistance(), 3.0f);
    EXPECT_EQ(SubtitleManager::subtitleManagerInstance->shownText(), "别让其他人慢下来！过来，坐在我们旁边。");
    Step(10);
    EXPECT_EQ(NonFatal().size(), 1u);
    user->currentLeafBehavior = Request("Idle");
    Step();
    user->currentLeafBehavior = Request("TrySeatingOnRaft", "1L");
    Step();
    EXPECT_EQ(NonFatal().size(), 2u);
}

// With the vest on in the seat row: a side-step to the right is the way to the window and
// the water; stepping into the aisle or taking the vest resets the stop.
TEST_F(DitchingRules, WithTheVestOnTheRowRulesTellTheWayOut) {
    Load();
    user->hasLifeVest = true;
    struct Case {
        const char* name;
        const char* target;
        bool fatal;
    } cases[] = {{"StepOnAisle", "", false}, {"TakeAndWearLifeVest", "", false}, {"SideStep", "Left", false},
                 {"SideStep", "Right", true}};
    for (const Case& c : cases) {
        level->stoppedTime = 5.0f;
        user->currentLeafBehavior = Request(c.name, c.target);
        Step();
        EXPECT_EQ(!Fatal().empty(), c.fatal) << c.name << " " << c.target;
        EXPECT_FLOAT_EQ(level->stoppedTime, 0.0f) << c.name << " " << c.target;
    }
    EXPECT_EQ(Fatal(), std::vector<F>{F::DrownOnSeats});
}

// The softened mode loads no voice: the lines stay silent rather than replay the clip the
// source held, while their subtitles and records still come.
TEST_F(DitchingRules, TheSoftenedModeShowsTheLinesWithoutAVoice) {
    Load(true);
    auto* twoD = world.Find("2DSoundEvent")->GetComponent<engine::AudioSource>();
    twoD->SetClip(engine::AudioClip::Load("Sounds/DunmereSounds/LV6/English/FA13"));
    user->hasLuggage = true;
    Step();
    EXPECT_EQ(NonFatal(), std::vector<N>{N::TakenLuggage});
    EXPECT_FALSE(twoD->isPlaying());
    EXPECT_EQ(twoD->clip()->path(), "Sounds/DunmereSounds/LV6/English/FA13");
    EXPECT_EQ(SubtitleManager::subtitleManagerInstance->shownText(), "你为什么拿行李\n放下它！把行李放下。它会让你慢下来。");
}

// The inflate button follows the player also while the clock stands; the detail phase at the
// doors hides the seat models the player no longer sees once the exit has begun.
TEST_F(DitchingRules, TheInflateButtonAndTheExitDetailRunWhileTheClockStands) {
    Load();
    auto* controls = world.Find("MaleUser")->GetComponent<DunmereUserControlsNew>();
    user->AssignSeat(nullptr);
    user->isSeated = false;
    level->simulationClockSpeed = 0.0f;
    level->currentOptimizationPhase = Level::DM6OptimizationPhase::AtDoors1;
    Step();
    EXPECT_FALSE(controls->mustShowInflate);
    EXPECT_EQ(level->currentOptimizationPhase, Level::DM6OptimizationPhase::AtDoors1);
    user->chosenExit = "1L";
    Step();
    EXPECT_TRUE(controls->mustShowInflate);
    EXPECT_EQ(level->currentOptimizationPhase, Level::DM6OptimizationPhase::AfterExit);
    for (int n : {1, 9, 14, 27, 10, 12, 28}) {
        char name[40];
        std::snprintf(name, sizeof name, "A320_Seats_%02d", n);
        engine::Transform* model = world.Find("Left")->transform().FindDirectChild(name);
        ASSERT_TRUE(model) << name;
        auto* lod = model->gameObject().GetComponent<engine::LODGroup>();
        ASSERT_TRUE(lod) << name;
        const bool hidden = n <= 9 || (n >= 14 && n <= 27);  // the A320 has no row 13
        EXPECT_EQ(lod->enabled(), !hidden) << name;
        EXPECT_EQ(lod->GetLODs()[0].renderers[0]->enabled(), !hidden) << name;
    }
    user->chosenExit.clear();
    Step();
    EXPECT_FALSE(controls->mustShowInflate);
}

// Door 2R opened: one WaterDoor per press. The undo leaves the player's request as it was;
// the same request after the resume does not kill again, a new press does.
TEST_F(DitchingRules, TheFloodedDoorKillsOncePerPress) {
    Load();
    auto* manager = DunmereErrorManager::errorManagerInstance.get();
    user->AssignSeat(nullptr);
    user->isSeated = false;
    user->currentLeafBehavior = Request("OpenFloorLevelDoor", "2R");
    Step();
    EXPECT_EQ(Fatal(), std::vector<F>{F::WaterDoor});
    EXPECT_EQ(manager->openedDoor.get(), world.Find("2R")->GetComponent<Door>());
    while (manager->fatalErrorInHand) Step();
    Step(20);
    EXPECT_EQ(Fatal(), std::vector<F>{F::WaterDoor});
    user->currentLeafBehavior = Request("OpenFloorLevelDoor", "2R");
    Step();
    EXPECT_EQ(Fatal(), (std::vector<F>{F::WaterDoor, F::WaterDoor}));
}
