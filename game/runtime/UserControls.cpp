/*
 * Turns mouse and stick input into the player's look and walk, and hands the camera to the body's
 * animation when the player is locked or changes place. Awake and Start find the camera rig, body
 * parts and pause button, keeping handles that may stay empty and are tested before use. Update
 * then picks one mode per frame from the lock, the animator's transition and the seat flag. The
 * modes share rotationX and rotationY, the look angles in degrees, and currentSpeed, which the
 * lock resets to zero.
 */
#include "game/runtime/UserControls.h"

#include <initializer_list>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Registry.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/interface/PausePanel.h"
#include "game/runtime/Person.h"
#include "game/runtime/UserPassenger.h"

using engine::Input;
using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

CABINDRILL_COMPONENT(UserControls);

namespace {

// The component of that registered type on the named object, or none.
engine::Handle<engine::Component> ComponentNamed(std::string_view object, std::string_view type) {
    if (engine::GameObject* go = engine::World::Current().Find(object))
        for (auto& c : go->components())
            if (c->typeName() == type) return engine::Handle<engine::Component>(c.get());
    return {};
}

// Length of the blend from the player's last view to the animated head after a lock.
constexpr float kHandOverSeconds = 0.8f;

}  // namespace

void UserControls::Awake() {
    myOutputDevice = QuorvinEnums::OutputDevice::MobileDisplay;
    moveStickEnabler = ComponentNamed("MoveStick", "MobileUIEnabler");
    moveStickAreaEnabler = ComponentNamed("MoveStickArea", "MobileUIEnabler");
    if (engine::GameObject* panel = world().Find("PausePanel")) myPausePanel = panel->GetComponent<PausePanel>();
    myPauseButton = world().Find("PauseButton");
    // Made here as well as at the start step, so that a lock before the start is safe.
    locomotion = std::make_unique<QuorvinLocomotion>(gameObject().GetComponent<engine::Animator>());
}

void UserControls::Start() {
    UpdateSensitivity();
    frontBackMovementLayerMask = engine::Layers::GetMask("Person", "Exit");
    sideMovementLayerMask = frontBackMovementLayerMask | engine::Layers::GetMask("PlayerBlocker", "AudioZones", "Default");

    myAnimator = gameObject().GetComponent<engine::Animator>();
    userPassenger = gameObject().GetComponent<UserPassenger>();
    myTransform = &gameObject();
    myCollider = gameObject().GetComponent<engine::Collider>();
    myRigidbody = gameObject().GetComponent<engine::Rigidbody>();
    // Physics must not turn the body, because LookAndWalk sets its heading through the transform.
    if (engine::Rigidbody* rb = myRigidbody.get()) rb->freezeRotation = true;

    engine::Transform* parent = transform().FindDirectChild("UserCameraParent");
    cameraParentTransform = parent ? &parent->gameObject() : nullptr;
    engine::Transform* camera = parent ? parent->FindDirectChild("UserCamera") : nullptr;
    cameraTransform = camera ? &camera->gameObject() : nullptr;
    // The placeholder sits on the animated body; Update copies its position, and during a lock its
    // rotation, to the camera parent.
    engine::Transform* head = transform().Find(Person::kCameraPlaceHolderPath);
    cameraPlaceHolder = head ? &head->gameObject() : nullptr;

    locomotion = std::make_unique<QuorvinLocomotion>(myAnimator.get());
    currentSpeed = 0.0f;
    interactionEnabled = true;
    forceHeadRotation = false;
}

void UserControls::UpdateSensitivity() {
    // Maps the setting to a factor: 0 gives 0.5, the default 50 gives 1.0 and 100 gives 1.5. With
    // the constant 80 the default is thus 80, or -80 on an inverted axis.
    float s = float(engine::Settings::GetInt("IntSensitivity", 50)) / 100.0f + 0.5f;
    rYSensitivity = s * rYSensitivityConst * (engine::Settings::GetString("InvertVerticalAxis") == "Yes" ? -1.0f : 1.0f);
    rXSensitivity = s * rXSensitivityConst * (engine::Settings::GetString("InvertHorizontalAxis") == "Yes" ? -1.0f : 1.0f);
}

void UserControls::DisableInteraction(bool forceHeadRotationValue) {
    interactionEnabled = false;
    if (engine::GameObject* b = myPauseButton.get()) b->SetActive(false);
    forceHeadRotation = forceHeadRotationValue;
    disabledTime = 0.0f;
    // Kept as a world rotation, the start of the blend in Update. A second lock during the first
    // takes the rotation reached so far and starts the blend again from there.
    if (engine::GameObject* cp = cameraParentTransform.get()) lastEnabledCameraRotation = cp->transform().rotation();
    currentSpeed = 0.0f;
    if (locomotion) locomotion->Stop();
}

