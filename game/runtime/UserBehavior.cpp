/*
 * Unfolds the complex descriptors one level at a time: each call picks a step or choice by its
 * condition and has the BehaviorManager make a descriptor for it. Progress lives in the descriptor
 * itself, so asking again moves it on.
 */
#include "game/runtime/UserBehavior.h"

#include "game/runtime/BehaviorManager.h"
#include "game/runtime/BooleanCondition.h"

namespace {

UserBehaviorRef Describe(const Schemas::PersonBehaviorType& sub, const std::string& parentTarget) {
    BehaviorManager* factory = BehaviorManager::behaviorManagerInstance.get();
    // Without a manager, or when it makes nothing, the caller gets null and must treat the step as
    // giving no descriptor.
    UserBehaviorRef d = factory ? factory->InitializeUserBehavior(sub) : nullptr;
    if (!d) return nullptr;
    d->name = sub.Name.value_or("");
    d->target = ResolveParentTarget(sub.Target, parentTarget);
    return d;
}

}  // namespace

UserBehaviorRef UserSequenceBehavior::GetCurrentSubBehavior(Person* person, bool* repeatable) {
    if (!sequenceBehaviorType || !sequenceBehaviorType->Step) return nullptr;
    const auto& steps = *sequenceBehaviorType->Step;
    while (currentStepNumber < int(steps.size())) {
        const auto& step = steps[std::size_t(currentStepNumber)];
        bool holds = step && (!step->BooleanCondition || BooleanCondition::Evaluate(step->BooleanCondition, person, target));
        UserBehaviorRef d = holds && step->SubBehavior ? Describe(*step->SubBehavior, target) : nullptr;
        // A repeatable step that gave a descriptor keeps its index and is tested again on the next
        // call. Every other step is used up here, which also lets the loop end.
        if (!d || !step->repeatable) ++currentStepNumber;
        if (!d) continue;
        if (repeatable) *repeatable = step->repeatable;
        return d;
    }
    return nullptr;
}

UserBehaviorRef UserChoiceBehavior::GetSubBehavior(Person* person) {
    if (alreadyChosen) return nullptr;
    // Set before the checks, so a search that finds nothing is not repeated either.
    alreadyChosen = true;
    if (!choiceBehaviorType || !choiceBehaviorType->Choice) return nullptr;
    for (const auto& choice : *choiceBehaviorType->Choice) {
        if (!choice || !BooleanCondition::Evaluate(choice->BooleanCondition, person, target)) continue;
        // The first choice that holds decides, even with nothing to run; later ones are not tried.
        if (!choice->SubBehavior) return nullptr;
        return Describe(*choice->SubBehavior, target);
    }
    return nullptr;
}
