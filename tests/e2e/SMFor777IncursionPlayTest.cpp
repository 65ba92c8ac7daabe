// Level 3 ("DM03_AFatalEncounter", script SMFor777Incursion) played headless in 20 ms
// frames with scripted input, as a player presses: the right run, and each mistake the
// level kills for, its rewind and a right continuation that still completes the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <regex>
#include <sstream>

#include "engine/animation/Animator.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/audio/AudioSource.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/cabin/Door.h"
#include "game/effects/EmergencyLightManager.h"
#include "game/effects/FireSource.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/effects/ShakeCamera.h"
#include "game/runtime/CrewMember.h"
#include "game/levels/SMFor777Incursion.h"
#include "game/runtime/Passenger.h"
#include "tests/e2e/LevelPlay.h"

namespace {

using Cause = FatalErrorCause;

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

// A player who reacts to what the level shows: the stick and the buttons set each frame.
class HandInput : public engine::InputBackend {
public:
    std::set<std::string, std::less<>> buttons;
    std::map<std::string, float, std::less<>> axes;
    void Poll(double, engine::RawInput& raw) override {
        raw.buttons.insert(buttons.begin(), buttons.end());
        for (auto& [k, v] : axes) raw.axes[k] = v;
    }
};

class SMFor777IncursionPlayTest : public LevelPlay<SMFor777Incursion> {
protected:
    SMFor777IncursionPlayTest() : LevelPlay(5, "DM03_AFatalEncounter", "dm03_afatalencounter") {}

