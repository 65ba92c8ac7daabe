/*
 * Checks the player's controls in two ways. Tables of cases feed the static functions that fill
 * the action bar, pick a button's label and picture, and compute the walking speed; these need no
 * world. The other tests build a DrillWorld with the scenario controls switched on, hold stick
 * axes or hand over requests, step frames of 20 ms, and read the outcome from the controls, the
 * passenger and the logger's event list.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "game/cabin/RaftSeat.h"
#include "game/interface/MobileUIEnabler.h"
#include "game/cabin/Slide.h"
#include "tests/game/levels/DrillFixture.h"

namespace {

using Controls = DunmereUserControlsNew;
using Phase = Schemas::FlightPhaseType;
using Names = std::vector<std::string>;

// An empty target leaves the optional field unset, so the controls see a request without a target
// instead of one whose target is an empty string.
Controls::BehaviorRequest Req(const std::string& name, const std::string& target = "") {
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = name;
    if (!target.empty()) r->Target = target;
    return r;
}

// Splits each entry at its first slash: "Push/Left" becomes the name Push with the target Left,
// while "Brace" becomes a name alone. The order is kept, since it decides which request wins a
// shared slot.
std::vector<Controls::BehaviorRequest> Offer(const Names& names) {
    std::vector<Controls::BehaviorRequest> out;
    for (auto& n : names) {
        auto slash = n.find('/');
        out.push_back(slash == std::string::npos ? Req(n) : Req(n.substr(0, slash), n.substr(slash + 1)));
    }
    return out;
}

// Turns the bar back into the notation Offer reads, with "" for an empty slot, so that the
// position of each action is compared as well as its name.
Names SlotNames(const Controls::Slots& slots) {
    Names out;
    for (auto& s : slots) out.push_back(s ? *s->Name + (s->Target ? "/" + *s->Target : "") : "");
    return out;
}

}  // namespace

TEST(ScenarioControlsTest, OfferedActionsFillTheirSlots) {
    struct Case {
        Names offered;
        Phase phase;
        bool ditching, mustShowInflate;
        // Nine positions, counted from 0: 0 forces a door open, 1 stands up or sits down, 2 is the
        // belt, 3 braces, unbraces or exits by a door, 4 is the raft seat, 5 the luggage, 6 the
        // slide, 7 the vest, its inflation or the oxygen mask, and 8 bends down or rises. Actions
        // such as StepOnAisle, SideStep, Lean and Push are offered in some cases but get no slot.
        Names slots;
    } cases[] = {
        // Seated before the impact: brace and belt; standing up and the vest wait for the impact.
        {{"Brace", "StandUp", "TakeAndWearLifeVest", "Push/Left", "FastenSeatBelt"}, Phase::Landing, false, false,
         {"", "", "FastenSeatBelt", "Brace", "", "", "", "", ""}},
        {{"Brace", "StandUp", "TakeAndWearLifeVest", "UnfastenSeatBelt", "TakeAndWearOxygenMask"}, Phase::PostImpact,
         false, false, {"", "StandUp", "UnfastenSeatBelt", "", "", "", "", "TakeAndWearLifeVest", ""}},
        {{"Brace", "TakeAndWearOxygenMask"}, Phase::Taxi, false, false, {"", "", "", "", "", "", "", "TakeAndWearOxygenMask", ""}},
        {{"Brace"}, Phase::Takeoff, false, false, {"", "", "", "", "", "", "", "", ""}},
        // Later entries win a shared slot.
        {{"Brace", "ReachAndExitDoorOnWings/RightOverwing1"}, Phase::Approach, false, false,
         {"", "", "", "ReachAndExitDoorOnWings/RightOverwing1", "", "", "", "", ""}},
        {{"ReachAndExitDoorOnWings/RightOverwing1", "Brace"}, Phase::Approach, false, false,
         {"", "", "", "Brace", "", "", "", "", ""}},
        {{"ReachAndForceOpenDoorOnWings/LeftOverwing2", "SitDown", "SeatOnRaft/1L", "DropLuggage", "JumpAndSlide/3L",
          "BendDown", "StepOnAisle", "SideStep/Left", "Lean/Left", "Unbrace"},
         Phase::PostImpact, false, false,
         {"ReachAndForceOpenDoorOnWings/LeftOverwing2", "SitDown", "", "Unbrace", "SeatOnRaft/1L", "DropLuggage",
          "JumpAndSlide/3L", "", "BendDown"}},
        // The ditching level: the inflate button only among other actions, or when forced.
        {{"InflateLifeVest", "BendDown"}, Phase::PostImpact, true, false, {"", "", "", "", "", "", "", "", ""}},
        {{"InflateLifeVest", "BendDown"}, Phase::PostImpact, true, true, {"", "", "", "", "", "", "", "InflateLifeVest", ""}},
        {{"InflateLifeVest", "Rise"}, Phase::PostImpact, true, false, {"", "", "", "", "", "", "", "InflateLifeVest", "Rise"}},
        {{"InflateLifeVest", "BendDown"}, Phase::PostImpact, false, false,
         {"", "", "", "", "", "", "", "InflateLifeVest", "BendDown"}},
    };
    for (const Case& c : cases) {
        Controls::BarContext context{c.phase, c.ditching, c.mustShowInflate};
        EXPECT_EQ(SlotNames(Controls::BuildSlots(Offer(c.offered), context)), c.slots)
            << ::testing::PrintToString(c.offered);
    }
}

TEST(ScenarioControlsTest, ButtonsShowTheirLabelAndPicture) {
    // The icons are plain names here, so the test can tell which field of the pictures a button
    // took without loading an image.
    UserControls pictures;
    pictures.sitDownTexture = "SitDown";
    pictures.exitTexture = "Exit";
    pictures.noLuggageTexture = "NoLuggage";
    pictures.fastenSeatBeltsTexture = "SeatBeltFasten";
    // Some pictures serve several actions: Unbrace borrows the one for sitting down, and both door
    // actions use the exit one. For doors the side in the label follows the target, as with
    // LeftOverwing1 giving "ESCI SX".
    struct Case {
        const char* name;
        const char* target;
        ErrorTexts::Language language;
        const char* label;
        const char* icon;
    } cases[] = {
        {"FastenSeatBelt", "", ErrorTexts::Language::Chinese, "系", "SeatBeltFasten"},
        {"FastenSeatBelt", "", ErrorTexts::Language::Italian, "ALLACCIA", "SeatBeltFasten"},
        {"Unbrace", "", ErrorTexts::Language::Italian, "RIALZATI", "SitDown"},
        {"WarnLuggager", "", ErrorTexts::Language::Chinese, "警告", "NoLuggage"},
        {"ReachAndExitDoorOnWings", "LeftOverwing1", ErrorTexts::Language::Italian, "ESCI SX", "Exit"},
        {"ReachAndForceOpenDoorOnWings", "RightOverwing1", ErrorTexts::Language::Chinese, "退出右侧", "Exit"},
    };
    for (const Case& c : cases) {
        auto face = Controls::FaceOf(*Req(c.name, c.target), Controls::Labels::Of(c.language), pictures);
        EXPECT_EQ(face.label, c.label) << c.name;
        EXPECT_EQ(face.icon, c.icon) << c.name;
    }
}

TEST(ScenarioControlsTest, WalkingSpeedRampsToItsCap) {
    struct Case {
        int direction;
        bool luggage, bentDown, exitChosen;
        float first, cap;
        // Counts the first frame, which jumps from rest to the starting speed plus one step.
        // Walking forward, the way from 0.9 to 2.0 is 1.1 at 0.02 / 1.5 a frame, which makes 82.5
        // steps, so the cap is met in frame 83.
        int framesToCap;  // of 20 ms
    } cases[] = {
        {1, false, false, false, 0.9f + 0.02f / 1.5f, 2.0f, 83},  // 1.66 s
        {1, false, false, true, 0.9f + 0.02f / 1.5f, 4.0f, 233},  // 4.66 s
        {1, true, false, false, 0.3f + 0.02f / 5, 0.6f, 75},
        {1, false, true, false, 0.7f + 0.01f, 1.4f, 71},  // float steps fall a hair short
        {-1, false, false, false, -0.5f - 0.02f / 3, -1.0f, 76},
        {-1, true, false, false, -0.25f - 0.02f / 5, -0.5f, 63},
        {-1, false, true, false, -0.35f - 0.02f / 3, -0.7f, 53},
    };
    for (const Case& c : cases) {
        float speed = 0;
        int frames = 0;
        // The loop ends only on exact equality, so NextSpeed has to clamp to the cap itself and
        // not stop near it. A ramp that never gets there ends at 1000 frames and fails the count
        // below.
        for (; frames < 1000 && speed != c.cap; ++frames) {
            speed = Controls::NextSpeed(speed, 0.02f, c.direction, c.luggage, c.bentDown, c.exitChosen);
            if (frames == 0) EXPECT_NEAR(speed, c.first, 1e-5f) << c.direction << c.luggage << c.bentDown;
        }
        EXPECT_EQ(frames, c.framesToCap) << c.direction << c.luggage << c.bentDown << c.exitChosen;
    }
    // With no direction the speed drops to zero within one frame; there is no slowing down.
    EXPECT_EQ(Controls::NextSpeed(1.7f, 0.02f, 0, false, false, false), 0.0f);
}

TEST(ScenarioControlsTest, StartedActionsAreRecordedWithTheirRenamings) {
    DrillWorld w(0, false, true);
    // The cast holds only because the third constructor argument made DrillWorld create this
    // class; with the default argument the object would be a plain UserControls.
    auto* controls = static_cast<Controls*>(w.controls);
    // A raft whose free seat closest to the player lies 2.5 m from the first free one.
    engine::GameObject* exit = w.Place("1L", {-1.85f, 0, 10.9f});
    Slide* slide = exit->AddComponent<Slide>();
    auto raftSeat = [&](const char* name, engine::Vector3 at) {
        engine::GameObject* place = w.Place(name, at, exit);
        RaftSeat* s = place->AddComponent<RaftSeat>();
        s->myGameObject = place;
        slide->seatPlaces.emplace_back(s);
        return s;
    };
    RaftSeat* first = raftSeat("01A", {-6, -3, 12});
    raftSeat("01B", {-6, -3, 14.5f});
    // The player is 3 m from 01A, the first seat in the list, and 0.5 m from 01B. The nearest free
    // seat is thus not the first free one, which is the situation that renames the action to
    // TrySeatingOnRaft.
    w.user->transform().SetPosition({-6, -3, 15});

    struct Case {
        std::string name, target;
        std::string started;
    };
    std::vector<Case> cases = {{"TakeAndWearLifeVest", "", "TryTakingLifeVest"},  // on a runway
                               {"SeatOnRaft", "1L", "TrySeatingOnRaft"},
                               {"FastenSeatBelt", "", "FastenSeatBelt"}};
    for (const Case& c : cases) {
        controls->ExecuteBehavior(Req(c.name, c.target));
        // The cast to a reference throws if the newest event is of another kind, so a request that
        // logged nothing suitable cannot pass unnoticed.
        auto& record = dynamic_cast<DunmereActionLogEvent&>(*w.logger->eventList.back());
        EXPECT_EQ(record.behaviorName, c.started);
        // Only the name is replaced; the target is recorded as it was requested.
        EXPECT_EQ(record.behaviorTarget, c.target);
        EXPECT_EQ(record.position, w.user->transform().position());
        EXPECT_EQ(w.passenger->CurrentLeafName(), c.started);
        EXPECT_TRUE(controls->guiButtonPressed);
    }
    // The closest free seat is the first one: no renaming; a full raft neither (and no crash).
    first->transform().SetPosition({-6, -3, 14.8f});
    controls->ExecuteBehavior(Req("SeatOnRaft", "1L"));
    EXPECT_EQ(w.passenger->CurrentLeafName(), "SeatOnRaft");
    for (auto& s : slide->seatPlaces) s->free = false;
    controls->ExecuteBehavior(Req("SeatOnRaft", "1L"));
    EXPECT_EQ(w.passenger->CurrentLeafName(), "SeatOnRaft");
    // Three requests from the loop and two for the raft: each left exactly one event, and building
    // the world left none.
    EXPECT_EQ(w.logger->eventList.size(), 5u);
}

TEST(ScenarioControlsTest, SeatedLookStaysWithinItsAngles) {
    DrillWorld w(0, false, true);
    auto* controls = static_cast<Controls*>(w.controls);
    w.held().axes = {{"HorizontalR", 1.0f}, {"VerticalR", -1.0f}};
    // 240 degrees are asked for on each axis, far beyond the limits, so both angles must end
    // exactly on their bounds.
    w.Step(150);  // 3 s at 80 degrees a second
    EXPECT_FLOAT_EQ(controls->rotationX, controls->maximumX);
    EXPECT_FLOAT_EQ(controls->rotationY, controls->minimumYSeat);
    // Assigning the whole map also lets go of the vertical axis. The horizontal one then takes
    // back 0.5 s * 80 * 0.5 = 20 degrees from the limit of 90.
    w.held().axes = {{"HorizontalR", -0.5f}};
    w.Step(25);  // half a second at half the rate
    EXPECT_NEAR(controls->rotationX, 90.0f - 20.0f, 0.01f);
    // An unlock starts the look from the front again.
    controls->DisableInteraction(false);
    controls->EnableInteraction();
    EXPECT_EQ(controls->rotationX, 0.0f);
    EXPECT_EQ(controls->enabledTime, 0.0f);
}

TEST(ScenarioControlsTest, StickGesturesStartTheirActionsAtOnce) {
    struct Case {
        const char* offered;
        const char* target;
        float h, v;
        bool starts;
    } cases[] = {
        {"StepOnAisle", "", 0.5f, 0, true},  // 7B is a left seat: the aisle is to the right
        {"StepOnAisle", "", -0.5f, 0, false},
        {"SideStep", "Left", -0.5f, 0, true},
        {"SideStep", "Right", -0.5f, 0, false},
        {"ExitFLDoorOnWings", "LeftOverwing1", 0, 0.4f, true},
        {"ExitFLDoorOnWings", "LeftOverwing1", 0, 0.2f, false},
    };
    for (const Case& c : cases) {
        // A new world for each case, so the event list holds only what this gesture started.
        DrillWorld w(0, false, true);
        // Set in all cases, but it matters for the door: starting that action has to straighten
        // the player up again.
        w.passenger->isBentDown = true;
        w.held().axes = {{"Horizontal", c.h}, {"Vertical", c.v}};
        // The offer is only queued here. The single frame below must both take it up and answer
        // the stick that is already held.
        w.passenger->behaviorsToAdd = {Req(c.offered, c.target)};
        w.Step();
        std::vector<std::string> started;
        // The list can hold other kinds of event, so only the action records are gathered.
        for (auto& e : w.logger->eventList)
            if (auto* a = dynamic_cast<DunmereActionLogEvent*>(e.get())) started.push_back(a->behaviorName);
        EXPECT_EQ(started, c.starts ? Names{c.offered} : Names{}) << c.offered << " " << c.h << " " << c.v;
        if (c.starts && std::string(c.offered) == "ExitFLDoorOnWings") EXPECT_FALSE(w.passenger->isBentDown);
    }
}

TEST(ScenarioControlsTest, TheWayBackToTheMenuRunsOnceHoweverOftenItIsAsked) {
    DrillWorld w(0, false, true);
    auto* controls = static_cast<Controls*>(w.controls);
    // The requests come 0.2 s apart, so the later ones arrive while the first return is still
    // under way.
    for (int i = 0; i < 3; ++i) {
        controls->ReturnToMenu();
        w.Step(10);
    }
    EXPECT_FALSE(controls->interactionEnabled);
    w.Step(60);
    ASSERT_TRUE(w.world.scenes().GetActiveScene());
    EXPECT_EQ(w.world.scenes().GetActiveScene()->name(), Controls::kMenuScene);
    engine::GameObject* menuObject = w.world.scenes().GetActiveScene()->GetRootGameObjects().front();
    // The handle turns null once its object is destroyed, which is how a reload of the menu would
    // show.
    engine::Handle<engine::GameObject> kept = menuObject;
    // Three more seconds, well past the 0.4 s between the first and the last request, give a late
    // second load time to happen.
    w.Step(150);
    EXPECT_TRUE(kept) << "the menu was loaded a second time";
}

TEST(ScenarioControlsTest, TheStickShowsOnlyWhileThePlayerMayUseIt) {
    DrillWorld w(0, false, true);
    engine::GameObject* stick = w.UiChild(w.fadePanel->gameObject().transform().parent()->gameObject().transform().root()
                                              ? &w.world.Find("Canvas")->transform().gameObject()
                                              : nullptr,
                                          "MoveStick");
    auto* image = stick->AddComponent<engine::ui::Image>();
    auto* enabler = stick->AddComponent<MobileUIEnabler>();
    w.controls->moveStickEnabler = enabler;  // as the controls find it in a scene
    w.Step();
    w.world.Destroy(FadeInOut::instance.get());  // the test sets the black panel itself
    w.fadePanel->color.a = 1;
    w.Step();
    // The level starts black: hidden until the screen is more than half faded in.
    EXPECT_FALSE(enabler->isEnabled);
    // Belted in the seat the controls force it off; standing on the seat block they do not.
    struct Case {
        // The two alphas lie on either side of one half. The last three cases have a clear screen,
        // so there only the lock or the belt can hide the stick.
        float fadeAlpha;
        bool locked, belted, shown;
    } cases[] = {{0.4f, false, false, true}, {0.6f, false, false, false}, {0.0f, true, false, false},
                 {0.0f, false, true, false}, {0.0f, false, false, true}};
    for (const Case& c : cases) {
        w.passenger->isSeated = c.belted;
        // The cases share one world, so both directions are set explicitly; otherwise a lock would
        // carry over into the next case.
        c.locked ? w.controls->DisableInteraction(false) : w.controls->EnableInteraction();
        w.fadePanel->color.a = c.fadeAlpha;
        // A frame of zero length runs the updates without letting time pass, so nothing that
        // depends on elapsed time moves between setting the state and checking it.
        w.world.Step(0.0);
        w.world.Step(0.0);  // the controls' verdict reaches the stick a frame later
        EXPECT_EQ(enabler->isEnabled, c.shown) << c.fadeAlpha << c.locked << c.belted;
        EXPECT_EQ(image->enabled(), c.shown);
    }
}

// Generated missions show the bar through the runtime's link once their fade-in has run.
TEST(ScenarioControlsTest, TheRuntimeLinkShowsTheBar) {
    DrillWorld w(0, false, true);
    auto* controls = static_cast<Controls*>(w.controls);
    w.Step();
    // Cleared by hand, so that a true flag afterwards can only come from the link.
    controls->showGUI = false;
    RuntimeLinks::ShowActionButtons(*controls);
    EXPECT_TRUE(controls->showGUI);
}
