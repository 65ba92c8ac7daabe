#pragma once
#include "game/behaviours/IdleStateBehavior.h"

// "Idle": the default state of every simulated person. After settling, a quarter-second
// gate: culling beyond noAnimDistance, a fresh random idle variant for anyone but the
// player, and the person snapped back onto its seat.
class IdleBehavior : public IdleStateBehavior {
public:
    IdleBehavior() : IdleStateBehavior(0.8f) {}

protected:
    void Update() override;

private:
    void ChooseVariant();
};

// "IdleWithLifeVest": stands with the life vest on until replaced.
class IdleWithLifeVestBehavior : public QuorvinBehavior {
public:
    void SafelyDestroy() override;

    engine::Handle<engine::Animator> animator;

protected:
    void Start() override;
};