    // The hurt looks are a switch of the whole program; a level left early keeps it on.
    void TearDown() override { PassengerPersonalizationManager::globalEnableHurt = false; }
    // The right run's script up to the line that starts with `cut`.
    std::string RightUpTo(const char* cut) const {
        const std::string right = InputText("correct");
        return right.substr(0, right.find(cut));
    }
    // Steps until the first fatal error is raised (at most `limit` seconds).
    bool RunToFatal(double limit) {
        const double end = Now() + limit;
        while (InLevel() && FatalCauses().empty() && Now() < end) Step();
        return !FatalCauses().empty();
    }
    // Steps until the fatal error in hand has been resumed from.
    void RunToResume() {
        const double end = Now() + 30;
        while (manager->fatalErrorInHand && Now() < end) Step();
        ASSERT_FALSE(manager->fatalErrorInHand);
    }
    // Steps until the level scene has been left for the debriefing.
    std::string exitChosen;  // the player's exit on the level's last frame
    void RunToEnd(double limit) {
        const double end = Now() + limit;
        while (InLevel() && Now() < end) {
            // Read while the level's objects exist: the debriefing replaces them.
            exitChosen = user->chosenExit;
            Step();
        }
        ASSERT_FALSE(InLevel()) << "the level did not end";
        Step(5);
    }
    void ExpectCompleted(const char* badge) {
        EXPECT_TRUE(logger->isCompleted);
        EXPECT_EQ(logger->currentBadge, badge);
        EXPECT_EQ(logger->levelName, "GroundCollision");
        EXPECT_EQ(logger->levelNum, 3);
        EXPECT_TRUE(DebriefingShown());
    }
    // After the one death the player plays right for `seconds` and the level still ends,
    // completed without a badge.
    void ExpectCompletedAfterOneDeath(double seconds) {
        PlayRightFromHere(seconds);
        RunToEnd(1);
        EXPECT_EQ(FatalCauses().size(), 1u);
        ExpectCompleted("None");
    }
    // The player's hand sets the stick and the buttons each frame until the first fatal error
    // (at most `seconds`); `afterFrame` sees each frame stepped.
    using Hand = std::function<void(HandInput&)>;
    HandInput& AddHand() {
        return static_cast<HandInput&>(world.Service<engine::InputSystem>().AddBackend(std::make_unique<HandInput>()));
    }
    void DriveUntilFatal(const Hand& drive, double seconds, const std::function<void()>& afterFrame = {}) {
        HandInput& hand = AddHand();
        const double end = Now() + seconds;
        while (FatalCauses().empty() && Now() < end) {
            hand.axes.clear();
            hand.buttons.clear();
            drive(hand);
            Step();
            if (afterFrame) afterFrame();
        }
        hand.buttons.clear();
        hand.axes.clear();
    }
    // The same from the aisle beside the row, out of it by the right run's script up to the
    // one 72 s in.
    void FromTheAisleUntilFatal(const Hand& drive, const std::function<void()>& afterFrame = {}) {
        LoadPlaying(RightUpTo("72-74.25"));
        while (InLevel() && (user->currentSeat || user->CurrentLeafName() != "Idle")) Step();
        DriveUntilFatal(drive, 40, afterFrame);
    }
    // From here on the player does the right thing, frame by frame, by what is offered:
    // belt, seat, aisle aft to door 4, warn the carrier ahead, door 4L, slide, safe area.
    void PlayRightFromHere(double limit) {
        HandInput& hand = AddHand();
        const double end = Now() + limit;
        while (InLevel() && Now() < end) {
            hand.buttons.clear();
            hand.axes.clear();
            if (!manager->fatalErrorInHand) Drive(hand);
            Step();
        }
    }
    bool Offered(const char* name, const char* target = nullptr) const {
        for (auto& b : user->avaiableBehaviors)
            if (b && b->Name.value_or("") == name && (!target || b->Target.value_or("") == target)) return true;
        return false;
    }
    // Turns the body towards a floor point and walks once facing it.
    void Towards(HandInput& hand, float x, float z, bool walk = true) {
        const engine::Vector3 p = user->transform().position();
        float want = engine::Mathf::Rad2Deg * std::atan2(x - p.x, z - p.z);
        float diff = std::fmod(want - user->transform().eulerAngles().y + 540.0f, 360.0f) - 180.0f;
        hand.axes["HorizontalR"] = std::clamp(diff / 20.0f, -1.0f, 1.0f);
        if (walk && std::abs(diff) < 8.0f) hand.axes["Vertical"] = 1.0f;
    }
    void Drive(HandInput& hand) {
        const std::string leaf = user->CurrentLeafName();
        if (leaf != "Idle" && leaf != "MoveOnAisle") return;  // an action runs
        auto press = [&](int button) { hand.buttons.insert("Action" + std::to_string(button)); };
        const engine::Vector3 p = user->transform().position();
        if (!user->chosenExit.empty()) return Towards(hand, -45.0f, -16.0f);
        if (user->currentSeat && user->isSeated) {
            const bool impact = level->LevelTime() > SMFor777Incursion::kCollisionEnd;
            if (user->hasSeatBeltFastened != !impact) return press(3);
            if (impact && Offered("StandUp")) return press(2);
            return;
        }
        if (user->currentSeat) {  // standing in the row: to the aisle
            hand.axes["Horizontal"] = 1.0f;
            return;
        }
        if (Offered("DropLuggage")) return press(6);
        if (Offered("WarnLuggager")) return press(6);
        if (Offered("JumpAndSlide") || Offered("OpenFloorLevelDoor", "4L")) return press(7);
        if (p.z > -7.7f) return Towards(hand, -1.16f, p.z - 2.0f);  // aft along the left aisle
        // Square in front of the doorway, then straight into it: JumpAndSlide comes when near.
        if (std::abs(p.z + 8.2f) > 0.15f) return Towards(hand, p.x - 0.1f, -8.2f);
        Towards(hand, -4.0f, -8.2f);
    }
    bool Crashed(const char* path) {
        engine::GameObject* go = world.Find(path);
        auto* a = go ? go->GetComponent<engine::Animator>() : nullptr;
        return a && a->GetBool("Crashed");
    }
};

constexpr const char* kFront = "PlaneAndPlaceholders/B777Prefab/B777/Sez_A";

}  // namespace

