#include "game/behaviours/GestureBehavior.h"

#include "game/behaviours/BehaviorSupport.h"

void GestureBehavior::Start() { LockPlayer(OwnerPerson()); }

void GestureBehavior::Complete() {
    if (!completed) UnlockPlayer(OwnerPerson());
    completed = true;
}

void GestureBehavior::SafelyDestroy() {
    if (!completed) UnlockPlayer(OwnerPerson());
    QuorvinBehavior::SafelyDestroy();
}
