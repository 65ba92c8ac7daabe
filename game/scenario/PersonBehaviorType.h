#pragma once
#include "game/scenario/SchemaEnumerations.h"
#include "game/scenario/SchemaTypes.h"

// The behaviour request and its guard conditions ("PersonBehavior" namespace). Built in
// code as often as read: a new request has no name, no target, Healthy with its flag
// false and no condition.
namespace Schemas {

struct BooleanConditionType {
    virtual ~BooleanConditionType() = 0;
};
inline BooleanConditionType::~BooleanConditionType() {}

struct NotBooleanConditionType : BooleanConditionType {
    Ptr<BooleanConditionType> BooleanCondition;
};

struct OrBooleanConditionType : BooleanConditionType {
    OptionalList<Ptr<BooleanConditionType>> BooleanCondition;
};

struct AndBooleanConditionType : BooleanConditionType {
    OptionalList<Ptr<BooleanConditionType>> BooleanCondition;
};

struct AtomicBooleanConditionType : BooleanConditionType {
    AtomicBooleanConditionNameType Name = AtomicBooleanConditionNameType::AlwaysTrue;
};

struct PersonBehaviorType {
    OptionalString Name;
    OptionalString Target;
    HealthConditionType HealthCondition = HealthConditionType::Healthy;
    bool HealthConditionSpecified = false;
    Ptr<BooleanConditionType> BooleanCondition;
};

}  // namespace Schemas