TEST_F(SMFor777IncursionPlayTest, TheRightRunLeavesByDoor4LWithGold) {
    Load("correct");
    EXPECT_EQ(level->currentMaxTime, *engine::DateTime::FromParts(2015, 1, 1, 15, 0, 54));
    ASSERT_TRUE(level->luggagerL && level->luggagerR && level->follower1L && level->follower2R &&
                level->flightAssistentAt3R && level->nearbyPassenger);
    EXPECT_FALSE(world.Find("Door4To3LCollider"));  // switched off until the door-4 stage
    RunToEnd(140);
    EXPECT_TRUE(FatalCauses().empty());
    EXPECT_TRUE(NonFatalCauses().empty());
    EXPECT_EQ(exitChosen, "4L");
    ExpectNoButtonWhileActing();
    ExpectCompleted("Gold");
}

TEST_F(SMFor777IncursionPlayTest, AnOpenBeltAtTheCollisionRewindsToTheTaxiAndTheCrashesReplay) {
    LoadPlaying(Shifted(InputText("correct"), 12, 0));  // never fastened
    ASSERT_TRUE(RunToFatal(70));
    EXPECT_GT(level->LevelTime(), SMFor777Incursion::kCollision);
    EXPECT_TRUE(Crashed("A320_Extern"));
    EXPECT_FALSE(world.Find(kFront + std::string("/NoseCone")));
    RunToResume();
    EXPECT_EQ(FatalCauses(), std::vector<Cause>{Cause::NoSeatBeltTaxi});
    EXPECT_NEAR(level->LevelTime(), 21.0, 0.05);
    EXPECT_FALSE(Crashed("A320_Extern"));
    EXPECT_FALSE(Crashed(kFront));
    EXPECT_TRUE(world.Find(kFront + std::string("/NoseCone")));
    PlayRightFromHere(16);
    EXPECT_TRUE(user->hasSeatBeltFastened);
    EXPECT_TRUE(Crashed("A320_Extern"));  // it comes again at 35 s
    ExpectCompletedAfterOneDeath(160);
}

TEST_F(SMFor777IncursionPlayTest, StillOnTheFirstSeatAfter69SecondsBurnsAndWakesOneSeatRight) {
    LoadPlaying("at 11 press button 3\nat 62 press button 3\n");  // unbelted, then nothing
    ASSERT_TRUE(RunToFatal(80));
    EXPECT_GT(level->LevelTime(), SMFor777Incursion::kLeaveSeatBy);
    EXPECT_LT(level->LevelTime(), SMFor777Incursion::kLeaveSeatBy + 0.05);
    const SeatRef right = user->plane->GetSeatOnRight(user->initialSeat.get());
    ASSERT_TRUE(right);
    EXPECT_TRUE(right->free);  // left empty for the rewind
    RunToResume();
    EXPECT_EQ(FatalCauses(), std::vector<Cause>{Cause::BurstOnSeats});
    // On another seat the clock moves on to the cap of that stage at once.
    EXPECT_NEAR(level->LevelTime(), 75.0, 0.05);
    EXPECT_EQ(user->currentSeat, right);
    EXPECT_NEAR(user->transform().position().x, right->gameObject->transform().position().x, 0.01);
    Step(100);  // past 69 s again on the new seat: the rule keeps quiet
    EXPECT_EQ(FatalCauses().size(), 1u);
    ExpectCompletedAfterOneDeath(150);
}

TEST_F(SMFor777IncursionPlayTest, LuggageKeptSevenSecondsAfterTheAdviceRewindsTo75Seconds) {
    LoadPlaying(RightUpTo("72-74.25") + "at 71.6 press button 6\n");  // the bag from the bin
    ASSERT_TRUE(RunToFatal(100));
    EXPECT_TRUE(user->hasLuggage);
    RunToResume();
    EXPECT_EQ(FatalCauses(), std::vector<Cause>{Cause::KeepLuggage});
    EXPECT_EQ(NonFatalCauses(), std::vector<NonFatalErrorCause>{NonFatalErrorCause::TakenLuggage});
    EXPECT_NEAR(level->LevelTime(), 75.0, 0.05);
    EXPECT_FALSE(user->hasLuggage);
    ExpectCompletedAfterOneDeath(150);
}

