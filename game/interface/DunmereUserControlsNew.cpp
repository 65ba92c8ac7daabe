/*
 * Drives the player's passenger each frame: look, walking, and the bar of action buttons. The
 * passenger's offered actions are sorted by BuildSlots into fixed slots, LayOutBar shows the
 * filled ones, and a click, number key or scripted press comes back through BehaviorButtonClicked
 * by slot number. Stick actions skip the slots, but both routes end in ExecuteBehavior, which logs
 * the action and passes it to the passenger. interactionEnabled decides whether the player or the
 * animated head steers the camera, and guiButtonPressed holds back walking once an action has been
 * chosen.
 */
#include "game/interface/DunmereUserControlsNew.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/cabin/RaftSeat.h"
#include "game/cabin/Slide.h"
#include "game/common/Utils.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/interface/FadeInOut.h"
#include "game/interface/MobileUIEnabler.h"
#include "game/interface/PausePanel.h"
#include "game/levels/DunmereLevelScript.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"

CABINDRILL_COMPONENT(DunmereUserControlsNew);

using engine::Input;
using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;
using Phase = Schemas::FlightPhaseType;

namespace {

constexpr const char* kHeadPath = "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 Neck/Bip001 Head";
constexpr float kBarHeight = 150.0f;
// The generator objects that may outlive their scene; the first one found goes.
constexpr const char* kGeneratorTypes[] = {"BrimlowUI", "BrimlowRandom", "BrimlowEditorScenario"};

// Matches only at position 0, so "ExitLeft" does not start with "Left".
bool StartsWith(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }
bool Contains(const std::string& s, std::string_view p) { return s.find(p) != std::string::npos; }
// A request without a name yields an empty string, which matches none of the action names compared
// below and so gets no slot.
std::string NameOf(const Schemas::PersonBehaviorType& b) { return b.Name ? *b.Name : std::string(); }
std::string TargetOf(const Schemas::PersonBehaviorType& b) { return b.Target ? *b.Target : std::string(); }

// The level-2 rule: more than one offered action that is not a posture or a push.
bool InflateShown(const std::vector<DunmereUserControlsNew::BehaviorRequest>& offered, bool mustShow) {
    // InflateLifeVest counts as one itself, so a second such action is needed. InflateLifeVest
    // with Lean counts 1 and stays hidden; with JumpDown it counts 2 and is shown. mustShow
    // overrides the count.
    int others = 0;
    for (auto& b : offered) {
        std::string n = b ? NameOf(*b) : "";
        if (n != "Lean" && n != "BendDown" && n != "StepOnSeatBlock" && n != "Push") ++others;
    }
    return others > 1 || mustShow;
}

// Seconds of the heading's turn: the camera's heading in degrees, 0 to 360.
bool InArc(float yaw, float from, float to) { return yaw >= from && yaw <= to; }

}  // namespace

// The texts are matched to the fields by position, nineteen in each list, so a new label needs the
// same place in both. Any language other than Italian gets the second list.
DunmereUserControlsNew::Labels DunmereUserControlsNew::Labels::Of(ErrorTexts::Language language) {
    if (language == ErrorTexts::Language::Italian)
        return {"SALTA",     "APRI",   "ESCI SX", "ESCI DX", "SLACCIA",   "ALLACCIA", "ALZATI",
                "SIEDITI",   "ABBASSATI", "RIALZATI", "LASCIA", "PRENDI",  "PRENDI",   "PRENDI",
                "GONFIA",    "SIEDITI", "ABBASSATI", "RIALZATI", "AVVERTI"};
    return {"跳跃", "打开", "退出左侧", "退出右侧", "释放", "系",   "站起", "坐下", "斜撑", "起来",
            "放下", "拿起", "拿",       "拿",       "充气", "坐下", "弯曲", "升起", "警告"};
}

