#include "game/runtime/CrewMember.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Registry.h"
#include "game/effects/CrewPersonalizationManager.h"
#include "game/runtime/QuorvinBehavior.h"

CABINDRILL_COMPONENT(CrewMember);

void CrewMember::Awake() {
    Person::Awake();
    shouldInitPosition = true;
    if (engine::Animator* a = personAnimator.get()) a->SetBool("OnSeatBlock", false);
}

namespace {
bool Female(const engine::GameObject& crew) {
    const auto* look = crew.GetComponent<CrewPersonalizationManager>();
    return look && look->female;
}
}  // namespace

const char* CrewMember::BlockedExitCall(const engine::GameObject& crew) {
    return Female(crew) ? "Sounds/FlightAssistant/BlockedExitFemale" : "Sounds/FlightAssistant/BlockedExitMale";
}

const char* CrewMember::ManageFlowCall(const engine::GameObject& crew) {
    return Female(crew) ? "Sounds/FlightAssistant/ManageFlowOnExitFemale" : "Sounds/FlightAssistant/ManageFlowOnExitMale";
}

void CrewMember::Start() {
    // Decoded now, into the clip cache: the frame a call first sounds at an exit would stall.
    engine::AudioClip::Load(BlockedExitCall(gameObject()));
    engine::AudioClip::Load(ManageFlowCall(gameObject()));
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
    if (PersonStep()) Replan();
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