TEST_F(SMFor777IncursionPlayTest, UnwarnedCarriersBlockingSevenSecondsRestageTheLeftAisle) {
    LoadPlaying(RightUpTo("at 83 press") + "84-89.4 axis Vertical 1\n");
    ASSERT_TRUE(RunToFatal(100));
    RunToResume();
    EXPECT_EQ(FatalCauses(), std::vector<Cause>{Cause::BurstBecauseOfLuggager});
    const float trapZ = world.Find("LuggageTrapCollider")->transform().position().z;
    const engine::Vector3 aisle = world.Find("From3To4L")->transform().position();
    EXPECT_NEAR(user->transform().position().x, aisle.x, 0.15);
    EXPECT_NEAR(user->transform().position().z, trapZ - 1.5f, 0.3);
    Passenger* carrier = level->luggagerL.get();
    EXPECT_EQ(carrier->MainBehaviorName(), "ExitPlane_WithLuggage");
    EXPECT_EQ(carrier->MainBehaviorTarget(), "4L");
    ExpectCompletedAfterOneDeath(120);
}

TEST_F(SMFor777IncursionPlayTest, WalkingOnPastDoor4BurnsAndWakesInTheZoneBeyondIt) {
    LoadPlaying(RightUpTo("84-89.0") + "84-95 axis Vertical 1\n");
    ASSERT_TRUE(RunToFatal(100));
    EXPECT_LT(user->transform().position().z, SMFor777Incursion::kDoor4Rear + 0.05f);
    RunToResume();
    EXPECT_EQ(FatalCauses(), std::vector<Cause>{Cause::BurstOnAisle});
    const engine::Vector3 zone = world.Find("Door4To5LCollider")->transform().position();
    EXPECT_NEAR(user->transform().position().x, zone.x, 0.15);
    EXPECT_NEAR(user->transform().position().z, zone.z, 0.15);
    ExpectCompletedAfterOneDeath(60);
}

TEST_F(SMFor777IncursionPlayTest, StandingInTheEngineAreaOutsideHurtsAndWakesBesideTheSlide) {
    LoadPlaying(RightUpTo("99-99.19"));
    while (InLevel() && (user->chosenExit.empty() || user->CurrentLeafName() != "Idle")) Step();
    DriveUntilFatal([&](HandInput& hand) { Towards(hand, -9.7f, 13.0f); }, 60);
    RunToResume();
    EXPECT_EQ(FatalCauses(), std::vector<Cause>{Cause::HurtInUnsafeArea});
    const engine::Vector3 place = world.Find("ExternalRespawnPlaceL")->transform().position();
    EXPECT_NEAR(user->transform().position().x, place.x, 0.15);
    EXPECT_NEAR(user->transform().position().z, place.z, 0.15);
    ExpectCompletedAfterOneDeath(60);
}

// Out of the row the player walks forward to door 3 instead: the crew member at 3R calls
// that the wings are covered in debris, and opening 3L brings the wreckage down.
TEST_F(SMFor777IncursionPlayTest, OpeningDoor3LOntoTheDebrisKillsOnceAndPutsThePlayerBackInside) {
    bool heardTheCall = false;
    auto toDoor3L = [&](HandInput& hand) {
        const engine::Vector3 p = user->transform().position();
        if (Offered("OpenFloorLevelDoor", "3L")) hand.buttons.insert("Action7");
        else if (p.z < 9.6f) Towards(hand, -1.16f, 9.8f);
        else Towards(hand, -4.0f, 9.8f);
    };
    FromTheAisleUntilFatal(toDoor3L, [&] {
        engine::AudioSource* call = level->flightAssistentAt3R->gameObject().GetComponent<engine::AudioSource>();
        heardTheCall = heardTheCall || (call && call->isPlaying() && call->loop() && call->clip() &&
                                        call->clip()->path() == "Sounds/DunmereSounds/LV_AFatalEncounter/English/FA02");
    });
    EXPECT_TRUE(heardTheCall);
    EXPECT_EQ(manager->openedDoor.get(), world.Find("3L")->GetComponent<Door>());
    RunToResume();
    EXPECT_EQ(FatalCauses(), std::vector<Cause>{Cause::DebrisDoor});
    const engine::Transform& inside = *world.Find("3L")->transform().FindDirectChild("InsideRespawnPlace");
    EXPECT_NEAR(user->transform().position().x, inside.position().x, 0.05);
    EXPECT_NEAR(user->transform().position().z, inside.position().z, 0.05);
    ExpectCompletedAfterOneDeath(150);
}

