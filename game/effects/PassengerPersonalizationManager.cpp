#include "game/effects/PassengerPersonalizationManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/effects/LookDraws.h"
#include "engine/core/RunState.h"

CABINDRILL_COMPONENT(PassengerPersonalizationManager);

bool PassengerPersonalizationManager::globalEnableHurt = false;
static const bool hurtResetPerRun =
    engine::RunState::OnNewRun([] { PassengerPersonalizationManager::globalEnableHurt = false; });

void PassengerPersonalizationManager::Awake() {
    animator = gameObject().GetComponentInChildren<engine::Animator>(true);
    LookDraws::SizeAndPhase(gameObject(), female);
}

void PassengerPersonalizationManager::Update() {
    if (!globalEnableHurt || hurtEnabled) return;
    hurtEnabled = true;
    ApplyHurt();
}
