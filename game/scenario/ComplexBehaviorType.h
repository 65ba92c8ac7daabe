#pragma once
#include "game/scenario/PersonBehaviorType.h"

// The "ComplexBehavior" document: a named behaviour made of other requests.
namespace Schemas {

struct ComplexBehaviorType {
    virtual ~ComplexBehaviorType() = 0;
    OptionalString Name;
};
inline ComplexBehaviorType::~ComplexBehaviorType() {}

struct ChoiceType {
    Ptr<BooleanConditionType> BooleanCondition;
    Ptr<PersonBehaviorType> SubBehavior;
};

// The first choice whose condition holds runs.
struct ChoiceBehaviorType : ComplexBehaviorType {
    OptionalList<Ptr<ChoiceType>> Choice;
};

struct StepType {
    Ptr<BooleanConditionType> BooleanCondition;  // none holds
    Ptr<PersonBehaviorType> SubBehavior;
    bool repeatable = false;  // an attribute in the document
};

struct SequenceBehaviorType : ComplexBehaviorType {
    OptionalList<Ptr<StepType>> Step;
};

}  // namespace Schemas