void UserControls::EnableInteraction() {
    interactionEnabled = true;
    if (engine::GameObject* b = myPauseButton.get()) b->SetActive(true);
    forceHeadRotation = false;
    // The rig and both angles are reset together. If the angles stayed, the next look would start
    // from the old view instead of straight ahead.
    if (engine::GameObject* cp = cameraParentTransform.get()) cp->transform().SetLocalRotation(Quaternion::identity());
    rotationY = rotationX = 0.0f;
}

// Tests the base layer for a transition by its full "from -> to" name, so renaming a state in the
// animator means changing the names here too. Without an animator the answer is false.
bool UserControls::InTransition(std::initializer_list<const char*> names) const {
    engine::Animator* a = myAnimator.get();
    if (!a || !a->IsInTransition(0)) return false;
    engine::AnimatorTransitionInfo info = a->GetAnimatorTransitionInfo(0);
    for (const char* n : names)
        if (info.IsName(n)) return true;
    return false;
}

bool UserControls::IsSeatBlockToAisleTransition() const {
    return InTransition({"StepOnLeftAisleFrontFacing -> Idle", "StepOnRightAisleFrontFacing -> Idle"});
}

bool UserControls::IsSeatBlockToOverwingExitTransition() const {
    return InTransition({"OverwingExitLeft -> Idle", "OverwingExitRight -> Idle"});
}

bool UserControls::IsAisleToSeatBlockTransition() const {
    return InTransition({"Idle -> StepOnLeftSeatBlockFrontFacing", "Idle -> StepOnRightSeatBlockFrontFacing",
                         "Idle -> StepOnLeftSeatBlockBackFacing", "Idle -> StepOnRightSeatBlockBackFacing"});
}

// The order of the cases matters: the lock wins over everything, then the transitions, and input
// is read only when none is under way. The camera's position is settled last, whichever case ran.
void UserControls::Update() {
    engine::GameObject* cameraParent = cameraParentTransform.get();
    engine::GameObject* placeholder = cameraPlaceHolder.get();
    engine::Animator* animator = myAnimator.get();
    UserPassenger* up = userPassenger.get();
    const bool passive = up && up->passiveMode;

    if (!interactionEnabled) {
        // The head is handed over to the animation.
        disabledTime += engine::Time::deltaTime();
        // The share grows with the time since the lock: after 0.4 s of the 0.8 s the view is
        // halfway to the head's rotation.
        if (cameraParent && placeholder)
            cameraParent->transform().SetRotation(Quaternion::Slerp(
                lastEnabledCameraRotation, placeholder->transform().rotation(), disabledTime / kHandOverSeconds));
    } else if (IsSeatBlockToAisleTransition() || IsSeatBlockToOverwingExitTransition()) {
        // The animator cannot be null here, since both tests above answer false without one.
        float t = animator->GetAnimatorTransitionInfo(0).normalizedTime;
        if (cameraParent)
            cameraParent->transform().SetLocalEulerAngles(
                Vector3(-Mathf::Lerp(rotationY, 0.0f, t), Mathf::Lerp(rotationX, 0.0f, t), 0.0f));
        // Until now the angles keep their starting values and only the applied view fades: a
        // rotationY of 40 shows as 30 at t = 0.25. Storing the faded value each frame would fade
        // it twice. Near the end they are cleared for the look that follows.
        if (t > 0.9f) rotationX = rotationY = 0.0f;
    } else if (IsAisleToSeatBlockTransition()) {
        if (!passive) {
            // Gravity and contacts must not move the body while the animation carries it into the
            // seat row. LookAndWalk turns them back on when the player next walks.
            if (engine::Rigidbody* rb = myRigidbody.get()) {
                rb->isKinematic = true;
                rb->useGravity = false;
            }
            if (engine::Collider* c = myCollider.get()) c->isTrigger = true;
        }
    } else {
        bool onSeatBlock = animator && animator->GetBool("OnSeatBlock");
        if (onSeatBlock || passive) LookFromSeat(onSeatBlock);
        else LookAndWalk(passive);
    }

    // In the WalkRun state the camera parent keeps its place relative to the body; otherwise it
    // follows the animated head.
    if (cameraParent && placeholder && !(animator && animator->GetCurrentAnimatorStateInfo(0).IsName("WalkRun")))
        cameraParent->transform().SetPosition(placeholder->transform().position());
}