// Assigns each offered action a fixed place, so a button keeps its meaning while others come and
// go. Actions sharing a slot exclude each other: the one later in the list wins. Names that match
// no rule, or whose phase condition fails, get no button; StandUp, for example, is shown only
// after impact.
DunmereUserControlsNew::Slots DunmereUserControlsNew::BuildSlots(const std::vector<BehaviorRequest>& offered,
                                                                 const BarContext& c) {
    Slots slots{};
    const bool postImpact = c.phase == Phase::PostImpact;
    for (const auto& b : offered) {
        if (!b) continue;
        const std::string n = NameOf(*b);
        int slot = -1;
        // Door actions on the wings split by the side their target starts with: "Left..." takes
        // slot 0, anything else slot 3, which Brace and Unbrace also use.
        if (n == "ReachAndExitDoorOnWings" || n == "ReachAndForceOpenDoorOnWings")
            slot = StartsWith(TargetOf(*b), "Left") ? 0 : 3;
        else if (n == "SitDown" || (n == "StandUp" && postImpact)) slot = 1;
        else if (n == "FastenSeatBelt" || n == "UnfastenSeatBelt") slot = 2;
        else if ((n == "Brace" && !postImpact && c.phase != Phase::Taxi && c.phase != Phase::Takeoff) || n == "Unbrace")
            slot = 3;
        else if (n == "SeatOnRaft") slot = 4;
        else if (n == "TakeLuggage" || n == "DropLuggage" || n == "WarnLuggager") slot = 5;
        else if (n == "OpenFloorLevelDoor" || n == "JumpDown" || n == "JumpAndSlide") slot = 6;
        else if ((n == "TakeAndWearOxygenMask" && !postImpact) || (n == "TakeAndWearLifeVest" && postImpact)) slot = 7;
        else if (n == "InflateLifeVest" && (!c.ditchingLevel || InflateShown(offered, c.mustShowInflate))) slot = 7;
        else if ((n == "BendDown" && !c.ditchingLevel) || n == "Rise") slot = 8;
        if (slot >= 0) slots[std::size_t(slot)] = b;
    }
    return slots;
}

// An unknown name returns an empty face; LayOutBar then clears the label and leaves the button's
// current sprite in place.
DunmereUserControlsNew::Face DunmereUserControlsNew::FaceOf(const Schemas::PersonBehaviorType& b, const Labels& l,
                                                            const UserControls& p) {
    const std::string n = NameOf(b);
    if (n == "FastenSeatBelt") return {l.fastenMessage, p.fastenSeatBeltsTexture};
    if (n == "UnfastenSeatBelt") return {l.unfastenMessage, p.unfastenSeatBeltsTexture};
    if (n == "SitDown") return {l.sitDownMessage, p.sitDownTexture};
    if (n == "StandUp") return {l.standUpMessage, p.standUpTexture};
    if (n == "Brace") return {l.braceMessage, p.braceTexture};
    if (n == "Unbrace") return {l.unbraceMessage, p.sitDownTexture};
    if (n == "SeatOnRaft") return {l.seatOnRaftMessage, p.seatOnRaftTexture};
    if (n == "TakeLuggage") return {l.takeLuggageMessage, p.luggageTexture};
    if (n == "DropLuggage") return {l.dropLuggageMessage, p.noLuggageTexture};
    if (n == "WarnLuggager") return {l.warnLuggagerText, p.noLuggageTexture};
    if (n == "OpenFloorLevelDoor") return {l.openDoorMessage, p.exitTexture};
    if (n == "ReachAndExitDoorOnWings" || n == "ReachAndForceOpenDoorOnWings")
        return {StartsWith(TargetOf(b), "Left") ? l.reachAndExitDoorLeftMessage : l.reachAndExitDoorRightMessage,
                p.exitTexture};
    if (n == "JumpAndSlide" || n == "JumpDown") return {l.jumpAndSlideMessage, p.jumpTexture};
    if (n == "TakeAndWearOxygenMask") return {l.takeOxygenMaskMessage, p.oxygenMaskTexture};
    if (n == "TakeAndWearLifeVest") return {l.takeLifeVestMessage, p.lifeVestTexture};
    if (n == "InflateLifeVest") return {l.inflateLifeVestMessage, p.lifeVestTexture};
    if (n == "BendDown") return {l.bendDownText, p.bendDownTexture};
    if (n == "Rise") return {l.riseText, p.riseTexture};
    return {};
}

