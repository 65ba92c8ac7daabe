#pragma once
#include <memory>
#include <string>

#include "game/scenario/ComplexBehaviorType.h"

class Person;

// What the player is expected to do next: plain descriptors kept on the player's passenger's
// stack. Making one starts nothing; a complex one unfolds into its current step.
class UserBehavior {
public:
    virtual ~UserBehavior() = default;

    // Fields in the order the game knows them.
    std::string target;
    std::string name;
    Schemas::Ptr<Schemas::BooleanConditionType> booleanCondition;
};

using UserBehaviorRef = std::shared_ptr<UserBehavior>;

class UserSequenceBehavior : public UserBehavior {
public:
    void SetXML(Schemas::Ptr<Schemas::SequenceBehaviorType> xml) { sequenceBehaviorType = std::move(xml); }
    // The descriptor of the first step from currentStepNumber on whose condition holds;
    // none when every step is used up. A step that gives the player no descriptor (a crew
    // action) is passed over. `repeatable` tells whether the step given stays current.
    UserBehaviorRef GetCurrentSubBehavior(Person* person, bool* repeatable = nullptr);

    Schemas::Ptr<Schemas::SequenceBehaviorType> sequenceBehaviorType;
    int currentStepNumber = 0;
};

class UserChoiceBehavior : public UserBehavior {
public:
    void SetXML(Schemas::Ptr<Schemas::ChoiceBehaviorType> xml) { choiceBehaviorType = std::move(xml); }
    // Answers once: the descriptor of the first choice whose condition holds, or none.
    UserBehaviorRef GetSubBehavior(Person* person);

    Schemas::Ptr<Schemas::ChoiceBehaviorType> choiceBehaviorType;
    bool alreadyChosen = false;
};

// "ParentTarget" in a step stands for the target of the complex behaviour that runs it.
inline const std::string& ResolveParentTarget(const Schemas::OptionalString& stepTarget, const std::string& parent) {
    static const std::string none;
    if (!stepTarget) return none;
    return *stepTarget == "ParentTarget" ? parent : *stepTarget;
}