// Out of the row the player walks forward into the smoke and stands in it upright.
TEST_F(SMFor777IncursionPlayTest, StandingUprightInTheSmokeSevenSecondsSuffocates) {
    FromTheAisleUntilFatal([&](HandInput& hand) {
        if (user->transform().position().z < 12.0f) Towards(hand, -1.16f, 12.2f);
    });
    EXPECT_GT(user->transform().position().z, 11.5f);
    RunToResume();
    EXPECT_EQ(FatalCauses(), std::vector<Cause>{Cause::InsideSmoke});
    ExpectCompletedAfterOneDeath(150);
}

// Each stage the player reaches lifts the clock's cap; a later cap first moves the clock to
// the old one, so a player who is early skips the rest of the wait.
TEST_F(SMFor777IncursionPlayTest, EachStageLiftsTheCapAndSkipsTheRestOfTheWait) {
    LoadPlaying("at 11 press button 3\n");
    auto at = [](int minute, int second) { return *engine::DateTime::FromParts(2015, 1, 1, 15, minute, second); };
    while (level->LevelTime() <= 40.0) Step();
    Aisle* doors4 = world.Find("PassengerTriggeredAudioSources/Aisles/Doors4")->GetComponent<Aisle>();
    const SeatRef next = user->plane->GetSeatOnRight(user->initialSeat.get());
    struct Stage {
        const char* what;
        std::function<void()> reach;
        engine::DateTime cap, clock;  // the new cap, and the clock right after reaching it
    } stages[] = {
        {"another seat", [&] { user->AssignSeat(next); }, at(1, 0), at(0, 54)},
        {"out of the seat", [&] { user->AssignSeat(nullptr); }, at(1, 25), at(1, 0)},
        {"the luggage trap", [&] { level->myLuggageTrapCollider->wasTriggeredByUser = true; }, at(2, 0), at(1, 25)},
        {"door 4", [&] { user->currentAisles.push_back(doors4); }, at(30, 0), at(2, 0)},
    };
    EXPECT_EQ(level->currentMaxTime, at(0, 54));
    for (auto& s : stages) {
        SCOPED_TRACE(s.what);
        s.reach();
        Step();
        EXPECT_EQ(level->currentMaxTime, s.cap);
        EXPECT_LE(level->currentTime.SecondsSince(s.clock), 0.021);
        EXPECT_GE(level->currentTime.SecondsSince(s.clock), 0.0);
    }
}

