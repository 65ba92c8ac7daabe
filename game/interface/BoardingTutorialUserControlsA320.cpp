/*
 * Runs the boarding tutorial as a per-frame phase machine joined to a set of coroutines. Update
 * clears the offers, lets the current phase add its own, sorts them into button slots and draws
 * the bar from those slots, and that order matters because each stage reads what the one before it
 * wrote. A button, an action key or a stick push ends in ExecuteBehavior, which logs the action
 * and starts a coroutine that animates and moves the body. The walking phases advance by position
 * and heading inside the machine, while the seat phases are set by the coroutines when they
 * finish. While showGUI or interactionEnabled is false no offer is left to act on, which keeps a
 * running action from being joined by a second one.
 */
#include "game/interface/BoardingTutorialUserControlsA320.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/cabin/Door.h"
#include "game/common/Utils.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/interface/FadeInOut.h"
#include "game/interface/MobileUIEnabler.h"
#include "game/interface/PausePanel.h"
#include "game/interface/SettingsKeys.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/services/DunmereLogger.h"

CABINDRILL_COMPONENT(BoardingTutorialUserControlsA320);

using engine::Input;
using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;
using Phase = BoardingTutorialUserControlsA320::BoardingTutorialPhase;

namespace {

// Bone names from the player's own transform down to the head, parent first. Start skips the step
// that uses a path when nothing is found there.
constexpr const char* kHeadPath = "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 Neck/Bip001 Head";
constexpr const char* kHandLuggagePath =
    "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 R Clavicle/Bip001 R UpperArm/"
    "Bip001 R Forearm/Bip001 R Hand/LuggageHorizontal";
// Ambience sources looked up by name; Start passes over a name that is absent or has no audio
// source.
constexpr const char* kAmbience[] = {"InsidePlaneSoundFront", "InsidePlaneSoundMid", "TunnelSound", "TunnelSoundSlow"};
// Seconds between two looks at the animator in the coroutines. A state they wait for has to last
// longer than this, or it can come and go between two looks.
constexpr float kPoll = 0.1f;

// Name and Target are optional in the schema; an unset one reads as an empty string, which matches
// none of the behaviour names compared below.
std::string NameOf(const Schemas::PersonBehaviorType& b) { return b.Name ? *b.Name : std::string(); }
std::string TargetOf(const Schemas::PersonBehaviorType& b) { return b.Target ? *b.Target : std::string(); }

// Makes a new request on each call, so offers from different frames are different objects and have
// to be told apart by name and target.
BoardingTutorialUserControlsA320::BehaviorRequest Offer(const char* name, const char* target = nullptr) {
    auto b = std::make_shared<Schemas::PersonBehaviorType>();
    b->Name = std::string(name);
    if (target) b->Target = std::string(target);
    return b;
}

// A heading in degrees, 0 to 360.
float Heading(const engine::Transform& t) {
    float yaw = t.eulerAngles().y;
    // fmod keeps the sign of its input, so the second pass is needed: -90 stays -90, becomes 270
    // after the addition and stays 270, while 450 gives 90, then 450, then 90 again.
    return std::fmod(std::fmod(yaw, 360.0f) + 360.0f, 360.0f);
}

// Both ends count as inside. The arc cannot run across 0 degrees, so `from` must not be greater
// than `to`.
bool InArc(float yaw, float from, float to) { return yaw >= from && yaw <= to; }

// Starts and ends slowly: 0.25 gives about 0.16, 0.5 gives 0.5. The clamp turns an overshoot in
// the last frame into exactly 1, so a move ends on its target pose.
float Smooth(float t) {
    t = Mathf::Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

void Show(const engine::Handle<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get()) g->SetActive(on);
}

// A missing animator counts as being in no state and in no blend, so the loops that wait for a
// state to end finish at once instead of hanging.
bool InState(engine::Animator* a, const char* name) { return a && a->GetCurrentAnimatorStateInfo(0).IsName(name); }
bool Blending(engine::Animator* a) { return a && a->IsInTransition(0); }

}  // namespace