// Speed jumps to a minimum as soon as the stick moves, then ramps to a cap. From rest with dt
// 0.03, upright forward gives 0.9 + 0.02 = 0.92, and 2.0 is reached after about 1.65 seconds; a
// chosen exit raises the cap to 4.0. Reversing does not pass through zero: from 2.0 a backward
// step starts at the -0.5 minimum. Taking luggage at 2.0 drops the speed to 0.6 in one step.
float DunmereUserControlsNew::NextSpeed(float c, float dt, int direction, bool luggage, bool bentDown,
                                        bool exitChosen) {
    if (direction > 0) {
        if (luggage) return std::min(std::max(c, 0.3f) + dt / 5.0f, 0.6f);
        if (bentDown) return std::min(std::max(c, 0.7f) + dt * 0.5f, 1.4f);
        return std::min(std::max(c, 0.9f) + dt / 1.5f, exitChosen ? 4.0f : 2.0f);
    }
    if (direction < 0) {
        if (luggage) return std::max(std::min(c, -0.25f) - dt / 5.0f, -0.5f);
        if (bentDown) return std::max(std::min(c, -0.35f) - dt / 3.0f, -0.7f);
        return std::max(std::min(c, -0.5f) - dt / 3.0f, -1.0f);
    }
    return 0.0f;
}

void DunmereUserControlsNew::Start() {
    UserControls::Start();
    // Shrinks the head bone to nothing, so the player's own head does not fill the view of a
    // camera placed at the head.
    if (engine::Transform* head = transform().Find(kHeadPath)) head->SetLocalScale(Vector3::zero());
    myAvailableBehaviors = {};
    showGUI = false;
    mustShowInflate = false;
    // Starts beyond the 0.8 second blend, so the first standing look is not eased in from an old
    // rotation; EnableInteraction sets it back to 0.
    enabledTime = 1.0f;
    labels = Labels::Of(ErrorTexts::CurrentLanguage());

    panelWithBehaviorButtons = nullptr;
    if (engine::GameObject* panel = world().Find("BehaviorPanel"))
        if (engine::Transform* bar = panel->transform().FindDirectChild("PanelWithBehaviorButtons"))
            panelWithBehaviorButtons = &bar->gameObject();
    SetBarWidth(panelWithBehaviorButtons.get(), 0.0f);
    behaviorButtons = FindButtons(*this, [this](int k) { BehaviorButtonClicked(k); });
    // These links capture nothing and take the controls as an argument, so they hold no pointer to
    // a component that may be gone after a scene change. Other kinds of UserControls are ignored
    // by the cast.
    RuntimeLinks::pressActionButton = [](UserControls& controls, int slot) {
        if (auto* c = dynamic_cast<DunmereUserControlsNew*>(&controls)) c->BehaviorButtonClicked(slot);
    };
    RuntimeLinks::showActionButtons = [](UserControls& controls) {
        if (auto* c = dynamic_cast<DunmereUserControlsNew*>(&controls)) c->showGUI = true;
    };
}

// Row 0 does not count as seated, so a passenger whose currentSeat has row 0 is treated as
// standing and gets walking and a dynamic body.
bool DunmereUserControlsNew::Seated() const {
    UserPassenger* up = userPassenger.get();
    return up && up->currentSeat && up->currentSeat->row != 0;
}

// In the seat the body must neither fall nor be pushed out, so gravity goes off and the collider
// becomes a trigger. The early return makes it cheap to call every frame.
void DunmereUserControlsNew::MakeKinematic() {
    engine::Rigidbody* rb = myRigidbody.get();
    if (!rb || rb->isKinematic) return;
    rb->isKinematic = true;
    rb->useGravity = false;
    if (engine::Collider* c = myCollider.get()) c->isTrigger = true;
}

