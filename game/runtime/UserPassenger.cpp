/*
 * Keeps what the player is expected to do, as a stack of descriptors, apart from what the player's
 * passenger is really doing, in mainBehavior. Update first checks whether the scenario is
 * completed, then moves the stack on when the expected behaviour has finished, and then either
 * starts the top itself in passive mode or rebuilds the offers. CalculateBehaviors must follow
 * each change of the stack, since the other methods read the top as the expected action.
 */
#include "game/runtime/UserPassenger.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/cabin/Door.h"
#include "game/cabin/RedirectCollider.h"
#include "game/cabin/Slide.h"
#include "game/common/Utils.h"
#include "game/runtime/BehaviorManager.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/SimulationManager.h"

CABINDRILL_COMPONENT(UserPassenger);

void UserPassenger::Awake() {
    Passenger::Awake();
    scenarioCompleted = false;
    userBehaviorStack.clear();
    avaiableBehaviors.clear();
    behaviorsToAdd.clear();
    doors.clear();
    for (Door* d : world().FindObjectsOfType<Door>())
        if (!d->isPlaceholderOnly) doors.emplace_back(d);
    gameOver = jumpedFromSlide = false;
    luggageTimer = unsafeAreaTime = 0.0f;
}

// ------------------------------------------------------------------ the stack

void UserPassenger::SetTrackBehavior(const BehaviorRequest& personBehavior) {
    // The old expectations go even when the request is empty or gives no descriptor; the stack is
    // then empty.
    userBehaviorStack.clear();
    BehaviorManager* factory = BehaviorManager::behaviorManagerInstance.get();
    if (personBehavior && factory)
        if (UserBehaviorRef d = factory->InitializeUserBehavior(*personBehavior)) userBehaviorStack.push_back(d);
    CalculateBehaviors();
}

void UserPassenger::SetUserSelectedBehavior(const BehaviorRequest& personBehavior) {
    // Calls the base version by name, because the override in this class would only replace the
    // stack and start nothing.
    Person::SetTrackBehavior(personBehavior);
    avaiableBehaviors.clear();
}

void UserPassenger::CalculateBehaviors() {
    // A complex descriptor that a repeatable step pushed and that is used up within the same
    // unfolding would be pushed again by that step at once: pass the step instead.
    std::vector<const UserBehavior*> fromRepeatable;
    while (!userBehaviorStack.empty()) {
        UserBehaviorRef top = userBehaviorStack.back();
        UserBehaviorRef next;
        bool repeatable = false;
        // A sequence or choice pushes its next part and stays below it, to be asked again once
        // that part is popped. When it has nothing left it is popped itself; a plain action ends
        // the loop.
        if (auto* s = dynamic_cast<UserSequenceBehavior*>(top.get())) next = s->GetCurrentSubBehavior(this, &repeatable);
        else if (auto* c = dynamic_cast<UserChoiceBehavior*>(top.get())) next = c->GetSubBehavior(this);
        else break;
        if (next) {
            if (repeatable) fromRepeatable.push_back(next.get());
            userBehaviorStack.push_back(std::move(next));
            continue;
        }
        userBehaviorStack.pop_back();
        // For example, a repeatable step yields a choice in which no condition holds. The choice
        // is popped, and the sequence, still at the same step, would push a new one without end;
        // raising its step number here breaks the circle.
        bool loops = std::find(fromRepeatable.begin(), fromRepeatable.end(), top.get()) != fromRepeatable.end();
        if (loops && !userBehaviorStack.empty())
            if (auto* parent = dynamic_cast<UserSequenceBehavior*>(userBehaviorStack.back().get()))
                ++parent->currentStepNumber;
    }
}

