/*
 * Plays a sequence by either waiting for the running sub-behaviour or considering the next step,
 * with subBehavior deciding which; StartComplexStep fills that handle.
 */
#include "game/runtime/SequenceBehavior.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/runtime/BehaviorManager.h"
#include "game/runtime/BooleanCondition.h"
#include "game/runtime/Person.h"
#include "game/runtime/UserBehavior.h"

CABINDRILL_COMPONENT(SequenceBehavior);

void StartComplexStep(QuorvinBehavior& owner, const Schemas::Ptr<Schemas::PersonBehaviorType>& sub) {
    // Cleared first, so a null request or an absent factory leaves no earlier step in the handle.
    owner.subBehavior.reset();
    if (!sub) return;
    if (BehaviorManager* factory = BehaviorManager::behaviorManagerInstance.get())
        owner.subBehavior = factory->AddQuorvinBehavior(&owner.gameObject(), sub->Name.value_or(""),
                                                        ResolveParentTarget(sub->Target, owner.target),
                                                        sub->BooleanCondition, sub->HealthCondition);
    if (Person* p = owner.OwnerPerson()) p->currentLeafBehavior = sub;
}

void SequenceBehavior::Start() {
    completed = false;
    currentStepNumber = 0;
}

void SequenceBehavior::Update() {
    if (QuorvinBehavior* step = subBehavior.get()) {
        if (step->completed) step->SafelyDestroy();
        return;
    }
    if (!sequenceBehaviorType) return;
    const auto& steps = sequenceBehaviorType->Step;
    int count = steps ? int(steps->size()) : 0;
    // An absent or empty list counts 0 and completes at once; with two steps, completion comes on
    // the Update that finds the index at 2.
    if (currentStepNumber >= count) {
        completed = true;
        return;
    }
    const auto& step = (*steps)[std::size_t(currentStepNumber)];
    if (step && (!step->BooleanCondition || BooleanCondition::Evaluate(step->BooleanCondition, OwnerPerson(), target))) {
        StartComplexStep(*this, step->SubBehavior);
        // The index stays put, so the condition is asked again after this run; without a condition
        // the step repeats until the sequence itself is ended.
        if (step->repeatable) return;
    }
    ++currentStepNumber;
}
