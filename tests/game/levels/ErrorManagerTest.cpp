/*
 * Raises fatal errors in a simulated cabin and follows the way back: the record, the visual
 * sequence, the rewind, the message, the fade and the return of control. A test builds a
 * DrillWorld, puts the player where the error can happen and raises it. Watch or RunUntilResumed
 * then steps frames until the manager lets go of the error. Results are read from what the world
 * collected, such as the script's rewinds and the logger's records, and from the player, door and
 * animator. Settings and the loaded texts outlive a world, so the language test clears the setting
 * itself.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/Door.h"
#include "tests/game/levels/DrillFixture.h"

using C = FatalErrorCause;
using engine::Vector3;

namespace {

// Seconds from the frame that raised the error until each step of the way back.
struct Timeline {
    // A value of -1 means the step has not been seen. Watch tests for it before writing, so each
    // field keeps the first frame on which its condition held.
    double rewind = -1, message = -1, shown = -1, hint = -1, fadeDown = -1, enabled = -1;
};

// Raises the causes together, then steps until the manager releases the error or 2000 frames have
// passed. The cap ends a run that never resumes, and the missing steps then stay at -1. The
// optional callback gets the seconds since the error after each frame.
Timeline Watch(DrillWorld& w, std::vector<C> causes, const std::function<void(double)>& each = nullptr) {
    Timeline t;
    w.Raise(std::move(causes));
    // Read before the loop takes its first step, so this is the common zero of the times below.
    const double start = engine::Time::timeAsDouble();
    for (int i = 0; i < 2000 && w.manager->fatalErrorInHand; ++i) {
        w.Step();
        double now = engine::Time::timeAsDouble() - start;
        // The script notes the rewind time itself on the absolute clock, so the start is
        // subtracted here. The other steps are dated by the frame on which they are first
        // observed.
        if (t.rewind < 0 && !w.script->rewindTimes.empty()) t.rewind = w.script->rewindTimes.back() - start;
        if (t.message < 0 && w.manager->visualizeMessage) t.message = now;
        if (t.shown < 0 && w.tip->color.a >= 1.0f) t.shown = now;
        if (t.hint < 0 && w.hint->gameObject().activeSelf()) t.hint = now;
        // The fader's direction counts only once the message is up. A fader that already points
        // down before that would otherwise be taken for the fade-out.
        if (t.message >= 0 && t.fadeDown < 0 && w.manager->showMessageFader->Direction() == Utility::Fader::Directions::down)
            t.fadeDown = now;
        if (t.enabled < 0 && w.controls->interactionEnabled) t.enabled = now;
        // Called last, so contacts the callback sets are first seen by the next step.
        if (each) each(now);
    }
    return t;
}

// Turns the seated player of a fresh DrillWorld into one standing at the given point. Cases
// without this call raise their error from the seat.
void Stand(DrillWorld& w, Vector3 at) {
    // The seat link, the flag and both animator parameters are cleared before Idle is played, so
    // that none of them still says seated when the next frame runs.
    w.passenger->AssignSeat(nullptr);
    w.passenger->isSeated = false;
    w.animator->SetBool("Seated", false);
    w.animator->SetBool("OnSeatBlock", false);
    w.animator->Play("Idle", 0, 0.0f);
    w.user->transform().SetPosition(at);
    // A standing player's idle, not the one that held it on its seat.
    auto idle = std::make_shared<Schemas::PersonBehaviorType>();
    idle->Name = "Idle";
    w.passenger->SetUserSelectedBehavior(idle);
}

// Builds an open door with the two children the error manager works on: the respawn point inside
// the cabin and the door model. Both points are given in the same space as the door's own, so the
// caller can compare the player's final position with the inside point directly.
Door* AddDoor(DrillWorld& w, const char* name, Vector3 at, Vector3 inside) {
    engine::GameObject* go = w.Place(name, at);
    Door* door = go->AddComponent<Door>();
    w.Place("InsideRespawnPlace", inside, go);
    engine::GameObject* model = w.Place("DoorModel", at, go);
    door->doorModel = model;
    // Starts open so that a later check for a closed door proves that the manager closed it.
    door->open = true;
    return door;
}

// None of these may be played when the fearful mode is off. Bump and Turbulence are left out
// because they are expected in both modes.
const std::set<std::string> kGoreSounds = {"BodyHit", "PainScream", "FireExplosion", "Suffocation",
                                           "HeartBeats", "Drown",   "WaterSplash"};

}  // namespace

TEST(ErrorManagerTest, NoBraceIsRecordedOnceThenRewindsAndResumesOnTime) {
    DrillWorld w;
    // A nonzero speed makes the stop visible and gives the manager a value to restore at the end.
    w.script->simulationClockSpeed = 1;
    Timeline t = Watch(w, {C::NoBrace}, [&](double now) {
        // The callback runs after the step that gives control back, so the frame at 13 s is left
        // out. The 1 ms margin absorbs rounding in the summed frame times.
        if (now < 13.0 - 1e-3) {
            EXPECT_EQ(w.script->simulationClockSpeed, 0.0f) << now;
            EXPECT_FALSE(w.controls->interactionEnabled) << now;
        }
    });
    // An assertion rather than an expectation, because the next line indexes the first event and
    // would read past an empty list.
    ASSERT_EQ(w.FatalRecords(), 1);
    // The cast is to a reference, so an event of another type throws and fails the test instead of
    // giving a null pointer.
    EXPECT_EQ(dynamic_cast<DunmereFatalErrorLogEvent&>(*w.logger->eventList[0]).errorCause, C::NoBrace);
    EXPECT_EQ(w.script->rewinds, std::vector<C>{C::NoBrace});
    // The sequence lasts 5 s; the message fades in over 1 s, the hint comes at 3 s, with no
    // touch the fade-out starts 4 s later, and the level is back 1 s after that.
    EXPECT_NEAR(t.rewind, 5.0, 1e-3);
    EXPECT_NEAR(t.message, 5.0, 1e-3);
    EXPECT_NEAR(t.shown, 6.0, 1e-3);
    EXPECT_NEAR(t.hint, 8.0, 1e-3);
    EXPECT_NEAR(t.fadeDown, 12.0, 1e-3);
    EXPECT_NEAR(t.enabled, 13.0, 1e-3);
    EXPECT_EQ(w.script->simulationClockSpeed, 1.0f);
    EXPECT_FALSE(w.manager->fatalErrorInHand);
    EXPECT_FALSE(w.hint->gameObject().activeSelf());
    // The screen comes back over 1 s.
    EXPECT_GT(w.fadePanel->color.a, 0.9f);
    // The error is already released while the panel is still almost opaque. The fade therefore has
    // to finish in ordinary frames after the level has resumed.
    w.Step(51);
    EXPECT_FLOAT_EQ(w.fadePanel->color.a, 0.0f);
}

TEST(ErrorManagerTest, AnErrorInHandIgnoresEveryOtherUntilTheLevelIsBack) {
    DrillWorld w;
    // Two rules in one frame: the first cause's record, tip and sequence only.
    w.Raise({C::KeepLuggage, C::NoBrace});
    EXPECT_EQ(w.FatalRecords(), 1);
    // The tip is the Chinese one because no language is set, and it belongs to the first cause in
    // the list, not the last.
    EXPECT_EQ(w.manager->actualString, ErrorTexts::SafetyTip(C::KeepLuggage, ErrorTexts::Language::Chinese));
    w.Step(250);  // the message is up
    ASSERT_TRUE(w.manager->visualizeMessage);
    // Raised while the message of the first error is showing. It must be dropped, not queued: the
    // rewind list checked after the resume still holds only the first cause.
    w.Raise({C::InsideSmoke});
    EXPECT_EQ(w.FatalRecords(), 1);
    w.RunUntilResumed();
    EXPECT_EQ(w.script->rewinds, std::vector<C>{C::KeepLuggage});
    // The next frame a new error is taken.
    w.Raise({C::NoOxygenMask});
    EXPECT_EQ(w.FatalRecords(), 2);
    EXPECT_TRUE(w.manager->fatalErrorInHand);
}

// A touch shortens the message but cannot cut it below three seconds. Untouched, the fade-out
// starts at 3 + 4 = 7 s after the message appears; a brief tap at one second is remembered and
// takes effect at 3 s, as does a finger that was down all along.
TEST(ErrorManagerTest, ATouchEndsTheMessageAtThreeSecondsAndNeverBefore) {
    enum class Touch { None, TapAtOneSecond, HeldFromBefore };
    struct Case {
        Touch touch;
        double fadeDown;  // seconds after the message appeared
    } cases[] = {{Touch::None, 7.0}, {Touch::TapAtOneSecond, 3.0}, {Touch::HeldFromBefore, 3.0}};
    for (const Case& c : cases) {
        DrillWorld w;
        // Set before the error is raised and left alone by the callback, so this contact stays
        // down for the whole run.
        if (c.touch == Touch::HeldFromBefore) w.held().contacts = {{0, {100, 100}, engine::RawContact::State::Down}};
        Timeline t = Watch(w, {C::KeepLuggage}, [&](double now) {
            if (c.touch != Touch::TapAtOneSecond) return;
            // KeepLuggage shows its message at 1 s, so the window from 2.0 to 2.1 s is a tap about
            // one second into the message.
            bool down = now > 2.0 - 1e-3 && now < 2.1;  // the sequence itself lasts 1 s
            // Cleared on every frame so that the contact exists only inside the window and is
            // released after it.
            w.held().contacts.clear();
            if (down) w.held().contacts = {{0, {100, 100}, engine::RawContact::State::Down}};
        });
        EXPECT_NEAR(t.message, 1.0, 1e-3) << int(c.touch);
        EXPECT_NEAR(t.fadeDown - t.message, c.fadeDown, 1e-3) << int(c.touch);
        EXPECT_NEAR(t.enabled - t.fadeDown, 1.0, 1e-3) << int(c.touch);
    }
}

// Runs one full error for each cause and checks whether it goes back through the script or is
// undone on the spot, and what state the player is left in.
TEST(ErrorManagerTest, EachCauseRewindsOrUndoesInPlace) {
    // The first function prepares the scene before the error and the second checks it after the
    // resume; either may be null. When rewinds is false the script must not have been asked to
    // rewind at all.
    struct Case {
        C cause;
        bool rewinds;
        std::function<void(DrillWorld&)> before;
        std::function<void(DrillWorld&)> after;
    };
    auto standing = [](DrillWorld& w) { Stand(w, {0, 0, 3}); };
    // Puts the player outside the cabin with 1R as the chosen exit. The respawn point is made a
    // child of an object with that same name, which links the exit to the place where atOutside
    // expects the player.
    auto outside = [](DrillWorld& w) {
        Stand(w, {3, -3, 6});
        w.passenger->chosenExit = "1R";
        w.Place("OutsideRespawnPlace", {2.5f, -3.4f, 8}, w.Place("1R", {1.85f, 0, 10.9f}));
    };
    auto atOutside = [](DrillWorld& w) {
        EXPECT_EQ(w.user->transform().position(), Vector3(2.5f, -3.4f, 8));
    };
    // Makes a check for a drowning that has ended: the water did rise, the effect is off again,
    // and its height setting is the given one. That is 2.0 for the seat and door cases and 2.5 for
    // a player standing in the aisle.
    auto water = [](float up) {
        return [up](DrillWorld& w) {
            EXPECT_TRUE(w.waterRose);
            EXPECT_FALSE(w.drown->activated);
            EXPECT_FLOAT_EQ(w.drown->upValue, up);
        };
    };
    // The opened door is handed to the manager directly, since no one operates a door in this
    // test. The player stands away from the inside point so that the move can be seen.
    auto doorAt = [](DrillWorld& w) {
        Stand(w, {1.2f, 0, 6});
        w.manager->openedDoor = AddDoor(w, "2R", {1.85f, 0, 6}, {1.0f, 0, 6.2f});
    };
    auto closedAndInside = [](DrillWorld& w) {
        EXPECT_FALSE(w.manager->openedDoor->open);
        EXPECT_EQ(w.user->transform().position(), Vector3(1.0f, 0, 6.2f));
    };
    // One row for each cause. The size check after the table makes a newly added cause fail here
    // until its row is written.
    std::vector<Case> cases = {
        {C::NoOxygenMask, true, nullptr, nullptr},
        {C::NoSeatBeltLanding, true, nullptr, nullptr},
        {C::NoSeatBeltTakeOff, true, nullptr, nullptr},
        {C::NoSeatBeltTaxi, true, nullptr, nullptr},
        {C::NoSeatBelt, true, [](DrillWorld& w) { w.passenger->isBracing = true; },
         [](DrillWorld& w) { EXPECT_FALSE(w.passenger->isBracing); }},
        {C::NoBrace, true, nullptr, nullptr},
        {C::NoTakeLifeVest, false, standing,
         [](DrillWorld& w) {
             // Not rewound, so the manager itself must restore the seat link, the flag, the
             // animator parameter and the position together.
             EXPECT_EQ(w.passenger->currentSeat, w.seat);
             EXPECT_TRUE(w.passenger->isSeated);
             EXPECT_TRUE(w.animator->GetBool("Seated"));
             EXPECT_EQ(w.user->transform().position(), Vector3(-0.96f, 0, 5.72f));
         }},
        {C::EarlyInflateLiveVest, false,
         [](DrillWorld& w) {
             Stand(w, {0, 0, 3});
             w.passenger->hasInflatedLiveVest = true;
             engine::Transform* t = &w.user->transform();
             // Walks down the skeleton one bone at a time, creating the bones that are missing, so
             // that t ends on LifeVest at the path the check below looks up.
             for (const char* bone : {"Bip001 Pelvis", "Bip001 Spine", "Bip001 Spine1", "Bip001 Spine2", "LifeVest"})
                 t = t->FindDirectChild(bone) ? t->FindDirectChild(bone) : &w.world.CreateGameObject(bone, t)->transform();
             t->gameObject().AddComponent<engine::SkinnedMeshRenderer>()->sharedMesh = std::make_shared<engine::Mesh>(
                 "Vest", engine::PrimitiveType::Box, engine::Bounds{}, std::vector<std::string>{"Deflated"});
         },
         [](DrillWorld& w) {
             // The vest mesh has a single blend shape, Deflated, at index 0. A weight of 100 there
             // means the vest is drawn fully deflated again, matching the cleared flag.
             EXPECT_FALSE(w.passenger->hasInflatedLiveVest);
             auto* vest = w.user->transform().Find("Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/LifeVest");
             EXPECT_FLOAT_EQ(vest->gameObject().GetComponent<engine::SkinnedMeshRenderer>()->GetBlendShapeWeight(0), 100);
         }},
        {C::DrownOnSeats, false, nullptr, water(2.0f)},
        {C::BurstOnSeats, true, nullptr, nullptr},
        {C::KeepLuggage, true,
         [](DrillWorld& w) {
             Stand(w, {0, 0, 3});
             // Both flags are set and the shelf bag is hidden, so the checks can tell that the
             // luggage was taken from the player and shown on the shelf again.
             w.passenger->hasLuggage = w.passenger->hadLuggage = true;
             w.world.Find("LuggageOnShelf")->SetActive(false);
         },
         [](DrillWorld& w) {
             EXPECT_FALSE(w.passenger->hasLuggage);
             EXPECT_FALSE(w.passenger->hadLuggage);
             EXPECT_EQ(w.user->transform().position(), Vector3(0, 0, 7));
             EXPECT_TRUE(w.manager->luggageOnShelf->activeSelf());
         }},
        {C::DrownOnAisle, false, standing, water(2.5f)},
        {C::InsideSmoke, false, nullptr, nullptr},
        {C::LongInsideSmoke, true, standing, nullptr},
        {C::BurstOnAisle, true, standing, nullptr},
        {C::WaterDoor, false, doorAt,
         [&](DrillWorld& w) {
             closedAndInside(w);
             water(2.0f)(w);
         }},
        {C::FireDoor, true, nullptr, nullptr},
        {C::DebrisDoor, false, doorAt, closedAndInside},
        {C::BurstBecauseOfLuggager, true, standing, nullptr},
        {C::NoLifeVest, false, outside, atOutside},
        {C::FallFromWings, true, outside, atOutside},
        {C::FallFromWingsWrongPlace, true, outside, atOutside},
        {C::HurtInUnsafeArea, true, standing, nullptr},
    };
    ASSERT_EQ(cases.size(), std::size_t(kFatalErrorCauseCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CauseName(c.cause)));
        DrillWorld w;
        w.Place("AisleRespawnPlace", {0, 0, 7});
        w.Place("LuggageOnShelf", {-0.9f, 1.8f, 5.7f});
        w.Step(2);  // the manager found the shelf bag when its scene started
        // Taken before the case's setup runs, because the luggage case hides the bag. Its later
        // check goes through this pointer instead of a new search.
        w.manager->luggageOnShelf = w.world.Find("LuggageOnShelf");
        if (c.before) c.before(w);
        w.Step();
        w.Raise({c.cause});
        // Checked right after the raise, as the flag describes the running sequence and not the
        // state after the resume.
        EXPECT_EQ(w.controls->forceHeadRotation, DunmereErrorManager::ForcesHeadRotation(c.cause));
        int frames = w.RunUntilResumed();
        EXPECT_LT(frames, 2000);
        EXPECT_EQ(w.script->rewinds, c.rewinds ? std::vector<C>{c.cause} : std::vector<C>{});
        // The resumed level must carry no leftovers: no fire object and no camera shake.
        EXPECT_EQ(w.world.Find("GameOverFire"), nullptr);
        EXPECT_FLOAT_EQ(w.shake->Intensity(), 0.0f);
        if (c.after) c.after(w);
    }
}

TEST(ErrorManagerTest, SequenceLengthsAndTheNonFearfulMode) {
    struct Case {
        C cause;
        bool fearful;
        double rewind;  // seconds from the error to the rewind
    } cases[] = {{C::NoSeatBelt, true, 5.8},   {C::NoSeatBelt, false, 2.3},  {C::NoBrace, true, 5.0},
                 {C::NoBrace, false, 1.5},     {C::KeepLuggage, true, 1.0}, {C::KeepLuggage, false, 1.0},
                 {C::NoOxygenMask, true, 2.8}, {C::HurtInUnsafeArea, false, 3.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CauseName(c.cause)) + (c.fearful ? " fearful" : " not fearful"));
        // The second argument switches the fearful mode off, hence the negation; the first is the
        // level.
        DrillWorld w(0, !c.fearful);
        if (c.cause == C::HurtInUnsafeArea) Stand(w, {0, 0, 3});
        Timeline t = Watch(w, {c.cause});
        EXPECT_NEAR(t.rewind, c.rewind, 1e-3);
    }

    // Not fearful: no gore and none of its sounds for any cause; the bump still sounds.
    for (int i = 0; i < kFatalErrorCauseCount; ++i) {
        SCOPED_TRACE(std::string(CauseName(C(i))));
        DrillWorld w(0, true);
        Watch(w, {C(i)});
        // This is the highest value over the whole run, so blood shown for a single frame would
        // count too.
        EXPECT_FLOAT_EQ(w.maxBlood, 0.0f);
        for (auto& s : w.sounds) EXPECT_EQ(kGoreSounds.count(s), 0u) << s;
        if (C(i) == C::NoSeatBelt) EXPECT_EQ(w.sounds, (std::set<std::string>{"Bump", "Turbulence"}));
    }
    // The counterpart with the fearful mode on: it shows that blood and the extra sounds BodyHit
    // and HeartBeats are really picked up, so their absence above means something.
    DrillWorld fearful;
    Watch(fearful, {C::NoSeatBelt});
    EXPECT_GT(fearful.maxBlood, 0.6f);
    EXPECT_EQ(fearful.sounds, (std::set<std::string>{"BodyHit", "Bump", "HeartBeats", "Turbulence"}));
}

TEST(ErrorManagerTest, BurningOnTheAisleAlignsThePlayerWithTheAisleLine) {
    struct Case {
        Aisle::AisleName zone;
        bool inZone;
        Vector3 end;
    } cases[] = {{Aisle::AisleName::From2To3L, true, {-0.55f, 0, 12}},
                 {Aisle::AisleName::From1To2R, true, {0.55f, 0, 12}},
                 {Aisle::AisleName::WingsTo2, true, {0.1f, 0, 12}},
                 {Aisle::AisleName::Doors1, true, {-0.6f, 0, 12}},
                 {Aisle::AisleName::From2To3L, false, {-0.6f, 0, 12}}};
    for (const Case& c : cases) {
        DrillWorld w;
        w.Place("From3To4L", {-0.55f, 1, 0});
        w.Place("From3To4R", {0.55f, 1, 0});
        w.Place("WingsTo1", {0.1f, 1, 3});
        Stand(w, {-0.6f, 0, 12});
        if (c.inZone) {
            engine::GameObject* z = w.Place("Zone", {-0.6f, 1, 12});
            auto* box = z->AddComponent<engine::BoxCollider>();
            box->isTrigger = true;
            box->size = {2, 2, 2};
            z->AddComponent<Aisle>()->aisleName = c.zone;
        }
        // The zone must have been entered and listed before the error, because the alignment
        // depends on it. The assertion below stops the case if that did not happen.
        w.Step(30);
        ASSERT_EQ(w.passenger->currentAisles.size(), c.inZone ? 1u : 0u);
        w.Raise({C::BurstOnAisle});
        w.RunUntilResumed();
        EXPECT_EQ(w.user->transform().position(), c.end) << int(c.zone) << c.inZone;
    }
}

// The level and the door name together select the pose of the hatch in its frame. The last two
// rows differ only in whether the hatch was thrown, so the reset must also work on one that has no
// rigid body or obstacle to remove.
TEST(ErrorManagerTest, FireDoorPutsTheHatchBackIntoItsFrame) {
    struct Case {
        int level;
        const char* door;
        bool thrown;
        Vector3 position, rotation;
    } cases[] = {{5, "LeftOverwing1", true, {-0.97f, 2.31f, 1.68f}, {-90, 0, 0}},
                 {5, "RightOverwing1", true, {0.97f, 2.31f, 1.68f}, {-90, 0, -180}},
                 {4, "RightOverwing2", true, {1.81f, 4.74f, 2.41f}, {0, 270, 0}},
                 {4, "RightOverwing2", false, {1.81f, 4.74f, 2.41f}, {0, 270, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        DrillWorld w(c.level);
        Door* door = AddDoor(w, c.door, {1.7f, 0, 2}, {1.2f, 0, 2});
        engine::GameObject* hatch = door->doorModel.get();
        if (c.thrown) {
            hatch->AddComponent<engine::Rigidbody>();
            hatch->AddComponent<engine::NavMeshObstacle>();
        }
        w.manager->openedDoor = door;
        w.Raise({C::FireDoor});
        w.RunUntilResumed();
        w.Step();
        EXPECT_FALSE(door->open);
        EXPECT_EQ(hatch->GetComponent<engine::Rigidbody>(), nullptr);
        EXPECT_EQ(hatch->GetComponent<engine::NavMeshObstacle>(), nullptr);
        EXPECT_LT(Vector3::Distance(hatch->transform().localPosition(), c.position), 1e-4f);
        engine::Quaternion expected = engine::Quaternion::Euler(c.rotation);
        // A quaternion and its negative are the same rotation, hence the absolute value. Above
        // 0.9999 the two rotations differ by less than about 1.7 degrees.
        EXPECT_GT(std::abs(engine::Quaternion::Dot(hatch->transform().localRotation(), expected)), 0.9999f);
        EXPECT_EQ(w.script->rewinds, std::vector<C>{C::FireDoor});
    }
}

TEST(ErrorManagerTest, TextsOutliveTheLevelScene) {
    {
        DrillWorld w;
        // The first manager has already started in the default language. It is destroyed and a
        // second one created so that the texts are loaded again under this setting.
        engine::Settings::SetString("Language", "Italiano");
        w.world.Destroy(&w.manager->gameObject());
        engine::GameObject* again = w.world.CreateGameObject("ErrorManager");
        again->AddComponent<DunmereErrorManager>();
        w.Step(2);
    }
    // The world and its manager are gone; the texts of the language of that level start stay.
    EXPECT_EQ(DunmereErrorManager::GetFatalErrorMessage(C::NoBrace), "Non assunto posizione di sicurezza");
    EXPECT_EQ(DunmereErrorManager::GetNonFatalErrorMessage(NonFatalErrorCause::TakenLuggage), "Preso bagaglio");
    // Clearing the setting alone must change nothing, since the texts are replaced when a manager
    // starts and not when they are read.
    engine::Settings::DeleteAll();
    EXPECT_EQ(DunmereErrorManager::GetFatalErrorMessage(C::NoBrace), "Non assunto posizione di sicurezza");
    {
        DrillWorld w;  // a new level in the default language replaces them
    }
    EXPECT_EQ(DunmereErrorManager::GetFatalErrorMessage(C::NoBrace), "未支撑");
}

// These three causes wait for the standing idle before going on. The knock-out pose never reaches
// it, so only the wait limit can end the wait.
TEST(ErrorManagerTest, APlayerWhoNeverStandsDoesNotFreezeTheLevel) {
    for (C cause : {C::BurstOnAisle, C::BurstBecauseOfLuggager, C::LongInsideSmoke}) {
        SCOPED_TRACE(std::string(CauseName(cause)));
        DrillWorld w;
        Stand(w, {0, 0, 3});
        w.Step();
        w.animator->Play("KO.IdleKO3", 0, 0.0f);  // a pose with no way back to the standing idle
        w.Step();
        Timeline t = Watch(w, {cause});
        EXPECT_FALSE(w.manager->fatalErrorInHand);
        // Five seconds on top of the limit leave room for the sequence itself. An unset time of -1
        // would also pass, so the rewind list below confirms that a rewind took place.
        EXPECT_LT(t.rewind, DunmereErrorManager::kStandingWaitLimit + 5.0);
        EXPECT_EQ(w.script->rewinds, std::vector<C>{cause});
    }
}

TEST(ErrorManagerTest, SeatedDeathsEndingInTheStandingIdleReturnToTheSeat) {
    for (C cause : {C::NoOxygenMask, C::InsideSmoke}) {
        DrillWorld w;
        Watch(w, {cause});
        // Gives the animator time after the resume to leave the standing idle and settle in a
        // state below Seated.
        w.Step(150);
        EXPECT_TRUE(w.animator->GetCurrentAnimatorStateInfo(0).fullPath().starts_with("Seated."))
            << w.animator->GetCurrentAnimatorStateInfo(0).fullPath();
    }
}