const std::array<std::string, 11>& BoardingTutorialUserControlsA320::TitleTexts() {
    // The order must follow BoardingTutorialPhase, since the phase number is the index: entry 1
    // belongs to InTunnel and entry 9 to End.
    static const std::array<std::string, 11> titles{
        "",
        "联系飞机内的机组人员",
        "按照机组人员指示的方向转弯",
        "到达机组人员显示的座位",
        "放下你的行李",
        "回到您的座位上",
        "到达靠近窗户的座位",
        "坐在你的座位上",
        "系好安全带",
        "看看窗外以完成",
        ""};
    return titles;
}

void BoardingTutorialUserControlsA320::Start() {
    UserControls::Start();
    // No scenario manager switches the player's eyes on here.
    if (engine::GameObject* eyes = cameraTransform.get())
        if (auto* camera = eyes->GetComponent<engine::Camera>()) camera->SetEnabled(true);
    if (engine::GameObject* panel = world().Find("TutorialTitlePanel"))
        tutorialTextAnimator = panel->GetComponent<engine::Animator>();
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) {
        logger->levelName = "Tutorial";
        logger->levelNum = 0;
    }
    // Only the exact value "Italiano" picks the Italian button labels; any other value, or none,
    // gives the Chinese ones. The titles do not depend on this setting.
    if (engine::Settings::GetString(SettingsKeys::Language, "") == "Italiano") {
        putLuggageMessage = "DEPOSITA";
        fastenMessage = "ALLACCIA";
        sitDownMessage = "SIEDITI";
        standUpMessage = "ALZATI";
    } else {
        putLuggageMessage = "放下";
        fastenMessage = "系";
        sitDownMessage = "坐下";
        standUpMessage = "站起";
    }
    // Update chooses between walking and looking from a seat by the animator's OnSeatBlock flag,
    // so it has to be false before the first frame.
    if (engine::Animator* a = myAnimator.get()) {
        a->SetBool("Seated", false);
        a->SetBool("OnSeatBlock", false);
        a->CrossFade("Idle", 0.0f);
    }
    avaiableBehaviors.clear();
    // A zero scale collapses whatever hangs on the head bone, which keeps the player's own head
    // out of the view from the eyes.
    if (engine::Transform* head = transform().Find(kHeadPath)) head->SetLocalScale(Vector3::zero());

    if (engine::GameObject* d = world().Find("1L")) {
        door1L = d->GetComponent<Door>();
        // The boarding door is no exit here: its exit trigger would stop the walk in.
        if (auto* c = d->GetComponent<engine::Collider>()) c->SetEnabled(false);
    }
    seatPlaceholderOnAisle = world().Find("SeatPlaceholderOnAisle");
    luggagePlaceholderOnAisle = world().Find("LuggagePlaceholderOnAisle");
    // The luggage is two objects, one in the hand and one on the shelf. Start shows the first and
    // hides the second, and RotateAndPutLuggage swaps them.
    engine::Transform* hand = transform().Find(kHandLuggagePath);
    luggageOnHand = hand ? &hand->gameObject() : nullptr;
    luggageOnShelf = world().Find("LuggageOnShelf");
    Show(luggageOnHand, true);
    Show(luggageOnShelf, false);

    hasLuggage = true;
    showGUI = true;
    // Side steps left to the window seat: 2 at D19, 1 at E19, 0 at F19. SideStep picks its
    // destination from this number, so it must agree with where the body stands.
    stepsToSeat = 2;
    currentPhase = Phase::Beginning;
    myAvailableBehaviors = {};
    // Already past the 0.8 seconds that Walk takes to blend the camera in, so the first frames
    // follow the stick without a blend. EnableInteraction sets it to 0 to start one.
    enabledTime = 1.0f;

    tutorialTitle = world().Find("TutorialTitleText");
    tutorialTitleTexts = TitleTexts();
    swipeImage = world().Find("Swipe");
    touchImage = world().Find("Touch");
    moveImage = world().Find("Move");
    stepImage = world().Find("Step");
    ForceStick(false);

    panelWithBehaviorButtons = world().Find("PanelWithBehaviorButtons");
    DunmereUserControlsNew::SetBarWidth(panelWithBehaviorButtons.get(), 0.0f);
    behaviorButtons = DunmereUserControlsNew::FindButtons(*this, [this](int k) { BehaviorButtonClicked(k); });
    // The link gets the controls on each call instead of holding `this`, and the cast makes it do
    // nothing for controls of another type.
    RuntimeLinks::pressActionButton = [](UserControls& controls, int slot) {
        if (auto* c = dynamic_cast<BoardingTutorialUserControlsA320*>(&controls)) c->BehaviorButtonClicked(slot);
    };
    engine::QualitySettings::Current().lodBias = 1.0f;

    for (const char* name : kAmbience) {
        engine::GameObject* go = world().Find(name);
        engine::AudioSource* source = go ? go->GetComponent<engine::AudioSource>() : nullptr;
        if (!source) continue;
        // A source without a clip starts at time 0. The random start and the pitch shift of up to
        // a tenth keep the loops from sounding the same on each run.
        const float length = source->clip() ? source->clip()->length() : 0.0f;
        source->SetTime(engine::Random::Range(0.0f, length));
        source->SetPitch(engine::Random::Range(0.9f, 1.1f));
        source->SetLoop(true);
        source->Play();
    }
    completed = false;
    StartCoroutine(FadeIn());
}

