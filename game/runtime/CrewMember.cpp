#include "game/runtime/CrewMember.h"

#include "engine/animation/Animator.h"
#include "engine/core/Registry.h"
#include "game/runtime/QuorvinBehavior.h"

CABINDRILL_COMPONENT(CrewMember);

void CrewMember::Awake() {
    Person::Awake();
    shouldInitPosition = true;
    if (engine::Animator* a = personAnimator.get()) a->SetBool("OnSeatBlock", false);
}

void CrewMember::Update() {
    if (shouldInitPosition && initialPlaceholderPosition) {
        // A crew track without a placeholder leaves the crew member where it was made.
        if (engine::Transform* place = initialPlaceholderPosition->GetTransform()) {
            transform().SetPositionAndRotation(initialPlaceholderPosition->GetCoordinates(),
                                               initialPlaceholderPosition->GetRotation());
            transform().SetParent(place);
        }
        shouldInitPosition = false;
    }
    PersonStep();
    if (InGeneratedMission()) Replan();
}

void CrewMember::Replan() {
    CheckFireOnTheWay(false);
    const std::string& leaf = CurrentLeafName();
    for (const char* ko : {"IdleFlamesKO", "IdleSmokeKO", "IdleInjuredCrew"})
        if (leaf.find(ko) != std::string::npos) return;

    BehaviorRequest request;
    if (koInFlames) request = Request("IdleFlamesKO", "", Schemas::HealthConditionType::Dead);
    if (koNoBrace) request = Request("IdleInjuredCrew", "", Schemas::HealthConditionType::Dead);
    if (leaf == "Wait" && KnowsUnusable(MainBehaviorTarget())) request = Request("ReachAndBlockExit", MainBehaviorTarget());
    if (request) SetTrackBehavior(request);
}