void UserPassenger::DoNextRightBehavior() {
    if (userBehaviorStack.empty()) return;
    const UserBehavior& top = *userBehaviorStack.back();
    QuorvinBehavior* running = mainBehavior.get();
    // Only the names are compared, so a running behaviour with the same name but another target is
    // left to go on.
    if (running && running->behaviorName == top.name) return;
    if (running) running->SafelyDestroy();
    BehaviorRequest request = Request(top.name, top.target);
    request->BooleanCondition = top.booleanCondition;
    mainBehavior.reset();
    if (BehaviorManager* factory = BehaviorManager::behaviorManagerInstance.get())
        mainBehavior = factory->AddQuorvinBehavior(&gameObject(), top.name, top.target, top.booleanCondition,
                                                   Schemas::HealthConditionType::Healthy);
    currentLeafBehavior = request;
}

std::string UserPassenger::GetTopRightBehaviorTarget() const {
    return userBehaviorStack.empty() ? std::string() : userBehaviorStack.back()->target;
}

// ------------------------------------------------------------------ the step

void UserPassenger::Update() {
    if (CheckCompletion()) return;

    // Comes before the test below, so that a way out ended here can take its entry off the stack
    // in the same frame.
    EndWayOutOnceOutside();
    QuorvinBehavior* running = mainBehavior.get();
    // Only a finished behaviour that matches the top counts as progress. Anything else the player
    // did leaves the expectation in place.
    if (running && running->completed && !userBehaviorStack.empty() &&
        running->behaviorName == userBehaviorStack.back()->name) {
        userBehaviorStack.pop_back();
        CalculateBehaviors();
    }

    // Offers are rebuilt only while nothing or "Idle" runs, so none are built in the middle of an
    // action.
    if (passiveMode) DoNextRightBehavior();
    else if (!mainBehavior || mainBehavior->behaviorName == "Idle") RebuildOffers();

    if (PassengerStep()) ApplySafetyRules();
}

// Out of the aircraft the player walks and jumps by itself: a way out it picked (a complex
// behaviour such as "ReachAndExitDoorOnWings") ends with the step that took it out, before the
// walk over the wing or to safety that the other people go on to. The player's passenger steps
// before its behaviours, so it sees that step completed before the sequence moves on.
void UserPassenger::EndWayOutOnceOutside() {
    QuorvinBehavior* running = mainBehavior.get();
    if (!running || running->completed || chosenExit.empty()) return;
    BehaviorManager* factory = BehaviorManager::behaviorManagerInstance.get();
    // An atomic behaviour has no steps to look at and ends by itself.
    if (!factory || factory->IsAtomic(running->behaviorName)) return;
    QuorvinBehavior* step = running->subBehavior.get();
    if (step && step->completed) running->completed = true;
}

// Needs a chosen exit. On land, a safe area with the player in it completes the scenario. On
// water, an exit on the wings asks for more than 2.5 of floor distance from it, and another door
// asks for the player to be seated.
bool UserPassenger::CheckCompletion() {
    if (chosenExit.empty()) return false;
    engine::GameObject* exit = nullptr;
    // The exit is looked up by name only while a handle is empty. With both set, `exit` stays
    // null, which is why the wing case below looks it up again.
    if (!chosenSlide || !chosenDoor) {
        exit = world().Find(chosenExit);
        if (exit && !chosenSlide) chosenSlide = exit->GetComponent<Slide>();
        if (exit && !chosenDoor) chosenDoor = exit->GetComponent<Door>();
    }
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    if (!sm) return false;
    if (!sm->evacuationIsOnWater) {
        for (auto& zone : sm->safeAreaColliders)
            if (zone && zone->userIsIn) return scenarioCompleted = true;
        return false;
    }
    Door* door = chosenDoor.get();
    if (!door) return false;
    if (door->isOnWings) {
        if (!exit) exit = world().Find(chosenExit);
        if (exit && Utils::FloorDistance(transform().position(), exit->transform().position()) > 2.5f)
            return scenarioCompleted = true;
    } else if (isSeated) {
        return scenarioCompleted = true;
    }
    return false;
}