// True forces both the stick and its touch area off. SitDown does this and StandUp undoes it;
// fastening the belt leaves it alone, so both stay off while the player looks out at the end.
void BoardingTutorialUserControlsA320::ForceStick(bool off) {
    if (auto* s = moveStickEnabler.As<MobileUIEnabler>().get()) s->forceDisable = off;
    if (auto* s = moveStickAreaEnabler.As<MobileUIEnabler>().get()) s->forceDisable = off;
}

// Signed distance to the row along world z: positive before the row, negative past it. A missing
// row gives exactly 0, which is why the luggage offer also tests for a value other than 0.
float BoardingTutorialUserControlsA320::DzToRow() const {
    engine::GameObject* row = seatPlaceholderOnAisle.get();
    return row ? transform().position().z - row->transform().position().z : 0.0f;
}

void BoardingTutorialUserControlsA320::Update() {
    const float dt = engine::Time::deltaTime();
    // Asks again on each frame until the door reports that it is open.
    if (Door* d = door1L.get(); d && !d->open) d->StartForcingOpenFloorLevel();
    if (Input::GetKeyDown(engine::KeyCode::Escape))
        if (PausePanel* pause = myPausePanel.get()) pause->paused ? pause->ResumeGame() : pause->PauseGame();

    avaiableBehaviors.clear();
    // Once completed is set the machine stands still, so the look that ended the level is not
    // judged a second time.
    if (!completed) RunPhaseMachine();
    // SideStep and SeatAction clear showGUI but leave interaction on, so the player can still look
    // around. Dropping the offers here, before FillSlots, keeps a stick that is still held from
    // starting another step.
    if (!showGUI) {
        avaiableBehaviors.clear();
        myAvailableBehaviors = {};
    }

    engine::Animator* animator = myAnimator.get();
    if (interactionEnabled) {
        enabledTime += dt;
        // RotateAndPutLuggage sets this flag once the luggage is stowed, and from then on the
        // stick looks around instead of walking.
        if (animator && animator->GetBool("OnSeatBlock")) LookFromSeatBlock(dt);
        else Walk(dt);
        FillSlots();
        // Action1 presses slot 0, Action2 slot 1 and so on. The first press empties the slots, so
        // a second key in the same frame finds nothing to run.
        for (int k = 0; showGUI && k < MaxBehaviors; ++k)
            if (Input::GetButtonDown("Action" + std::to_string(k + 1))) BehaviorButtonClicked(k);
    } else {
        // The camera turns from its last enabled rotation towards the head, with the seconds since
        // then as the share, so the turn is complete after one second.
        disabledTime += dt;
        engine::GameObject* cp = cameraParentTransform.get();
        engine::GameObject* head = cameraPlaceHolder.get();
        if (cp && head)
            cp->transform().SetRotation(Quaternion::Slerp(lastEnabledCameraRotation, head->transform().rotation(),
                                                          disabledTime));
        avaiableBehaviors.clear();
        myAvailableBehaviors = {};
    }

    engine::GameObject* cp = cameraParentTransform.get();
    engine::GameObject* head = cameraPlaceHolder.get();
    // Outside the two walking states the camera closes part of its gap to the head each frame, a
    // tenth of it at 0.02 seconds per frame. It thus trails the body smoothly through steps and
    // seat moves.
    if (cp && head && !InState(animator, "WalkRun") && !InState(animator, "WalkBack"))
        cp->transform().SetPosition(Vector3::Lerp(cp->transform().position(), head->transform().position(), dt * 5.0f));
    DrawButtons();
}