void UserControls::LookFromSeat(bool onSeatBlock) {
    engine::GameObject* cameraParent = cameraParentTransform.get();
    if (!cameraParent || !Input::GetMouseButton(0)) return;
    // The body stays still here, so the yaw goes to the rig and is read back from it.
    rotationX = cameraParent->transform().localEulerAngles().y + Input::GetAxis("Mouse X") * rXSensitivity;
    // Brings a yaw of 350 to -10 before the clamp, which would otherwise turn it into 90 and throw
    // the view to the other side.
    if (rotationX > 180.0f) rotationX -= 360.0f;
    rotationX = Mathf::Clamp(rotationX, minimumX, maximumX);
    rotationY = Mathf::Clamp(rotationY + Input::GetAxis("Mouse Y") * rYSensitivity,
                             onSeatBlock ? minimumYSeat : minimumYAisle, maximumY);
    cameraParent->transform().SetLocalEulerAngles(Vector3(-rotationY, rotationX, 0.0f));
}

void UserControls::LookAndWalk(bool passive) {
    engine::GameObject* cameraParent = cameraParentTransform.get();
    if (Input::GetMouseButton(0) || Input::GetMouseButton(1)) {
        // Yaw turns the whole body, so that walking follows the view; the rig takes only the pitch
        // and keeps its own yaw.
        transform().Rotate(Vector3::up(), Input::GetAxis("Mouse X") * rXSensitivity, engine::Space::World);
        rotationY = Mathf::Clamp(rotationY + Input::GetAxis("Mouse Y") * rYSensitivity, minimumYAisle, maximumY);
        if (cameraParent)
            cameraParent->transform().SetLocalEulerAngles(
                Vector3(-rotationY, cameraParent->transform().localEulerAngles().y, 0.0f));
    }

    // A short ray at 1.25 above the body's origin stops the walk 0.25 in front of people and
    // exits.
    bool blocked = engine::Physics().Raycast(transform().position() + Vector3(0.0f, 1.25f, 0.0f), transform().forward(),
                                             0.25f, frontBackMovementLayerMask);
    // Releasing the button or meeting an obstacle stops at once, with no slowing down, and the
    // next walk starts again from the lowest speed.
    if (!Input::GetMouseButton(1) || blocked) {
        currentSpeed = 0.0f;
        locomotion->Do(0.0f, 0.0f);
        return;
    }
    // While a button on the screen is pressed, the speed is neither raised nor reset.
    if (guiButtonPressed) return;
    if (!passive) {
        if (engine::Rigidbody* rb = myRigidbody.get()) {
            rb->isKinematic = false;
            rb->useGravity = true;
        }
        if (engine::Collider* c = myCollider.get()) c->isTrigger = false;
    }
    float dt = engine::Time::deltaTime();
    UserPassenger* up = userPassenger.get();
    // The speed jumps to a minimum and then climbs: with luggage from 0.5 by a third per second up
    // to 1.2, about 2.1 s; without it from 0.75 by 1 per second up to 3.4, about 2.65 s. Taking
    // luggage at full speed cuts it to 1.2 at once.
    if (up && up->hasLuggage) currentSpeed = std::min(std::max(currentSpeed, 0.5f) + dt / 3.0f, 1.2f);
    else currentSpeed = std::min(std::max(currentSpeed, 0.75f) + dt, 3.4f);
    locomotion->Do(currentSpeed, 0.0f);
}

void UserControls::LookWithStickSeated(float dt, Quaternion from, float blend) {
    float h = Input::GetAxis("HorizontalR"), v = Input::GetAxis("VerticalR");
    if (h != 0.0f || v != 0.0f) {
        // A held stick reports a steady deflection, so the turn is scaled by time: a value of 1 at
        // sensitivity 80 turns 80 degrees per second.
        rotationX += h * rXSensitivity * dt;
        if (rotationX > 180.0f) rotationX -= 360.0f;
        rotationX = Mathf::Clamp(rotationX, minimumX, maximumX);
        rotationY = Mathf::Clamp(rotationY + v * rYSensitivity * dt, minimumYSeat, maximumY);
    }
    // Runs with the stick at rest too, so that the blend from the earlier view goes on without
    // input.
    if (engine::GameObject* cp = cameraParentTransform.get())
        cp->transform().SetLocalRotation(
            Quaternion::Slerp(from, Quaternion::Euler(-rotationY, rotationX, 0.0f), Mathf::Clamp01(blend)));
}
