#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/runtime/QuorvinEnums.h"
#include "game/runtime/QuorvinLocomotion.h"

namespace engine {
class Animator;
class Collider;
class Rigidbody;
}  // namespace engine
class PausePanel;
class UserPassenger;

// The player's first-person controls, on "MaleUser" beside its UserPassenger: camera rig,
// look and walk tuning, the locomotion of the player's body and the interaction lock. The
// scenario and tutorial controls derive from it and replace its per-frame step.
class UserControls : public engine::Component {
public:
    // Locks the player. Locks do not nest: one EnableInteraction undoes any number.
    virtual void DisableInteraction(bool forceHeadRotation);
    virtual void EnableInteraction();
    virtual void ReturnToMenu() {}
    void UpdateSensitivity();
    void ForceHeadRotationToValue(float value) { rotationX = value; }

    // Transitions of the base layer of the player's body.
    bool IsSeatBlockToAisleTransition() const;
    bool IsSeatBlockToOverwingExitTransition() const;
    bool IsAisleToSeatBlockTransition() const;

    static constexpr float rXSensitivityConst = 80.0f;
    static constexpr float rYSensitivityConst = 80.0f;

    // Fields in the order the game knows them.
    QuorvinEnums::OutputDevice myOutputDevice = QuorvinEnums::OutputDevice::MobileDisplay;
    float rXSensitivity = rXSensitivityConst;
    float rYSensitivity = rYSensitivityConst;
    // Button icons (sprite names) set on the scene object, shown by the derived controls.
    std::string fastenSeatBeltsTexture, unfastenSeatBeltsTexture, braceTexture, sitDownTexture, standUpTexture,
        seatOnRaftTexture, moveLeftTexture, moveRightTexture, lifeVestTexture, oxygenMaskTexture, luggageTexture,
        noLuggageTexture, exitTexture, jumpTexture, pushTexture, leanLeftTexture, leanRightTexture, riseTexture,
        bendDownTexture;
    float currentSpeed = 0.0f;
    bool forceHeadRotation = false;
    float minimumX = -90.0f;
    float maximumX = 90.0f;
    float minimumYAisle = -65.0f;
    float minimumYSeat = -55.0f;
    float maximumY = 45.0f;
    float rotationY = 0.0f;
    float rotationX = 0.0f;
    engine::Handle<engine::Animator> myAnimator;
    engine::Handle<engine::GameObject> cameraParentTransform;
    engine::Handle<engine::GameObject> cameraTransform;
    engine::Handle<engine::GameObject> cameraPlaceHolder;
    std::unique_ptr<QuorvinLocomotion> locomotion;
    engine::Handle<UserPassenger> userPassenger;
    bool guiButtonPressed = false;
    bool interactionEnabled = true;
    float disabledTime = 0.0f;
    engine::Quaternion lastEnabledCameraRotation;
    engine::Handle<engine::GameObject> myTransform;
    engine::Handle<engine::Collider> myCollider;
    engine::Handle<engine::Rigidbody> myRigidbody;
    std::uint32_t frontBackMovementLayerMask = 0;
    std::uint32_t sideMovementLayerMask = 0;
    engine::Handle<PausePanel> myPausePanel;
    engine::Handle<engine::GameObject> myPauseButton;
    // The joystick's show-and-hide rules, found by their type name "MobileUIEnabler"; the
    // derived controls narrow them with Handle::As.
    engine::Handle<engine::Component> moveStickEnabler;
    engine::Handle<engine::Component> moveStickAreaEnabler;

    template <class F>
    static void Reflect(F& f) {
        f("fastenSeatBeltsTexture", &UserControls::fastenSeatBeltsTexture)(
            "unfastenSeatBeltsTexture", &UserControls::unfastenSeatBeltsTexture)("braceTexture", &UserControls::braceTexture)(
            "sitDownTexture", &UserControls::sitDownTexture)("standUpTexture", &UserControls::standUpTexture)(
            "seatOnRaftTexture", &UserControls::seatOnRaftTexture)("moveLeftTexture", &UserControls::moveLeftTexture)(
            "moveRightTexture", &UserControls::moveRightTexture)("lifeVestTexture", &UserControls::lifeVestTexture)(
            "oxygenMaskTexture", &UserControls::oxygenMaskTexture)("luggageTexture", &UserControls::luggageTexture)(
            "noLuggageTexture", &UserControls::noLuggageTexture)("exitTexture", &UserControls::exitTexture)(
            "jumpTexture", &UserControls::jumpTexture)("pushTexture", &UserControls::pushTexture)(
            "leanLeftTexture", &UserControls::leanLeftTexture)("leanRightTexture", &UserControls::leanRightTexture)(
            "riseTexture", &UserControls::riseTexture)("bendDownTexture", &UserControls::bendDownTexture);
    }

protected:
    // The right stick's look inside a seat row: yaw and pitch within their limits, blended
    // in from `from` as `blend` goes from 0 to 1.
    void LookWithStickSeated(float dt, engine::Quaternion from, float blend);
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool InTransition(std::initializer_list<const char*> names) const;
    void LookFromSeat(bool onSeatBlock);
    void LookAndWalk(bool passive);
};