// Makes at most one phase change per call. The seat phases only add offers here, because they
// change when the coroutine for the chosen action ends.
void BoardingTutorialUserControlsA320::RunPhaseMachine() {
    const float dz = DzToRow();
    switch (currentPhase) {
        case Phase::Beginning:
            currentPhase = Phase::InTunnel;
            break;
        case Phase::InTunnel: {
            // The lookup repeats on each frame until the object is found, so it may appear in the
            // scene after this level has started.
            if (!hostessTransform) hostessTransform = world().Find("Flight Assistant 1");
            engine::GameObject* hostess = hostessTransform.get();
            if (hostess && Utils::FloorDistance(hostess->transform().position(), transform().position()) < 1.0f)
                currentPhase = Phase::InFrontGalley;
            break;
        }
        case Phase::InFrontGalley: {
            const float yaw = Heading(transform());
            // The body must face within 20 degrees of 180. FadeIn starts it at 90, so the player
            // has to turn by more than 70 degrees to get past this phase.
            if (yaw > 160.0f && yaw < 200.0f) currentPhase = Phase::OnAisleBeforeSeat;
            break;
        }
        case Phase::OnAisleBeforeSeat:
            if (dz < 1.0f) currentPhase = Phase::OnAisleNearSeat;
            break;
        case Phase::OnAisleNearSeat:
            // Offered within 1 unit of the row on either side and only while the luggage is in
            // hand. The last test rules out the 0 that DzToRow gives for a missing row.
            if (hasLuggage && dz > -1.0f && dz < 1.0f && dz != 0.0f) avaiableBehaviors.push_back(Offer("PutLuggage"));
            if (dz > 1.0f) currentPhase = Phase::OnAisleBeforeSeat;
            else if (dz < -1.0f) currentPhase = Phase::OnAisleAfterSeat;
            break;
        case Phase::OnAisleAfterSeat:
            // Returning takes more than leaving did: the phase is left at -1 but regained only
            // above -0.4. At -0.7 on the way back it is still OnAisleAfterSeat, so small movements
            // near -1 do not flip the title back and forth.
            if (dz > -0.4f) currentPhase = Phase::OnAisleNearSeat;
            break;
        case Phase::OnSeatBlock:
            avaiableBehaviors.push_back(Offer("SideStep", "Right"));
            // A step left needs a seat to go to: from E19 it leads to D19, but at D19 it would
            // raise stepsToSeat to 3.
            if (stepsToSeat == 1) avaiableBehaviors.push_back(Offer("SideStep", "Left"));
            break;
        case Phase::OnRightSeat:
            avaiableBehaviors.push_back(Offer("SideStep", "Left"));
            avaiableBehaviors.push_back(Offer("SitDown"));
            break;
        case Phase::Seated:
            avaiableBehaviors.push_back(Offer("StandUp"));
            avaiableBehaviors.push_back(Offer("FastenSeatBelt"));
            break;
        case Phase::End:
            if (engine::GameObject* cp = cameraParentTransform.get()) {
                // Reads the camera's heading, not the body's, because a seated player looks around
                // without turning the body. The view must be within 15 degrees of 90.
                const float yaw = Heading(cp->transform());
                if (yaw > 75.0f && yaw < 105.0f) {
                    completed = true;
                    StartCoroutine(FadeOutAndLoadMenu(true));
                }
            }
            break;
    }
}

// Passes on the rotation that EnableInteraction saved and the time since then, the same pair from
// which Walk blends its camera.
void BoardingTutorialUserControlsA320::LookFromSeatBlock(float dt) { LookWithStickSeated(dt, lastDisabledCameraRotation, enabledTime); }

