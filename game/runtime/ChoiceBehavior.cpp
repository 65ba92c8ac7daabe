#include "game/runtime/ChoiceBehavior.h"

#include "engine/core/Registry.h"
#include "game/runtime/BooleanCondition.h"
#include "game/runtime/SequenceBehavior.h"

CABINDRILL_COMPONENT(ChoiceBehavior);

void ChoiceBehavior::Start() {
    completed = false;
    CustomStart();
}

void ChoiceBehavior::Update() {
    if (QuorvinBehavior* step = subBehavior.get()) {
        if (step->completed) {
            step->SafelyDestroy();
            completed = true;
        }
        return;
    }
    if (completed) return;
    if (choiceBehaviorType && choiceBehaviorType->Choice)
        for (const auto& choice : *choiceBehaviorType->Choice)
            if (choice && BooleanCondition::Evaluate(choice->BooleanCondition, OwnerPerson(), target)) {
                StartComplexStep(*this, choice->SubBehavior);
                return;
            }
    completed = true;
}
