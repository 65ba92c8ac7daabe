#pragma once
#include <string>

#include "game/levels/DunmereLevelScript.h"

namespace engine {
class BoxCollider;
}  // namespace engine
class CallToHeadCollider;
class CrewMember;

// Level 1, the runway overrun in the Boeing 777-300ER (scene "DM01_Overrun_777"): keep
// the belt fastened, brace for the overrun, then leave the seat without luggage, walk
// forward past the blocked exit 4R to the exits by the wing ("Doors3"), leave by them and
// walk away. Fire and smoke come from the rear after the impact.
class SMFor777OverrunDM5 : public DunmereLevelScript {
public:
    int LevelNumber() const override { return 1; }

    // The seated knock-out pose for a uniform draw r in 0..99.
    static const char* SeatedKOState(int r);

    static constexpr float kImpactShake = 0.7f;
    static constexpr float kGentleImpactShake = 0.2f;

    // Fields in the order the level knows them (the frame holds the shared ones).
    engine::Handle<Passenger> redirectPassenger;
    bool callToHeadTriggered = false;
    bool userAtFrontDoorsTriggered = false;
    float goingTowardsFrontTimer = 0.0f;
    engine::Handle<CallToHeadCollider> myCallToHeadCollider;
    engine::Handle<RedirectCollider> door3to2LCollider, door3to2RCollider;
    engine::Handle<engine::GameObject> destroyedLeftEngine, destroyedRightEngine;
    engine::Handle<engine::BoxCollider> smokeCollider, fireCollider;
    bool jumpedFromSlide = false;

protected:
    void BindActors() override;
    bool HasCabinHazards() const override { return true; }
    std::optional<engine::DateTime> StageCap() override;
    bool JumpsClockToOldCap() const override { return false; }
    void LevelStep() override;
    void RewindLevel(FatalErrorCause cause) override;

private:
    void ClockSpeed();
    void AfterImpactSettings();
    void Seated();
    void InsideOnAisle();
    void Outside();
    // Each returns true when it raised a fatal error.
    bool Luggage();
    void RearExit();
    bool FireAndSmoke();
    void CallToFront();
    bool BeyondWingExits();
    bool AisleStop();
    void PostExit();
    void ThinCabinHazards();

    void WingExitCues(const char* flowClip, const char* italian, const char* chinese);
    CrewMember* Crew(const std::string& name) const;
    bool InAisle(int aisleName) const;
    // A person burnt, dead or knocked out once the player is out: held still and unseen.
    void Freeze(Person& person);
    engine::BoxCollider* FireBounds();
    engine::BoxCollider* SmokeBounds();
};
