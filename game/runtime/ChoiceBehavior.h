#pragma once
#include "game/runtime/QuorvinBehavior.h"
#include "game/scenario/ComplexBehaviorType.h"

// Runs the first choice whose condition holds and completes with it; completes at once
// when none holds.
class ChoiceBehavior : public QuorvinBehavior {
public:
    void SetXML(Schemas::Ptr<Schemas::ChoiceBehaviorType> xml) { choiceBehaviorType = std::move(xml); }
    // Hooks for derived choices: CustomStart runs at the start step; CustomChoice is not called.
    virtual void CustomStart() {}
    virtual void CustomChoice() {}

    Schemas::Ptr<Schemas::ChoiceBehaviorType> choiceBehaviorType;

protected:
    void Start() override;
    void Update() override;
};
