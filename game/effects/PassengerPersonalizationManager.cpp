/*
 * Runs the wait for the hurt look. A model that finds the switch off in Update puts itself on the
 * waiting list and leaves the steps; assigning true to the switch brings the waiting models back,
 * and their next Update calls ApplyHurt.
 */
#include "game/effects/PassengerPersonalizationManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/effects/LookDraws.h"
#include "engine/core/RunState.h"

#include <utility>

CABINDRILL_COMPONENT(PassengerPersonalizationManager);

PassengerPersonalizationManager::HurtSwitch PassengerPersonalizationManager::globalEnableHurt;
static const bool hurtResetPerRun =
    engine::RunState::OnNewRun([] { PassengerPersonalizationManager::globalEnableHurt.Reset(); });

PassengerPersonalizationManager::HurtSwitch& PassengerPersonalizationManager::HurtSwitch::operator=(bool on) {
    on_ = on;
    if (!on) return *this;
    // The list is emptied before the calls, so it isn't changed while being walked; handles of
    // models that are gone give null and are skipped.
    for (const auto& h : std::exchange(waiting_, {}))
        if (PassengerPersonalizationManager* m = h.get()) m->RejoinUpdate();
    return *this;
}

void PassengerPersonalizationManager::Awake() {
    animator = gameObject().GetComponentInChildren<engine::Animator>(true);
    LookDraws::SizeAndPhase(gameObject(), female);
}

// Applied once: until the switch is on it waits out of the steps, and once applied it has
// nothing more to do.
void PassengerPersonalizationManager::Update() {
    // Reached on the step after the look was applied, to leave the steps for good.
    if (hurtEnabled) {
        SitOutUpdate();
        return;
    }
    if (!globalEnableHurt) {
        globalEnableHurt.waiting_.emplace_back(this);
        SitOutUpdate();
        return;
    }
    hurtEnabled = true;
    ApplyHurt();
}
