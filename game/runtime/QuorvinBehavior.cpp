/*
 * Ends a behaviour together with its nested steps, and finds the Person it acts on.
 */
#include "game/runtime/QuorvinBehavior.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/runtime/Person.h"
#include "game/runtime/SimulationManager.h"

void QuorvinBehavior::SafelyDestroy() {
    if (destroyRequested()) return;
    // The step logs its own end inside this call, so in the log it comes before its owner's end.
    if (QuorvinBehavior* step = subBehavior.get()) step->SafelyDestroy();
    if (SimulationManager* sm = SimulationManager::simulationManagerInstance.get())
        sm->EnqueueRuntimeEvent(&gameObject(), behaviorName, target, false);
    world().Destroy(this);
}

Person* QuorvinBehavior::OwnerPerson() const {
    if (Person* p = ownerPerson_.get()) return p;
    Person* p = gameObject().GetComponent<Person>();
    if (p) ownerPerson_ = p;
    return p;
}