// Along the right run: the collision shakes the camera, the after-impact step wrecks the
// aircraft's look and lights the strips, the door-4 stage opens the zones back to door 3
// and thins the cabin's detail, and outside the cabin's far sounds are gone.
TEST_F(SMFor777IncursionPlayTest, TheRightRunsStagesSetTheCabinUp) {
    Load("correct");
    auto runTo = [&](auto reached) {
        const double end = Now() + 120;
        while (InLevel() && !reached() && Now() < end) Step();
        ASSERT_TRUE(InLevel());
    };
    runTo([&] { return level->LevelTime() > 58.0; });
    EXPECT_FLOAT_EQ(ShakeCamera::instance->Intensity(), SMFor777Incursion::kImpactShake);
    EXPECT_TRUE(world.Find("NoseGear"));
    runTo([&] { return level->LevelTime() > 61.1; });
    EXPECT_TRUE(level->afterImpactSettingsTriggered);
    EXPECT_FLOAT_EQ(ShakeCamera::instance->Intensity(), 0.0f);
    EXPECT_FALSE(world.Find("NoseGear"));
    EXPECT_FALSE(world.Find("Wheels"));
    EXPECT_FLOAT_EQ(level->noAnimDistance, 18.0f);
    EXPECT_FLOAT_EQ(engine::QualitySettings::Current().lodBias, 2.0f);
    EXPECT_TRUE(PassengerPersonalizationManager::globalEnableHurt);
    for (engine::Camera* camera : engine::Camera::allCameras()) EXPECT_FLOAT_EQ(camera->farClipPlane, 10000.0f);
    Step(50);
    EXPECT_GT(world.Find("B777_Lights")->GetComponent<EmergencyLightManager>()->switchFader.GetValue(), 0.9f);

    const std::size_t sounds = world.Find("PassengerTriggeredAudioSources/Aisles")->transform().childCount();
    runTo([&] { return level->userAtDoor4Triggered; });
    EXPECT_TRUE(world.Find("Door4To3LCollider"));
    EXPECT_TRUE(world.Find("Door4To3RCollider"));
    EXPECT_FLOAT_EQ(level->noAnimDistance, 50.0f);
    EXPECT_FLOAT_EQ(engine::QualitySettings::Current().lodBias, 5.5f);
    EXPECT_EQ(level->currentMaxTime, *engine::DateTime::FromParts(2015, 1, 1, 15, 30, 0));

    runTo([&] { return level->postExitEventsTriggered; });
    EXPECT_FLOAT_EQ(level->noAnimDistance, 70.0f);
    EXPECT_FLOAT_EQ(engine::QualitySettings::Current().lodBias, 10.0f);
    Step();
    EXPECT_LT(world.Find("PassengerTriggeredAudioSources/Aisles")->transform().childCount(), sounds);
    EXPECT_TRUE(FatalCauses().empty());
}

// A player holding luggage inside the lethal fire is not burnt by it, but the luggage rule
// still advises and then kills for the bag.
TEST_F(SMFor777IncursionPlayTest, HeldLuggageKeepsTheFireOffButNotTheLuggageRule) {
    LoadPlaying("at 11 press button 3\n");
    while (level->LevelTime() <= 62.0) Step();
    ASSERT_GT(level->fireSources.size(), 1u);
    const engine::Vector3 fire = level->fireSources[1]->transform().position();
    user->AssignSeat(nullptr);
    user->transform().SetPosition({-1.16f, 0.0f, fire.z});
    user->hasLuggage = true;
    const double from = Now();
    ASSERT_TRUE(RunToFatal(10));
    EXPECT_EQ(FatalCauses(), std::vector<Cause>{Cause::KeepLuggage});
    EXPECT_EQ(NonFatalCauses(), std::vector<NonFatalErrorCause>{NonFatalErrorCause::TakenLuggage});
    EXPECT_NEAR(Now() - from, 7.0, 0.1);
}

// Out of the row the player walks forward past door 3 into the fire: burnt in From2To3L,
// the clock goes 7 s back, which takes the fire's edge off the player again.
TEST_F(SMFor777IncursionPlayTest, WalkingForwardIntoTheFireBurnsAndGoesSevenSecondsBack) {
    FromTheAisleUntilFatal([&](HandInput& hand) { Towards(hand, -1.16f, 20.0f); });
    ASSERT_EQ(FatalCauses(), std::vector<Cause>{Cause::BurstOnAisle});
    const double died = level->LevelTime();
    EXPECT_GT(user->transform().position().z, 10.8f);  // From2To3L
    RunToResume();
    EXPECT_NEAR(level->LevelTime(), died - 7.0, 0.05);
    ExpectCompletedAfterOneDeath(150);
}