void DunmereUserControlsNew::MakeDynamic() {
    UserPassenger* up = userPassenger.get();
    engine::Rigidbody* rb = myRigidbody.get();
    if (rb && rb->isKinematic) {
        rb->isKinematic = false;
        rb->useGravity = true;
        if (engine::Collider* c = myCollider.get()) c->isTrigger = false;
    }
    // Friction is set on every call, not just when the body switches, because an exit can be
    // chosen while already walking.
    if (engine::Collider* c = myCollider.get()) {
        bool leaving = up && !up->chosenExit.empty();
        engine::PhysicMaterial m = c->material;
        m.staticFriction = leaving ? 0.2f : 0.1f;
        m.dynamicFriction = leaving ? 0.2f : 0.0f;
        c->material = m;
    }
}

// Collects what BuildSlots needs from the running simulation, which lets BuildSlots stay static
// and depend on its arguments alone. Without a level script, ditchingLevel is false.
DunmereUserControlsNew::BarContext DunmereUserControlsNew::Context() const {
    BarContext c;
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    if (sm) c.phase = sm->GetCurrentFlightPhase();
    auto* script = SimulationManager::simulationManagerInstance.As<DunmereLevelScript>().get();
    c.ditchingLevel = script && script->LevelNumber() == 2;
    c.mustShowInflate = mustShowInflate;
    return c;
}

void DunmereUserControlsNew::Update() {
    const float dt = engine::Time::deltaTime();
    if (Input::GetKeyDown(engine::KeyCode::Escape))
        if (PausePanel* pause = myPausePanel.get()) pause->paused ? pause->ResumeGame() : pause->PauseGame();

    UserPassenger* up = userPassenger.get();
    const bool passive = up && up->passiveMode;
    const bool seated = Seated();
    auto* stick = moveStickEnabler.As<MobileUIEnabler>().get();
    auto* stickArea = moveStickAreaEnabler.As<MobileUIEnabler>().get();
    auto forceStick = [&](bool off) {
        if (stick) stick->forceDisable = off;
        if (stickArea) stickArea->forceDisable = off;
    };

    if (interactionEnabled) {
        enabledTime += dt;
        // The stick's actions start at once, from the seat block as well as the aisle.
        const bool started = StickActions();
        if (seated) {
            if (!passive) MakeKinematic();
            const std::string main = up ? up->MainBehaviorName() : "";
            // The move stick is switched off while the passenger sits or is on the way to a wing
            // door, and given back in the standing branch.
            forceStick((up && up->isSeated) || main == "ReachAndExitDoorOnWings" || main == "ReachAndForceOpenDoorOnWings");
            LookSeated(dt);
        } else {
            MakeDynamic();
            forceStick(false);
            LookAndWalkStanding(dt, started);
        }
        // Rebuilt each frame before the keys are read, so a key press acts on the current offers
        // and not on those of the last frame.
        myAvailableBehaviors = BuildSlots(up ? up->avaiableBehaviors : std::vector<BehaviorRequest>{}, Context());
        // The number keys and scripted presses reach the buttons by slot.
        for (int k = 0; showGUI && k < MaxBehaviors; ++k)
            if (Input::GetButtonDown("Action" + std::to_string(k + 1))) BehaviorButtonClicked(k);
    } else {
        // With interaction off the camera turns from its last player-controlled rotation to the
        // head's, reaching it when disabledTime is 0.8.
        disabledTime += dt;
        engine::GameObject* cp = cameraParentTransform.get();
        engine::GameObject* head = cameraPlaceHolder.get();
        if (cp && head)
            cp->transform().SetRotation(
                Quaternion::Slerp(lastEnabledCameraRotation, head->transform().rotation(), disabledTime / 0.8f));
        // Empty slots make BehaviorButtonClicked return early, so a late click or scripted press
        // cannot start an action while interaction is off.
        myAvailableBehaviors = {};
        if (seated && !passive) MakeKinematic();
    }

    engine::Animator* animator = myAnimator.get();
    engine::GameObject* cp = cameraParentTransform.get();
    engine::GameObject* head = cameraPlaceHolder.get();
    // The camera rides on the head except in the WalkRun state, where the head's motion is not
    // passed on to the view.
    if (cp && head && !(animator && animator->GetCurrentAnimatorStateInfo(0).IsName("WalkRun")))
        cp->transform().SetPosition(head->transform().position());
    DrawButtonBar();
}

