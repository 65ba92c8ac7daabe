#pragma once
#include "game/behaviours/IdleStateBehavior.h"

namespace engine {
class Collider;
class NavMeshObstacle;
}  // namespace engine

// The knocked-out and dead states: none ever completes; each lies still until replaced.

// "IdleKO": lies in a pose chosen once (by health, and crew or passenger); its time runs
// only while settling.
class IdleKOBehavior : public KnockedOutBehavior {
public:
    IdleKOBehavior() : KnockedOutBehavior(0.5f) {}

protected:
    void Update() override;

private:
    int ChoosePose() const;
};

// "IdleFlamesKO": a seated knocked-out state on a numbered seat, else "DeathFire".
class IdleFlamesKOBehavior : public KnockedOutBehavior {
public:
    IdleFlamesKOBehavior() : KnockedOutBehavior(0.5f) {}

protected:
    void Enter() override;
    void Update() override;
};

// "IdleSmokeKO": "DeathSmoke" where the person stands.
class IdleSmokeKOBehavior : public KnockedOutBehavior {
public:
    IdleSmokeKOBehavior() : KnockedOutBehavior(0.5f) {}

protected:
    void Enter() override;
    void Update() override;
};

// "IdleNoBraceKO": hit at the impact ("DMOBump"); the seat counts as free after 1.5 s.
class IdleNoBraceKOBehavior : public KnockedOutBehavior {
public:
    IdleNoBraceKOBehavior() : KnockedOutBehavior(0.5f) {}

protected:
    void Enter() override;
    void Update() override;
};

// "IdleInjuredCrew": after settling, the crew member's animator, obstacle, collider and
// detail levels stay off whatever the distance; it does not react to coming into view.
class IdleInjuredCrewBehavior : public KnockedOutBehavior {
public:
    IdleInjuredCrewBehavior() : KnockedOutBehavior(0.0f) { childTest_ = false; }

    engine::Handle<engine::NavMeshObstacle> myNavMeshObstacle;
    engine::Handle<engine::Collider> myCollider;

protected:
    void Enter() override;
    void Update() override;
    void OnBecameVisible() override {}
};