void BoardingTutorialUserControlsA320::Walk(float dt) {
    // Walking needs a solid body under gravity. The kinematic test limits the switch to the first
    // walking frame; RotateAndPutLuggage sets the opposite state, and by then OnSeatBlock keeps
    // Walk from running.
    if (engine::Rigidbody* rb = myRigidbody.get(); rb && rb->isKinematic) {
        rb->isKinematic = false;
        rb->useGravity = true;
        if (engine::Collider* c = myCollider.get()) c->isTrigger = false;
    }
    const float hr = Input::GetAxis("HorizontalR"), vr = Input::GetAxis("VerticalR");
    if (hr != 0.0f || vr != 0.0f) {
        // Sideways look turns the whole body, so it also changes the walking direction. Up and
        // down is summed in rotationY, kept within its limits and given to the camera alone.
        transform().Rotate(Vector3::up(), hr * rXSensitivity * dt, engine::Space::World);
        rotationY = Mathf::Clamp(rotationY + vr * rYSensitivity * dt, minimumYAisle, maximumY);
    }
    // Blends from the saved rotation to the stick's pitch over 0.8 seconds; at 0.4 seconds the
    // camera is halfway. This hides the jump when control comes back.
    if (engine::GameObject* cp = cameraParentTransform.get())
        cp->transform().SetLocalRotation(Quaternion::Slerp(
            lastDisabledCameraRotation, Quaternion::Euler(-rotationY, 0.0f, 0.0f), Mathf::Clamp01(enabledTime / 0.8f)));

    const Vector3 origin = transform().position() + Vector3(0.0f, 1.25f, 0.0f);
    const float forward = Input::GetAxis("Vertical");
    float speed = 0.0f;
    // False means that a behaviour was just chosen: speed and locomotion then keep their last
    // values for this frame. In the other cases the speed is applied, and it is 0 when the stick
    // is idle or the way is blocked.
    bool decided = true;
    if (forward > 0.0f) {
        if (!engine::Physics().Raycast(origin, transform().forward(), 0.25f, frontBackMovementLayerMask)) {
            if (guiButtonPressed) decided = false;
            else if (hasLuggage) {
                // From a standstill the speed jumps to 0.7 and grows by 0.5 a second up to 1.4, so
                // full pace comes after 1.4 seconds.
                currentSpeed = std::max(currentSpeed, 0.7f) + dt * 0.5f;
                speed = std::min(currentSpeed, 1.4f);
            } else {
                currentSpeed = std::max(currentSpeed, 0.9f) + dt / 1.5f;
                speed = std::min(currentSpeed, 1.8f);
            }
        }
    } else if (forward < 0.0f &&
               !engine::Physics().Raycast(origin, -transform().forward(), 0.25f, frontBackMovementLayerMask)) {
        if (guiButtonPressed) decided = false;
        else {
            // Walking back starts at -0.5 at once, even out of a forward walk, and reaches -1
            // after a second and a half.
            currentSpeed = std::min(currentSpeed, -0.5f) - dt / 3.0f;
            speed = std::max(currentSpeed, -1.0f);
        }
    }
    if (decided) {
        // The capped value is what the next frame builds on, so a blocked frame stores 0 and the
        // ramp begins again.
        currentSpeed = speed;
        if (locomotion) locomotion->Do(speed, 0.0f);
    }

    const float side = Input::GetAxis("Horizontal");
    if (side != 0.0f) {
        engine::RaycastHit hit;
        const Vector3 dir = side > 0 ? transform().right() : -transform().right();
        const bool blocked = engine::Physics().Raycast(origin, dir, hit, 0.5f, sideMovementLayerMask);
        const int person = engine::Layers::NameToLayer("Person"), exit = engine::Layers::NameToLayer("Exit");
        // `hit` is read only when the ray struck something. Trigger volumes let the player through
        // unless they are on the Person or Exit layer, which stop a sidestep as a wall does.
        const bool passable = !blocked || (hit.isTrigger && hit.layer != person && hit.layer != exit);
        if (passable && !guiButtonPressed) transform().Translate(transform().right() * (dt * side), engine::Space::World);
    }
}

