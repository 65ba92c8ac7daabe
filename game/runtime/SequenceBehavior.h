#pragma once
#include "game/runtime/QuorvinBehavior.h"
#include "game/scenario/ComplexBehaviorType.h"

// Runs the steps of a complex sequence in order, one step considered per frame: a step
// whose condition is false is skipped, a repeatable step starts again each time it
// completes while its condition holds.
class SequenceBehavior : public QuorvinBehavior {
public:
    void SetXML(Schemas::Ptr<Schemas::SequenceBehaviorType> xml) { sequenceBehaviorType = std::move(xml); }

    int currentStepNumber = 0;
    Schemas::Ptr<Schemas::SequenceBehaviorType> sequenceBehaviorType;

protected:
    void Start() override;
    void Update() override;
};

// Starts the sub-behaviour of a step or choice for this complex behaviour: "ParentTarget"
// becomes the complex behaviour's own target, and the person's current leaf is the step.
void StartComplexStep(QuorvinBehavior& owner, const Schemas::Ptr<Schemas::PersonBehaviorType>& sub);
