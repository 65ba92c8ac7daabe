// Level 4's script on its own scene, frame by frame: the clock's stages, the flight's events
// and windows, the rules inside the cabin and outside, and where each rewind puts the
// player. The player's state is set directly; tests/e2e plays the level from input scripts.
#include "engine/animation/Animator.h"
#include "engine/render/LODGroup.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/cabin/Door.h"
#include "game/cabin/RedirectCollider.h"
#include "game/effects/ExplosionManager.h"
#include "game/runtime/Passenger.h"
#include "tests/e2e/SurvivorFixture.h"

namespace {

engine::DateTime At(int d, int h, int mi, int s) { return *engine::DateTime::FromParts(2014, 6, d, h, mi, s); }

bool Crashed(engine::World& w, const char* part) {
    return w.Find(part)->GetComponent<engine::Animator>()->GetBool("Crashed");
}

std::vector<std::string> OverwingOffers(const UserPassenger& up) {
    std::vector<std::string> out;
    for (auto& b : up.avaiableBehaviors)
        if (b && b->Name && b->Name->rfind("ReachAnd", 0) == 0) out.push_back(*b->Name + "/" + b->Target.value_or(""));
    return out;
}

class SurvivorRules : public SurvivorLevel {
protected:
    // The rewind's clock: the lowest level time until the resume (the gating may move it on
    // when the player is put back beside the overwing exits).
    double ResumeAndLowestTime() {
        double lowest = level->LevelTime();
        for (int i = 0; i < 3000 && manager->fatalErrorInHand; ++i) {
            Step();
            lowest = std::min(lowest, level->LevelTime());
        }
        return lowest;
    }
};

}  // namespace