// Slots are fixed by name: 0 for sitting and standing, which no phase offers together, 1 for the
// belt and 4 for the luggage. A side step gets no slot and is run straight from the stick.
void BoardingTutorialUserControlsA320::FillSlots() {
    myAvailableBehaviors = {};
    const float h = Input::GetAxis("Horizontal"), v = Input::GetAxis("Vertical");
    engine::GameObject* camera = cameraTransform ? cameraTransform.get() : cameraParentTransform.get();
    const float yaw = camera ? Heading(camera->transform()) : Heading(transform());
    // Loops over a copy, so nothing that an executed behaviour does to the member list can disturb
    // the loop.
    const std::vector<BehaviorRequest> offered = avaiableBehaviors;
    for (const BehaviorRequest& b : offered) {
        const std::string n = NameOf(*b);
        if (n == "SitDown" || n == "StandUp") myAvailableBehaviors[0] = b;
        else if (n == "FastenSeatBelt") myAvailableBehaviors[1] = b;
        else if (n == "PutLuggage") myAvailableBehaviors[4] = b;
        else if (n == "SideStep") {
            const bool right = TargetOf(*b) == "Right";
            // A step can be pushed sideways, or forwards while looking that way. With the camera
            // at 90, a forward push of 0.8 steps right; at 270 the same push steps left.
            const bool go = right ? (h > 0.4f || (InArc(yaw, 45, 170) && v > 0.6f))
                                  : (h < -0.4f || (InArc(yaw, 190, 315) && v > 0.6f));
            if (go) {
                ExecuteBehavior(b);
                return;
            }
        }
    }
}

void BoardingTutorialUserControlsA320::DrawButtons() {
    const bool hints = showGUI && interactionEnabled;
    const Phase p = currentPhase;
    Show(moveImage, hints && (p == Phase::Beginning || p == Phase::InTunnel));
    Show(swipeImage, hints && (p == Phase::InFrontGalley || p == Phase::End));
    Show(touchImage, hints && (p == Phase::OnAisleNearSeat || p == Phase::OnRightSeat || p == Phase::Seated));
    Show(stepImage, hints && p == Phase::OnSeatBlock);

    // Starts one title change per phase change. The first frame moves from Beginning to InTunnel,
    // and that brings up the first title.
    if (phaseTextSetted != currentPhase) {
        phaseTextSetted = currentPhase;
        StartCoroutine(ChangeTutorialTextAnim());
    }

    using Bar = DunmereUserControlsNew;
    if (!(interactionEnabled && showGUI)) {
        Bar::HideBar(panelWithBehaviorButtons.get(), behaviorButtons);
        return;
    }
    // Reached only when the bar is visible, so after a press the flag stays set for as long as the
    // action keeps the bar hidden.
    guiButtonPressed = false;
    Bar::LayOutBar(panelWithBehaviorButtons.get(), behaviorButtons, myAvailableBehaviors,
                   [this](const Schemas::PersonBehaviorType& b) -> Bar::Face {
                       const std::string n = NameOf(b);
                       if (n == "SitDown") return {sitDownMessage, sitDownTexture};
                       if (n == "StandUp") return {standUpMessage, standUpTexture};
                       if (n == "FastenSeatBelt") return {fastenMessage, fastenSeatBeltsTexture};
                       if (n == "PutLuggage") return {putLuggageMessage, luggageTexture};
                       return {};
                   });
}

void BoardingTutorialUserControlsA320::BehaviorButtonClicked(int indexOfButton) {
    // Buttons, action keys and the runtime link all come through here, so the index is checked,
    // and a press on an empty slot does nothing.
    if (indexOfButton < 0 || indexOfButton >= MaxBehaviors) return;
    BehaviorRequest slot = myAvailableBehaviors[std::size_t(indexOfButton)];
    if (!slot) return;
    engine::ui::UiSystem::Current().SetSelected(nullptr);
    ExecuteBehavior(slot);
}

// The request is taken by value: it stays alive when the slots, which may hold the same object,
// are emptied below. A name with no sequence is still logged but starts nothing.
void BoardingTutorialUserControlsA320::ExecuteBehavior(BehaviorRequest behavior) {
    if (!behavior) return;
    guiButtonPressed = true;
    const std::string n = NameOf(*behavior);
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) {
        const Vector3 at = transform().position();
        logger->AddLogEvent(DunmereActionLogEvent(engine::DateTime::Now(), at.x, at.y, at.z, n, TargetOf(*behavior)));
    }
    // A press lands on this frame's slots; the next frame's offers come only after the
    // action shows or hides the bar, so one press starts one action.
    myAvailableBehaviors = {};
    if (n == "PutLuggage") StartCoroutine(RotateAndPutLuggage());
    else if (n == "SideStep") StartCoroutine(SideStep(TargetOf(*behavior)));
    else if (n == "SitDown" || n == "StandUp" || n == "FastenSeatBelt") StartCoroutine(SeatAction(n));
}

