/*
 * Plays out taking, dropping and warning about hand luggage in a small simulated world, then
 * checks the per-level rules on their own. The world tests ask a person for a behaviour by name,
 * step 20 ms frames, and read the outcome from the luggage flags, the model in the hand and the
 * loose bodies in the scene. Behaviours are held through handles, which read as empty once a
 * behaviour is gone, so a test can tell "ended" from "still running". The final test needs no
 * world: it looks up a level by name and compares bin door angles, shelf and warning clip.
 */
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/cabin/OxygenMask.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/behaviours/LuggageBehaviors.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Aisle.h"
#include "game/common/Utility.h"
#include "game/common/Utils.h"
#include "game/interface/SubtitleManager.h"
#include "game/levels/SMForA320UnplannedDitchingDM6bis.h"
#include "tests/game/behaviours/BehaviorFixture.h"


namespace {

using engine::Vector3;

class LuggageTest : public BehaviorTest {
protected:
    // Subtitles need a text component to write to and the manager's switch turned on; the warning
    // test reads the result back through shownText().
    LuggageTest() {
        engine::GameObject* services = w.world.CreateGameObject("Services");
        subtitles = services->AddComponent<SubtitleManager>();
        subtitles->subtitleText = services->AddComponent<engine::ui::Text>();
        w.manager->useSubtitles = true;
    }
    // Built from the prefab rather than as a bare person, because Hand() looks for a child that
    // has to exist in the model.
    Passenger* Model(const std::string& name, Vector3 at) {
        engine::GameObject* go = Utility::Instantiate("Prefabs/Characters/PassengerMaleLow");
        go->SetName(name);
        go->transform().SetPosition(at);
        return go->AddComponent<Passenger>();
    }
    // The result of Find is dereferenced directly, so this is meant for people whose model has
    // kHandLuggagePath.
    engine::GameObject* Hand(Person& p) { return &p.transform().Find(kHandLuggagePath)->gameObject(); }
    // Counts dropped luggage still in the scene. A loose copy has gravity, is not kinematic and
    // has no parent, which leaves out anything still attached to a person. Copies add up over a
    // test: two drops give 2.
    int FallingCopies() {
        int n = 0;
        for (auto* body : w.world.FindObjectsOfType<engine::Rigidbody>())
            n += body->gameObject().name().find("LuggageHorizontal") != std::string::npos && body->useGravity &&
                 !body->isKinematic && body->gameObject().transform().parent() == nullptr;
        return n;
    }
    SubtitleManager* subtitles;
};

// A row with its aisle seat at x -0.75, the bin door above it, and the passenger on it,
// standing in the seat row beside the aisle zone (its middle at x 0).
TEST_F(LuggageTest, APassengerStepsIntoTheAisleOpensTheBinAndTakesTheLuggage) {
    auto plane = std::make_shared<Airplane>(Schemas::AircraftModelType::AirbusA320);
    SeatRow row;
    row.rowNumber = 5;
    for (int i = 0; i < 3; ++i) {
        auto seat = std::make_shared<::Seat>();
        seat->row = 5;
        seat->side = Schemas::SideType::Left;
        seat->gameObject = w.world.CreateGameObject("Seat5" + std::to_string(i));
        // The seats stand at x -1.75, -1.25 and -0.75, so index 2 is the aisle seat used below.
        seat->gameObject->transform().SetPosition({-1.75f + 0.5f * i, 0, 0});
        row.leftSeats.push_back(seat);
    }
    plane->seatRows = {row};
    // The level's manager takes over from the fixture's.
    auto* level = w.world.CreateGameObject("Level")->AddComponent<SMForA320UnplannedDitchingDM6bis>();
    level->airplane = plane;
    level->noAnimDistance = 10.0f;
    w.Step();
    // The bin angle expected further down is this level's own, so the test stops here if another
    // manager is still the current one.
    ASSERT_EQ(SimulationManager::simulationManagerInstance.get(), level);
    engine::GameObject* bins = w.world.CreateGameObject("OverheadBins");
    // The 05 in the name matches row 5 of the passenger's seat.
    engine::GameObject* door = w.world.CreateGameObject("OverheadBinDoor_05", &bins->transform());
    door->transform().SetPosition({-0.75f, 1.8f, 0});
    door->AddComponent<engine::BoxCollider>()->size = {0.5f, 0.1f, 1.0f};
    engine::GameObject* zoneObject = w.world.CreateGameObject("AisleZone");
    zoneObject->transform().SetPosition({0, 1, 0});
    auto* box = zoneObject->AddComponent<engine::BoxCollider>();
    // Centred at (0, 1, 0), the zone spans x -2 to 2 and z -1 to 1, so the passenger at x -0.75
    // already stands inside it.
    box->size = {4, 2, 2};
    box->isTrigger = true;
    zoneObject->AddComponent<Aisle>()->aislePosition = Aisle::AislePosition::Center;

    Passenger* p = Model("P", {-0.75f, 0, 0});
    w.Step();
    // The passenger keeps a seat of origin but sits nowhere, and the animator is moved to a
    // standing state below to agree with that.
    p->initialSeat = row.leftSeats[2];
    p->currentSeat = nullptr;
    // Gives the trigger zone time to register the passenger; the take is asked for once exactly
    // one aisle is known.
    Seconds(1.0f);
    ASSERT_EQ(p->currentAisles.size(), 1u);
    Anim(*p).SetBool("Seated", false);
    Anim(*p).Play("Locomotion.Idle");
    w.Step();
    engine::Handle<QuorvinBehavior> take(Ask(*p, "TakeLuggage"));
    Seconds(0.7f);
    EXPECT_NEAR(p->transform().position().x, 0.0f, 0.01f) << "stepped into the aisle";
    bool opening = false;
    ASSERT_GT(FramesUntil([&] {
                  // Latched with |= on every frame, so a tilt beyond 20 degrees at some moment of
                  // the take is enough.
                  opening |= Utils::FloorAngle(engine::Quaternion::identity(), door->transform().localRotation()) > 20;
                  return !take || take->completed;
              }),
              0);
    EXPECT_TRUE(opening);
    // Matches the rule Vector3(0, 80, -180) for a fully open door in this level; -180 and 180 are
    // the same turn about z.
    engine::Vector3 open = door->transform().localEulerAngles();
    EXPECT_NEAR(open.y, 80.0f, 8.0f) << "the ditching level's bin turns about its own y";
    EXPECT_NEAR(open.z, 180.0f, 0.5f) << "z at -180";
    EXPECT_TRUE(p->hasLuggage);
    EXPECT_TRUE(p->hadLuggage);
    EXPECT_TRUE(Hand(*p)->activeSelf());
    EXPECT_NEAR(Utils::Heading(p->transform().rotation()), -90.0f, 6.0f) << "side-on to the seat";
}

TEST_F(LuggageTest, AWarnedCarrierDropsTheLuggageTwoAndAHalfSecondsLater) {
    Passenger* carrier = Model("Carrier", {0, 0, 1});
    w.Step();
    // The flag and the visible model are separate state, so both are set to make a carrier.
    carrier->hasLuggage = true;
    Hand(*carrier)->SetActive(true);
    // The last argument picks the person to warn by object name, the one given to Model() above.
    engine::Handle<QuorvinBehavior> warn(Ask(*player, "WarnLuggager", "Carrier"));
    w.Step();
    EXPECT_TRUE(playerObject->GetComponent<engine::AudioSource>()->isPlaying());
    EXPECT_EQ(playerObject->GetComponent<engine::AudioSource>()->clip()->path(),
              "Sounds/DunmereSounds/Shared/English/User_WarnLuggager");
    EXPECT_EQ(subtitles->shownText(), "放下你的行李！你让每个人都慢下来了！");
    int frames = FramesUntil([&] { return !carrier->hasLuggage; });
    // One frame has already run before the counting starts; the 0.05 s tolerance, two and a half
    // frames, absorbs it.
    EXPECT_NEAR(frames * 0.02f, WarnLuggagerBehavior::kDropDelay, 0.05f);
    EXPECT_FALSE(Hand(*carrier)->activeSelf());
    EXPECT_EQ(FallingCopies(), 1);
    w.Step(2);
    EXPECT_FALSE(warn);

    // Dropped by other means first: done at once and nothing more falls; without luggage,
    // "DropLuggage" changes nothing.
    carrier->hasLuggage = true;
    warn = Ask(*player, "WarnLuggager", "Carrier");
    w.Step(10);
    // Comes 0.2 s into the warning's delay, so the luggage is gone before the warning would drop
    // it.
    engine::Handle<QuorvinBehavior> drop(Ask(*carrier, "DropLuggage"));
    EXPECT_EQ(FramesToComplete(drop.get()), 2) << "falls on the first frame, done on the next";
    // Outlasts the 2.5 s delay, so a second drop by the warning would show up as a third copy.
    Seconds(3.0f);
    EXPECT_FALSE(warn);
    EXPECT_EQ(FallingCopies(), 2);
    // With hasLuggage already cleared, the behaviour finishes in its first frame and the count
    // stays at 2.
    drop = Ask(*carrier, "DropLuggage");
    EXPECT_EQ(FramesToComplete(drop.get()), 1);
    EXPECT_EQ(FallingCopies(), 2);
}

TEST_F(LuggageTest, ThePlayersTakeLocksTheControlsAndAnInterruptedTakeLeavesNoLuggage) {
    engine::Handle<QuorvinBehavior> take(Ask(*player, "TakeLuggage"));
    Seconds(1.0f);
    EXPECT_FALSE(controls->interactionEnabled);
    // A new main behaviour replaces the running take, which has to release the controls on its way
    // out.
    Ask(*player, "Idle");
    w.Step(2);
    EXPECT_FALSE(take);
    EXPECT_TRUE(controls->interactionEnabled);
    EXPECT_FALSE(player->hasLuggage);
}

TEST(LuggageLevelRulesTest, TheLevelChoosesTheBinDoorAndTheWarning) {
    using R = LuggageLevelRules;
    // One lookup: u is how far the door is open, from 0 to 1, and empty angles mean the name is
    // not recognised. Among the numbered doors, u 0 gives x 270, while u 1 gives 315 for _L and
    // 225 for _LC and _R. "OverHeadBin_L12", without the space, matches nothing.
    struct Case {
        const char* level;
        const char* door;
        float u;
        std::optional<Vector3> angles;
    } cases[] = {
        {"SMForA320UnplannedDitchingDM6bis", "OverheadBinDoor_01", 1, Vector3(0, 80, -180)},
        {"SMForA320Survivor", "Bin", 0.5f, Vector3(0, -40, 0)},
        {"SMForERJ145CabinSmoke", "Bin", 1, Vector3(0, 110, 0)},
        {"SMFor777OverrunDM5", "Bin", 1, Vector3(305, 90, 180)},
        {"SimulationManagerForMG", "OverHeadBin_L 12", 1, Vector3(315, 90, 180)},
        {"SMFor777Incursion", "OverHeadBin_LC 12", 1, Vector3(225, 90, 180)},
        {"SMFor777Incursion", "OverHeadBin_RC 3", 0, Vector3(270, 90, 180)},
        {"", "OverHeadBin_R 3", 1, Vector3(225, 90, 180)},
        {"", "OverHeadBin_L12", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.door);
        auto got = R::For(c.level).DoorAngles(c.door, c.u);
        // Asserted first because the comparison below dereferences both optionals.
        ASSERT_EQ(got.has_value(), c.angles.has_value());
        if (got) EXPECT_EQ(*got, *c.angles);
    }
    EXPECT_EQ(R::For("SMFor777Incursion").passengerShelf, R::Shelf::FirstChildOfBinDoor);
    EXPECT_EQ(R::For("SMForERJ145AbortedTakeOff").passengerShelf, R::Shelf::SiblingNamedAfterBinDoor);
    const R& aborted = R::For("SMForERJ145AbortedTakeOff");
    // In this level the clip depends on the name of the person warned: 8B, 10B and 3C each get
    // their own.
    EXPECT_STREQ(aborted.WarningFor("Luggager 8B").clip, "Sounds/DunmereSounds/Shared/English/User_WarnLuggager_3");
    EXPECT_STREQ(aborted.WarningFor("Luggager 10B").clip, "Sounds/DunmereSounds/Shared/English/User_WarnLuggager_2");
    EXPECT_STREQ(aborted.WarningFor("Luggager 3C").clip, "Sounds/DunmereSounds/Shared/English/User_WarnLuggager_1");
    // The same name in another level gets the plain clip, so level and name decide together.
    EXPECT_STREQ(R::For("SMForA320Survivor").WarningFor("Luggager 8B").clip,
                 "Sounds/DunmereSounds/Shared/English/User_WarnLuggager");
}

}  // namespace