TEST_F(SurvivorRules, TheClockWaitsAtEachStageUntilThePlayerReachesTheNext) {
    Load();
    EXPECT_EQ(level->initialTime, At(1, 21, 0, 0));
    EXPECT_EQ(level->currentMaxTime, At(1, 21, 1, 5));
    BehaveInFlight();
    RunTo(62.0);
    // Out of the seat before the cap: the clock jumps to it and runs on to the next.
    StandOnAisle(1.47f);
    Step();
    EXPECT_EQ(level->currentMaxTime, At(1, 21, 1, 15));
    EXPECT_NEAR(level->LevelTime(), 65.0, 1e-6);
    RunTo(74.9);
    Step(100);
    EXPECT_EQ(level->currentTime, At(1, 21, 1, 15));
    level->nearWingsCTHCollider->wasTriggeredByUser = true;
    Step();
    EXPECT_EQ(level->currentMaxTime, At(2, 0, 0, 0));
    Step(50);
    EXPECT_NEAR(level->LevelTime(), 76.0, 1e-6);
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(SurvivorRules, ASeatedPlayerHoldsTheClockAtTheFirstCap) {
    Load();
    BehaveInFlight();
    RunTo(64.9);
    Step(600);
    EXPECT_EQ(level->currentTime, At(1, 21, 1, 5));
    // Seated and still from 61 s: advised at 15 s of frame time, burnt at 25 s.
    EXPECT_EQ(NonFatals(), std::vector<NonFatalErrorCause>{NonFatalErrorCause::WastedTimeOnSeat});
}

TEST_F(SurvivorRules, TheFlightExplodesBreaksTheWindowsAndDropsTheMasksOnce) {
    Load();
    BehaveInFlight();
    auto* window = world.Find("BrokenWindow1")->GetComponent<engine::Renderer>();
    EXPECT_FALSE(window->enabled());
    RunTo(19.99);
    EXPECT_FALSE(level->explosionTriggered);
    Step();
    EXPECT_TRUE(level->explosionTriggered);
    EXPECT_TRUE(level->explosionManager->activated);
    RunTo(21.49);
    EXPECT_FALSE(window->enabled());
    Step();
    EXPECT_TRUE(window->enabled());
    EXPECT_TRUE(world.Find("BrokenWindow2")->GetComponent<engine::Renderer>()->enabled());
    EXPECT_FALSE(level->masksTriggered);
    RunTo(22.99);
    EXPECT_FALSE(controls->showGUI);
    Step();
    EXPECT_TRUE(level->masksTriggered);
    EXPECT_TRUE(controls->showGUI);
    RunTo(24.0);
    // The lids turn down about their own x axis for the half second.
    const float lid = world.Find("OxygenMaskLids/Lid L12")->transform().localEulerAngles().x;
    EXPECT_NEAR(std::fmod(lid + 360.0f, 360.0f), 270.0f, 3.7f);
    RunTo(48.1);
    EXPECT_FALSE(level->explosionManager->activated);
}

// Each window's missing posture: the record in the window's first frame, the rewind's time.
TEST_F(SurvivorRules, AMissingPostureInItsWindowRewindsToItsCheckpoint) {
    struct Case {
        bool mask, belt, brace;
        FatalErrorCause cause;
        double raisedAt, backTo;
    };
    for (const Case& c : {Case{false, true, true, FatalErrorCause::NoOxygenMask, 33.02, 24},
                          Case{true, false, true, FatalErrorCause::NoSeatBelt, 44.02, 40},
                          Case{true, true, false, FatalErrorCause::NoBrace, 56.02, 48}}) {
        SCOPED_TRACE(int(c.cause));
        Load();
        BehaveInFlight(c.mask, c.belt, c.brace);
        RunUntilFatal();
        EXPECT_NEAR(level->LevelTime(), c.raisedAt, 1e-6);
        RunUntilResumed();
        EXPECT_EQ(Fatals(), std::vector<FatalErrorCause>{c.cause});
        EXPECT_NEAR(level->LevelTime(), c.backTo, 0.021);
        EXPECT_TRUE(level->masksTriggered || c.backTo < 23);
    }
}

TEST_F(SurvivorRules, TheCrashReplaysAfterABraceRewindAndHiddenObjectsStayHidden) {
    Load();
    BehaveInFlight(true, true, false);
    RunTo(55.99);
    EXPECT_FALSE(Crashed(world, "Sez_A"));
    RunUntilFatal();
    EXPECT_TRUE(Crashed(world, "Engine_L") && Crashed(world, "Engine_R"));
    EXPECT_FALSE(level->objectToHideAtImpact[0]->activeSelf());
    RunUntilResumed();
    EXPECT_FALSE(level->a320CrashTriggered);
    EXPECT_FALSE(Crashed(world, "Sez_A") || Crashed(world, "Engine_L") || Crashed(world, "Engine_R"));
    user->isBracing = true;
    RunTo(55.99);
    EXPECT_FALSE(Crashed(world, "Sez_A"));
    Step();
    EXPECT_TRUE(Crashed(world, "Sez_A"));
    EXPECT_FALSE(level->objectToHideAtImpact[1]->activeSelf());
    RunTo(60.5);
    EXPECT_EQ(Fatals(), std::vector<FatalErrorCause>{FatalErrorCause::NoBrace});
    EXPECT_TRUE(level->afterImpactSettingsTriggered);
}

// Beside the overwing exits the heading picks the exits offered; elsewhere none are.
TEST_F(SurvivorRules, TheHeadingBesideTheOverwingExitsChoosesTheOffers) {
    Load();
    BehaveInFlight();
    RunTo(60.5);
    level->nearWingsCTHCollider->wasTriggeredByUser = true;
    const std::string left = "ReachAndExitDoorOnWings/LeftOverwing2";
    const std::string right = "ReachAndForceOpenDoorOnWings/RightOverwing2";
    using Offers = std::vector<std::string>;
    struct Case {
        float yaw;
        Offers offers;
    };
    for (const Case& c : {Case{0, {left, right}}, Case{29.9f, {left, right}}, Case{30, {right}}, Case{150, {right}},
                          Case{150.1f, {left, right}}, Case{209.9f, {left, right}}, Case{210, {left}},
                          Case{330, {left}}, Case{330.1f, {left, right}}}) {
        SCOPED_TRACE(c.yaw);
        StandOnAisle(2.6f, c.yaw);
        Step(3);
        EXPECT_EQ(OverwingOffers(*user), c.offers);
    }
    StandOnAisle(1.5f, 90.0f);
    Step(3);
    EXPECT_TRUE(OverwingOffers(*user).empty());
    EXPECT_TRUE(user->behaviorsToAdd.empty());
    // While the player is busy the offers wait, one of each, however many frames pass.
    StandOnAisle(2.6f, 0.0f);
    auto busy = std::make_shared<Schemas::PersonBehaviorType>();
    busy->Name = "BendDown";
    user->SetUserSelectedBehavior(busy);
    Step(20);
    ASSERT_NE(user->MainBehaviorName(), "Idle");
    EXPECT_EQ(user->behaviorsToAdd.size(), 2u);
}

// Opening the right overwing exit onto the fire: burnt once, a second back, then off the seat
// block on that exit's aisle place with the hatch back in its frame.
TEST_F(SurvivorRules, TheFireDoorPutsThePlayerOnTheAisleOnce) {
    Load();
    BehaveInFlight();
    RunTo(62.0);
    Door* door = level->rightOverwingDoorTwo.get();
    ASSERT_TRUE(door && !door->openable);
    door->opening = true;
    Step();
    ASSERT_EQ(Fatals(), std::vector<FatalErrorCause>{FatalErrorCause::FireDoor});
    EXPECT_EQ(manager->openedDoor.get(), door);
    const double raisedAt = level->LevelTime();
    EXPECT_NEAR(ResumeAndLowestTime(), raisedAt - 1.0, 0.021);
    // Off the seat the cap rises, and the aisle place beside the exits lets the clock run free.
    EXPECT_EQ(level->currentMaxTime, At(2, 0, 0, 0));
    EXPECT_FALSE(user->currentSeat);
    EXPECT_EQ(user->CurrentLeafName(), "Idle");
    EXPECT_FALSE(user->personAnimator->GetBool("OnSeatBlock"));
    engine::Transform* place = world.Find("RightOverwing2/AislePlace") ? &world.Find("RightOverwing2/AislePlace")->transform() : nullptr;
    ASSERT_TRUE(place);
    EXPECT_LT(engine::Vector3::Distance(user->transform().position(), place->position()), 0.05f);
    engine::Transform& hatch = door->doorModel->transform();
    EXPECT_LT(engine::Vector3::Distance(hatch.localPosition(), {1.81f, 4.74f, 2.41f}), 1e-4f);
    EXPECT_FALSE(door->open || door->opening);
    Step(100);
    EXPECT_EQ(Fatals().size(), 1u);
}

// Too far forward burns, too far back suffocates; each rewind has its own place.
TEST_F(SurvivorRules, LeavingTheOverwingRowsAlongTheAisleIsFatal) {
    struct Case {
        float z;
        FatalErrorCause cause;
        const char* respawn;
        double backTo;  // < 0: one second back
    };
    for (const Case& c : {Case{6.0f, FatalErrorCause::BurstOnAisle, "LeftOverwing1/AislePlace", -1},
                          Case{-6.0f, FatalErrorCause::LongInsideSmoke, "AisleRespawnPlace", 65}}) {
        SCOPED_TRACE(c.z);
        Load();
        BehaveInFlight();
        RunTo(62.0);
        StandOnAisle(c.z);
        Step();
        ASSERT_EQ(Fatals(), std::vector<FatalErrorCause>{c.cause});
        const double raisedAt = level->LevelTime();
        EXPECT_NEAR(ResumeAndLowestTime(), c.backTo < 0 ? raisedAt - 1.0 : c.backTo, 0.021);
        engine::Vector3 at = user->transform().position(), expected = PlaceOf(c.respawn);
        EXPECT_NEAR(at.z, expected.z, 0.05f);
        EXPECT_EQ(Fatals().size(), 1u);
    }
}

// Upright in the third smoke source for more than 7 s; bent down or with luggage it does not count.
TEST_F(SurvivorRules, StandingUprightInTheSmokeIsFatalAfterSevenSeconds) {
    struct Case {
        bool bentDown, luggage;
        std::vector<FatalErrorCause> fatals;
        double after;  // seconds; the luggage's first frame only gives its advice
    };
    for (const Case& c : {Case{false, false, {FatalErrorCause::InsideSmoke}, 7.0}, Case{true, false, {}, 0},
                          Case{false, true, {FatalErrorCause::KeepLuggage}, 7.04}}) {
        SCOPED_TRACE(c.bentDown * 2 + c.luggage);
        Load();
        BehaveInFlight();
        RunTo(64.0);
        StandOnAisle(0.0f);
        RunTo(71.9);  // the smoke has come forward over the player
        ASSERT_TRUE(level->smokeCollider);
        user->isBentDown = c.bentDown;
        user->hasLuggage = c.luggage;
        const int frames = RunUntilFatal(8 * 50);
        EXPECT_EQ(Fatals(), c.fatals);
        if (!c.fatals.empty()) EXPECT_NEAR(frames * 0.02, c.after, 0.021);
    }
}

// Outside: the wing zones before a jump, the unsafe zones after it, and idling.
TEST_F(SurvivorRules, OutsideTheZonesAndIdlingAreFatalWithTheirRespawns) {
    struct Case {
        bool jumped;
        const char* zone;  // none: idle for 40 s
        FatalErrorCause cause;
        const char* respawn;
    };
    for (const Case& c : {Case{false, "WingZones/RightWing", FatalErrorCause::FallFromWings, "WingRespawnPlace"},
                          Case{true, "UnsafeAreas/UnsafeAreaLeftEngine", FatalErrorCause::HurtInUnsafeArea, "ExternalRespawnPlace"},
                          Case{false, nullptr, FatalErrorCause::HurtInUnsafeArea, "WingRespawnPlace"}}) {
        SCOPED_TRACE(c.zone ? c.zone : "idle");
        Load();
        BehaveInFlight();
        RunTo(62.0);
        StandOnAisle(2.6f);
        level->nearWingsCTHCollider->wasTriggeredByUser = true;
        Step();
        user->transform().SetPosition(PlaceOf("LeftOverwing2/OutsideRespawnPlace"));
        user->chosenExit = "LeftOverwing2";
        if (c.jumped) level->jumpedFromSlide = true;
        Step();
        EXPECT_TRUE(level->postExitEventsTriggered);
        const int frames = c.zone ? 1 : RunUntilFatal(45 * 50);
        if (c.zone) {
            // Two zones at once still give one record.
            world.Find(c.zone)->GetComponent<RedirectCollider>()->userIsIn = true;
            if (!c.jumped) world.Find("WingZones/LeftWingOuter")->GetComponent<RedirectCollider>()->userIsIn = true;
            Step();
        } else {
            EXPECT_NEAR((frames + 1) * 0.02, 40.0, 0.021);  // idle since the first frame outside
        }
        ASSERT_EQ(Fatals(), std::vector<FatalErrorCause>{c.cause});
        RunUntilResumed();
        if (c.zone) world.Find(c.zone)->GetComponent<RedirectCollider>()->userIsIn = false;
        EXPECT_LT(engine::Vector3::Distance(user->transform().position(), PlaceOf(c.respawn)), 0.05f);
    }
}

// The first frame outside lifts the detail for the open view and drops what is left behind.
TEST_F(SurvivorRules, ThePostExitStepFreezesTheDeadAndDropsTheCabinBehind) {
    Load();
    BehaveInFlight();
    RunTo(62.0);
    Passenger* dead = nullptr;
    for (auto& p : level->passengers)
        if (p && p->gameObject().name() == "Passenger 2A") dead = p.get();
    ASSERT_TRUE(dead);
    auto* covers = world.Find("CabinSeatModels/Left/A320_Seats_20/Covers")->GetComponent<engine::Renderer>();
    EXPECT_TRUE(covers->enabled());
    StandOnAisle(2.6f);
    user->chosenExit = "LeftOverwing2";
    Step();
    EXPECT_FLOAT_EQ(level->noAnimDistance, 70.0f);
    EXPECT_FLOAT_EQ(engine::QualitySettings::Current().lodBias, 10.0f);
    EXPECT_FALSE(dead->personAnimator->enabled());
    EXPECT_FALSE(covers->enabled());
    Step();
    // Of the cabin's sounds only the one beside the player is left.
    ASSERT_EQ(world.Find("CabinSounds")->transform().children().size(), 1u);
    EXPECT_EQ(world.Find("CabinSounds")->transform().children()[0]->gameObject().name(), "CabinAmbience2");
}

// Respawn places stand outside every zone that kills.
TEST_F(SurvivorRules, RespawnPlacesLieOutsideTheLethalZones) {
    Load();
    auto inside = [&](const char* zone, engine::Vector3 p) {
        engine::Transform& t = world.Find(zone)->transform();
        engine::Vector3 local = t.position() - p, half = t.lossyScale() * 0.5f;
        return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
    };
    for (const char* place : {"WingRespawnPlace", "ExternalRespawnPlace", "LeftOverwing2/OutsideRespawnPlace"})
        for (const char* zone : {"WingZones/LeftWingOuter", "WingZones/LeftWingLeadingEdge", "WingZones/RightWing",
                                 "UnsafeAreas/UnsafeAreaLeftEngine", "UnsafeAreas/UnsafeAreaRightEngine"}) {
            SCOPED_TRACE(std::string(place) + " in " + zone);
            EXPECT_FALSE(inside(zone, PlaceOf(place)));
        }
    for (const char* place : {"AisleRespawnPlace", "LeftOverwing1/AislePlace", "RightOverwing2/AislePlace"}) {
        const float z = PlaceOf(place).z;
        EXPECT_TRUE(z > -5.5f && z < 5.9f) << place;
    }
}