void BoardingTutorialUserControlsA320::EnableInteraction() {
    interactionEnabled = true;
    if (engine::GameObject* b = myPauseButton.get()) b->SetActive(true);
    forceHeadRotation = false;
    // Time 0 and the saved rotation restart the camera blend, and the zeroed angles make a level
    // view its goal.
    enabledTime = 0.0f;
    if (engine::GameObject* cp = cameraParentTransform.get()) lastDisabledCameraRotation = cp->transform().localRotation();
    rotationX = rotationY = 0.0f;
}

void BoardingTutorialUserControlsA320::ReturnToMenu() {
    UserControls::DisableInteraction(false);
    StartCoroutine(FadeOutAndLoadMenu(false));
}

engine::Routine BoardingTutorialUserControlsA320::FadeIn() {
    // Detail is raised while the view fades in, then settles at 1.0 for the "Low" quality setting
    // and at 1.8 for any other.
    engine::QualitySettings::Current().lodBias = 5.0f;
    co_await engine::WaitForSeconds(0.25f);
    transform().SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeIn(1.0f);
    co_await engine::WaitForSeconds(1.0f);
    engine::QualitySettings::Current().lodBias = engine::Settings::GetString("MobileQuality", "") == "Low" ? 1.0f : 1.8f;
}

engine::Routine BoardingTutorialUserControlsA320::FadeOutAndLoadMenu(bool completedLevel) {
    // The look that finishes and the pause menu's exit can both come: leave once.
    if (leavingForMenu_) co_return;
    leavingForMenu_ = true;
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeOut(1.5f);
    // The two waits add up to the 1.5 seconds of the fade, so the scene changes as the fade ends,
    // with the log saved on the way.
    co_await engine::WaitForSeconds(0.5f);
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) logger->SaveLog(completedLevel);
    co_await engine::WaitForSeconds(1.0f);
    world().scenes().LoadScene(kMenuScene);
}

engine::Routine BoardingTutorialUserControlsA320::ChangeTutorialTextAnim() {
    if (engine::Animator* a = tutorialTextAnimator.get()) a->SetBool("IsIn", false);
    // The phase is read after the wait, not before. If it changes again while the old title is
    // leaving, the text that comes in is the one for the newest phase.
    co_await engine::WaitForSeconds(0.8f);
    if (engine::GameObject* title = tutorialTitle.get())
        if (auto* text = title->GetComponent<engine::ui::Text>())
            text->text = tutorialTitleTexts[std::size_t(currentPhase)];
    if (engine::Animator* a = tutorialTextAnimator.get()) a->SetBool("IsIn", true);
}

engine::Routine BoardingTutorialUserControlsA320::MoveBodyTo(Vector3 position, Quaternion rotation, float seconds) {
    const Vector3 fromPosition = transform().position();
    const Quaternion fromRotation = transform().rotation();
    // The last pass has a share of 1 and lands on the exact pose. With zero or negative seconds
    // the loop does not run, so the body stays where it is and nothing is divided by zero.
    for (float elapsed = 0.0f; elapsed < seconds;) {
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
        const float k = Smooth(elapsed / seconds);
        transform().SetPosition(Vector3::Lerp(fromPosition, position, k));
        transform().SetRotation(Quaternion::Slerp(fromRotation, rotation, k));
    }
}

