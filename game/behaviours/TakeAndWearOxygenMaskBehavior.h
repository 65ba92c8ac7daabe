#pragma once
#include "engine/core/GameObject.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/UserControls.h"

namespace engine {
class Animator;
}
class OxygenMask;

// "TakeAndWearOxygenMask": claims the nearest free dropped mask within 2 m (for good), sits
// down when needed and pulls it on: the mask follows the hand from the reach until it is
// slipped on, then the person carries it. Crew claim it without a gesture; with no free
// mask near, nothing is taken.
class TakeAndWearOxygenMaskBehavior : public QuorvinBehavior {
public:
    struct MaskDistancePair {
        engine::Handle<OxygenMask> mask;
        float distance = 0.0f;
    };
    static constexpr float kReach = 2.0f;  // m, floor distance to a mask that may be taken

    // Fields in the order the game knows them.
    bool completeAfterMoving = false;
    engine::Handle<engine::Animator> myAnimator;
    engine::Handle<Person> myPerson;
    engine::Handle<UserControls> myUserControls;
    engine::Handle<OxygenMask> myOxygenMask;
    engine::Handle<engine::GameObject> maskTransform;
    bool attachOnHand = false;
    engine::Handle<engine::GameObject> handMaskPlaceholder;

    void SafelyDestroy() override;

protected:
    void Start() override;
    void Update() override;
    // After the animation has posed the body.
    void LateUpdate() override;
};