// Uses the same start rotation and clock as the standing look, so both ease in alike after
// EnableInteraction.
void DunmereUserControlsNew::LookSeated(float dt) { LookWithStickSeated(dt, lastDisabledCameraRotation, enabledTime); }

// Starts at most one action per call, the first in the offered list whose direction fits, and
// tells the caller so that walking is skipped in that frame.
bool DunmereUserControlsNew::StickActions() {
    UserPassenger* up = userPassenger.get();
    if (!up) return false;
    const float h = Input::GetAxis("Horizontal"), v = Input::GetAxis("Vertical");
    engine::GameObject* camera = cameraTransform ? cameraTransform.get() : cameraParentTransform.get();
    float yaw = camera ? camera->transform().eulerAngles().y : transform().eulerAngles().y;
    // Brings the heading into 0 to 360, since fmod keeps the sign: -30 becomes 330 and 370 becomes
    // 10.
    yaw = std::fmod(std::fmod(yaw, 360.0f) + 360.0f, 360.0f);
    // Right can be meant in two ways: stick to the right, or stick forward while already facing
    // right. At heading 90 a forward push of 0.7 counts, at heading 0 it does not.
    auto towardsRight = [&] { return h > 0.4f || (InArc(yaw, 45, 170) && v > 0.6f); };
    auto towardsLeft = [&] { return h < -0.4f || (InArc(yaw, 190, 315) && v > 0.6f); };
    // A copy, so the loop stays valid whatever ExecuteBehavior's hand-over does to the passenger's
    // own list.
    const std::vector<BehaviorRequest> offered = up->avaiableBehaviors;
    for (const auto& b : offered) {
        if (!b) continue;
        const std::string n = NameOf(*b);
        bool start = false;
        // The way to the aisle depends on the seat: from a left seat, or a central one nearer the
        // right aisle, it lies to the right, otherwise to the left.
        if (n == "StepOnAisle")
            start = up->IsOnLeftSeat() || up->IsOnCentralSeatCloserToRight() ? towardsRight() : towardsLeft();
        else if (n == "SideStep")
            start = Contains(TargetOf(*b), "Right") ? towardsRight() : towardsLeft();
        else if ((n == "ExitFLDoorOnWings" || n == "ExitFLDoorOnRaft") && v > 0.3f) {
            if (engine::Animator* a = myAnimator.get()) a->SetBool("BentDown", false);
            up->isBentDown = false;
            start = true;
        }
        if (start) {
            ExecuteBehavior(b);
            return true;
        }
    }
    return false;
}