engine::Routine BoardingTutorialUserControlsA320::RotateAndPutLuggage() {
    UserControls::DisableInteraction(false);
    engine::Animator* a = myAnimator.get();
    if (engine::GameObject* place = luggagePlaceholderOnAisle.get()) {
        Vector3 at = transform().position();
        // Only z comes from the placeholder; the player keeps the sideways position and height
        // reached by walking.
        at.z = place->transform().position().z;
        co_await MoveBodyTo(at, place->transform().rotation(), 1.5f);
    }
    if (a) {
        a->SetFloat("Direction", 0.0f);
        a->SetTrigger("TakeLuggage");
    }
    co_await engine::WaitForSeconds(0.5f);
    while (Blending(a)) co_await engine::WaitForSeconds(kPoll);
    while (InState(a, "TakeLuggage")) {
        // The luggage changes places once the animation is past its middle, up to one poll
        // interval late.
        if (a->GetCurrentAnimatorStateInfo(0).normalizedTime > 0.5f) {
            Show(luggageOnHand, false);
            Show(luggageOnShelf, true);
        }
        co_await engine::WaitForSeconds(kPoll);
    }
    // Repeated after the loop, so the swap also happens when there is no animator or the state
    // ended before a look past its middle.
    Show(luggageOnHand, false);
    Show(luggageOnShelf, true);
    hasLuggage = false;
    // The body must stop colliding before it slides in among the seats. Interaction is still off,
    // so Walk cannot make it solid again before OnSeatBlock is set.
    if (engine::Rigidbody* rb = myRigidbody.get()) {
        rb->isKinematic = true;
        rb->useGravity = false;
    }
    if (engine::Collider* c = myCollider.get()) c->isTrigger = true;
    co_await engine::WaitForSeconds(kPoll);
    if (a) {
        a->SetBool("OnSeatBlock", true);
        a->SetTrigger("OnSeatBlockNoStep");
    }
    if (engine::GameObject* seat = world().Find("D19"))
        co_await MoveBodyTo(seat->transform().position(), seat->transform().rotation(), 1.8f);
    // Set after the move, because the phase machine keeps running the aisle phases while the body
    // slides and could still change the value.
    currentPhase = Phase::OnSeatBlock;
    EnableInteraction();
}

engine::Routine BoardingTutorialUserControlsA320::SideStep(std::string side) {
    showGUI = false;
    // One name serves as both the trigger and the state to wait for, for example "SideStepRight".
    const std::string state = "SideStep" + side;
    engine::Animator* a = myAnimator.get();
    if (a) a->SetTrigger(state);
    co_await engine::WaitForSeconds(0.5f);
    while (Blending(a) || InState(a, state.c_str())) co_await engine::WaitForSeconds(kPoll);
    const bool right = side == "Right";
    // Chosen from the count before the step. Going right, 2 leads to E19 and 1 to F19; going left,
    // 0 leads to E19 and 1 to D19.
    const char* destination = right ? (stepsToSeat == 2 ? "E19" : "F19") : (stepsToSeat != 0 ? "D19" : "E19");
    if (engine::GameObject* seat = world().Find(destination))
        co_await MoveBodyTo(seat->transform().position(), seat->transform().rotation(), 0.75f);
    // Changed only after the move, so the count and the body's place agree when the offers return.
    stepsToSeat += right ? -1 : 1;
    if (stepsToSeat == 0) currentPhase = Phase::OnRightSeat;
    else if (currentPhase != Phase::OnSeatBlock) currentPhase = Phase::OnSeatBlock;
    showGUI = true;
}

engine::Routine BoardingTutorialUserControlsA320::SeatAction(std::string action) {
    showGUI = false;
    engine::Animator* a = myAnimator.get();
    // Sitting and standing are driven by the Seated flag and the belt by a trigger, but all three
    // are followed by state name. The first loop waits for the state to begin and the second for
    // it to end; without the first, the wait could finish before the animation started.
    const char* actionState = "FastenSeatBelt";
    if (action == "SitDown") {
        if (a) a->SetBool("Seated", true);
        ForceStick(true);
        actionState = "SitDownOnSeatBlock";
    } else if (action == "StandUp") {
        if (a) a->SetBool("Seated", false);
        ForceStick(false);
        actionState = "StandUpOnSeatBlock";
    } else if (a) {
        a->SetTrigger("FastenSeatBelt");
    }
    while (a && !InState(a, actionState)) co_await engine::WaitForSeconds(kPoll);
    while (Blending(a) || InState(a, actionState)) co_await engine::WaitForSeconds(kPoll);
    if (action == "SitDown") currentPhase = Phase::Seated;
    else if (action == "StandUp") currentPhase = Phase::OnRightSeat;
    else {
        // Saved as soon as the belt is fastened, so the tutorial counts as played even if the
        // player leaves before looking out of the window.
        engine::Settings::SetInt(SettingsKeys::TutorialPlayed, 1);
        engine::Settings::Save();
        currentPhase = Phase::End;
    }
    showGUI = true;
}
