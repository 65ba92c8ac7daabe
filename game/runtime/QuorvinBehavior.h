#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/scenario/PersonBehaviorType.h"

class Person;

// Base of every action of a character. The factory (BehaviorManager) makes it by name and
// fills the request's fields; it starts on the next frame, sets `completed` when its action
// is done, and ends only through SafelyDestroy, which its owner calls.
class QuorvinBehavior : public engine::Component {
public:
    // Fields in the order the game knows them, but for the two read every frame, at the end.
    std::string behaviorName;
    std::string target;  // empty when the request named none
    Schemas::HealthConditionType healthCondition = Schemas::HealthConditionType::Healthy;
    Schemas::Ptr<Schemas::BooleanConditionType> booleanConditionType;

    // Overrides give back what the behaviour borrowed, then call this: it ends the owned
    // step first, logs the end and removes the component at the end of the frame. A second
    // call in the same frame does nothing, so every behaviour logs exactly one end.
    virtual void SafelyDestroy();

    // The Person of the same object, or null.
    Person* OwnerPerson() const;

private:
    // Components only join an object at its end, so the first Person found stays the first
    // while it lives; none found is asked again.
    mutable engine::Handle<Person> ownerPerson_;

public:
    // The person asks its main behaviour, and a complex behaviour its step, every frame
    // whether it completed: on a cache line of their own, which each behaviour's own first
    // fields, those its step reads every frame, fill up.
    alignas(64) engine::Handle<QuorvinBehavior> subBehavior;
    bool completed = false;
};