void DunmereUserControlsNew::LookAndWalkStanding(float dt, bool actionStarted) {
    float h = Input::GetAxis("HorizontalR"), v = Input::GetAxis("VerticalR");
    if (h != 0.0f || v != 0.0f) {
        // Left and right turn the whole body, up and down only the camera, so the walking
        // direction follows the view's heading but not its tilt. The tilt is clamped to the aisle
        // limits.
        transform().Rotate(Vector3::up(), h * rXSensitivity * dt, engine::Space::World);
        rotationY = Mathf::Clamp(rotationY + v * rYSensitivity * dt, minimumYAisle, maximumY);
    }
    if (engine::GameObject* cp = cameraParentTransform.get())
        cp->transform().SetLocalRotation(Quaternion::Slerp(lastDisabledCameraRotation,
                                                           Quaternion::Euler(-rotationY, 0.0f, 0.0f),
                                                           Mathf::Clamp01(enabledTime / 0.8f)));
    // Looking around still works in the frame an action starts, but walking would compete with it
    // for the locomotion.
    if (actionStarted) return;

    UserPassenger* up = userPassenger.get();
    const bool generated = RuntimeLinks::gameOver != nullptr && !SimulationManager::simulationManagerInstance.As<DunmereLevelScript>();
    // Applies without a level script and with the gameOver link set: bumping into a person tells
    // them which exits this passenger knows to be unusable.
    auto teach = [&](const engine::RaycastHit& hit) {
        if (!generated || !up) return;
        engine::GameObject* go = hit.gameObject.get();
        if (Person* p = go ? go->GetComponentInParent<Person>() : nullptr) p->ListenUnusableExits(up->unusableExits);
    };
    const Vector3 origin = transform().position() + Vector3(0.0f, 1.25f, 0.0f);

    const float forward = Input::GetAxis("Vertical");
    if (forward != 0.0f) {
        engine::RaycastHit hit;
        Vector3 dir = forward > 0 ? transform().forward() : -transform().forward();
        float reach = up && up->isBentDown ? 0.55f : 0.25f;
        // Looks ahead from 1.25 above the feet before moving. Bent down the reach grows from 0.25
        // to 0.55. A hit sets the speed to zero, so walking starts again from the minimum in
        // NextSpeed.
        if (engine::Physics().Raycast(origin, dir, hit, reach, frontBackMovementLayerMask)) {
            currentSpeed = 0.0f;
            if (locomotion) locomotion->Do(0.0f, 0.0f);
            teach(hit);
        } else if (!guiButtonPressed) {
            currentSpeed = NextSpeed(currentSpeed, dt, forward > 0 ? 1 : -1, up && up->hasLuggage,
                                     up && up->isBentDown, up && !up->chosenExit.empty());
            if (locomotion) locomotion->Do(currentSpeed, 0.0f);
        }
    } else {
        currentSpeed = 0.0f;
        if (locomotion) locomotion->Do(0.0f, 0.0f);
    }

    const float side = Input::GetAxis("Horizontal");
    if (side != 0.0f) {
        engine::RaycastHit hit;
        Vector3 dir = side > 0 ? transform().right() : -transform().right();
        bool blocked = engine::Physics().Raycast(origin, dir, hit, 0.5f, sideMovementLayerMask);
        if (blocked) teach(hit);
        const int person = engine::Layers::NameToLayer("Person"), exit = engine::Layers::NameToLayer("Exit");
        // A trigger does not stop a side step unless it belongs to a person or an exit; solid hits
        // always do. The step itself moves one unit per second at full stick.
        bool passable = !blocked || (hit.isTrigger && hit.layer != person && hit.layer != exit);
        if (passable && !guiButtonPressed) transform().Translate(transform().right() * (dt * side), engine::Space::World);
    }
}

// Button names count from 1 and slots from 0, so "BehaviorButton1" reports slot 0. A missing
// button leaves a null entry, which the layout code skips. Found buttons stay hidden until
// LayOutBar fills their slot.
DunmereUserControlsNew::Buttons DunmereUserControlsNew::FindButtons(engine::Component& owner,
                                                                   const std::function<void(int)>& click) {
    Buttons buttons;
    for (int k = 0; k < MaxBehaviors; ++k) {
        engine::GameObject* button = owner.world().Find("BehaviorButton" + std::to_string(k + 1));
        buttons[std::size_t(k)] = button;
        if (!button) continue;
        if (auto* b = button->GetComponent<engine::ui::Button>()) b->onClick.AddListener(owner, [click, k] { click(k); });
        button->SetActive(false);
    }
    return buttons;
}

void DunmereUserControlsNew::SetBarWidth(engine::GameObject* bar, float width) {
    if (auto* rect = bar ? bar->GetComponent<engine::ui::RectTransform>() : nullptr) rect->SetSize({width, kBarHeight});
}

void DunmereUserControlsNew::HideBar(engine::GameObject* bar, const Buttons& buttons) {
    SetBarWidth(bar, 0.0f);
    // A bar of no width keeps its buttons out of sight; ours hang from its edge and would
    // still be drawn, and pressed, with the labels of an earlier frame.
    for (auto& b : buttons)
        if (engine::GameObject* button = b.get()) button->SetActive(false);
}

void DunmereUserControlsNew::LayOutBar(engine::GameObject* bar, const Buttons& buttons, const Slots& slots,
                                       const std::function<Face(const Schemas::PersonBehaviorType&)>& faceOf) {
    int filled = 0;
    for (auto& s : slots) filled += s != nullptr;
    if (filled == 0) {
        HideBar(bar, buttons);
        return;
    }
    // Buttons are placed every 175 units and the last needs no gap of 25 after it: three give 525
    // - 25 = 500.
    SetBarWidth(bar, 175.0f * float(filled) - 25.0f);
    int shown = 0;
    for (int k = 0; k < MaxBehaviors; ++k) {
        engine::GameObject* button = buttons[std::size_t(k)].get();
        if (!button) continue;
        const BehaviorRequest& slot = slots[std::size_t(k)];
        button->SetActive(slot != nullptr);
        if (!slot) continue;
        // The shown buttons stand side by side from the bar's left edge, in slot order.
        if (auto* rect = button->GetComponent<engine::ui::RectTransform>()) rect->anchoredPosition.x = 175.0f * float(shown);
        ++shown;
        Face face = faceOf(*slot);
        if (engine::Transform* t = button->transform().FindDirectChild("Text"))
            if (auto* text = t->gameObject().GetComponent<engine::ui::Text>()) text->text = face.label;
        // This runs every frame, so the sprite is loaded only when its name differs from the one
        // shown.
        if (engine::Transform* i = button->transform().FindDirectChild("Image"))
            if (auto* image = i->gameObject().GetComponent<engine::ui::Image>();
                image && !face.icon.empty() && image->spriteName() != face.icon)
                image->sprite = engine::Texture::Load("GUI/BehaviorSprites/" + face.icon);
    }
}

void DunmereUserControlsNew::DrawButtonBar() {
    UserPassenger* up = userPassenger.get();
    if (!(up && up->scenarioCompleted) && interactionEnabled && showGUI) {
        // Cleared after this frame's walking code has run, so a press made before Update still
        // holds the walk back once.
        guiButtonPressed = false;
        LayOutBar(panelWithBehaviorButtons.get(), behaviorButtons, myAvailableBehaviors,
                  [this](const Schemas::PersonBehaviorType& b) { return FaceOf(b, labels, *this); });
        return;
    }
    HideBar(panelWithBehaviorButtons.get(), behaviorButtons);
}

void DunmereUserControlsNew::BehaviorButtonClicked(int indexOfButton) {
    if (indexOfButton < 0 || indexOfButton >= MaxBehaviors) return;
    // Kept as its own copy, since the slots are rebuilt each frame; an empty slot means the action
    // was withdrawn before the press arrived.
    BehaviorRequest slot = myAvailableBehaviors[std::size_t(indexOfButton)];
    if (!slot) return;
    UserPassenger* up = userPassenger.get();
    const std::string n = NameOf(*slot);
    // These actions are done upright, so the bent posture is ended in both the animator and the
    // passenger, which must agree.
    if (n == "JumpAndSlide" || n == "JumpDown" || n == "OpenFloorLevelDoor" || n == "ReachAndForceOpenDoorOnWings" ||
        n == "StepOnSeatBlock" || n == "ReachAndExitDoorOnWings") {
        if (engine::Animator* a = myAnimator.get()) a->SetBool("BentDown", false);
        if (up) up->isBentDown = false;
    }
    // From the aisle, with no seat to start from, the passenger is first put on the exit's
    // "AislePlace", if both the exit and that child exist.
    if ((n == "ReachAndForceOpenDoorOnWings" || n == "ReachAndExitDoorOnWings") && up && !up->currentSeat)
        if (engine::GameObject* exit = world().Find(TargetOf(*slot)))
            if (engine::Transform* place = exit->transform().FindDirectChild("AislePlace"))
                transform().SetPosition(place->position());
    engine::ui::UiSystem::Current().SetSelected(nullptr);
    ExecuteBehavior(slot);
}

// The common end of button and stick actions. Renames write through the request pointer, so they
// must come before the log event and the hand-over for both to carry the final name.
void DunmereUserControlsNew::ExecuteBehavior(BehaviorRequest behavior) {
    if (!behavior) return;
    guiButtonPressed = true;
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    const std::string n = NameOf(*behavior);
    if (n == "SeatOnRaft") {
        engine::GameObject* exit = world().Find(TargetOf(*behavior));
        Slide* slide = exit ? exit->GetComponent<Slide>() : nullptr;
        // Compares the nearest free seat with the first free one. If they lie more than 2 apart on
        // the floor, say 3, the action becomes a mere attempt; within 2 it stays SeatOnRaft.
        RaftSeat* closest = slide ? slide->GetCloserFreeSeat(transform().position()) : nullptr;
        RaftSeat* first = slide ? slide->GetFirstFreeSeat(true) : nullptr;
        // A full raft has no seat to compare: the action keeps its name.
        if (closest && first && Utils::FloorDistance(closest->transform().position(), first->transform().position()) > 2.0f)
            behavior->Name = "TrySeatingOnRaft";
    } else if (n == "TakeAndWearLifeVest" && !(sm && sm->evacuationIsOnWater)) {
        // Without a simulation manager, or with an evacuation not on water, taking the vest is
        // likewise only attempted.
        behavior->Name = "TryTakingLifeVest";
    }
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) {
        Vector3 at = transform().position();
        logger->AddLogEvent(DunmereActionLogEvent(engine::DateTime::Now(), at.x, at.y, at.z, NameOf(*behavior),
                                                  TargetOf(*behavior)));
    }
    if (UserPassenger* up = userPassenger.get()) up->SetUserSelectedBehavior(behavior);
}

void DunmereUserControlsNew::EnableInteraction() {
    interactionEnabled = true;
    if (engine::GameObject* b = myPauseButton.get()) b->SetActive(true);
    forceHeadRotation = false;
    // Restarts the blend and stores the camera's present local rotation as its start, so control
    // returns without a jump in the view. The look angles restart at zero, straight ahead.
    enabledTime = 0.0f;
    if (engine::GameObject* cp = cameraParentTransform.get()) lastDisabledCameraRotation = cp->transform().localRotation();
    rotationX = rotationY = 0.0f;
}

void DunmereUserControlsNew::ReturnToMenu() { StartCoroutine(FadeOutAndLoadMenu(false)); }

engine::Routine DunmereUserControlsNew::FadeOutAndLoadMenu(bool completed) {
    // The pause menu's exit and the back key stay pressable during the fade: leave once.
    if (leavingForMenu_) co_return;
    leavingForMenu_ = true;
    DisableInteraction(false);
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeOut(1.5f);
    // The two waits add up to the 1.5 second fade; the log is saved in between, while the scene
    // and its logger still exist.
    co_await engine::WaitForSeconds(0.5f);
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) logger->SaveLog(completed);
    co_await engine::WaitForSeconds(1.0f);
    // A static flag outlives the scene, so it has to be reset by hand before the menu loads.
    PassengerPersonalizationManager::globalEnableHurt = false;
    for (const char* type : kGeneratorTypes) {
        bool found = false;
        // Only root objects are searched. The inner break leaves an object after its first
        // matching component, so none is destroyed twice, and the search ends with the first type
        // that was found at all.
        for (engine::GameObject* go : world().RootObjects())
            for (auto& c : go->components())
                if (c->typeName() == type) {
                    world().Destroy(go);
                    found = true;
                    break;
                }
        if (found) break;
    }
    world().scenes().LoadScene(kMenuScene);
}
