#pragma once
#include "game/levels/DunmereLevelScript.h"

class CallToHeadCollider;
class CrewMember;
namespace engine {
class Collider;
}

// Level 6, scene "DM06_CabinSmoke": an Embraer ERJ145 lands with smoke coming from the
// front. The masks drop at 25 s and must be worn from 33 s to the landing (65 s to 75 s,
// belt fastened); after 75 s the player leaves the seat, keeps low or out of the two smoke
// volumes, walks back to the overwing exits, leaves by one, jumps off the wing where it is
// safe and walks away. The clock waits at its caps until the player reaches each stage.
class SMForERJ145CabinSmoke : public DunmereLevelScript {
public:
    int LevelNumber() const override { return 6; }

    // Level seconds of the flight's events and windows.
    static constexpr double kMasksDrop = 25, kOxygenFrom = 33, kLandingFrom = 65, kLanded = 75, kLateSeat = 84;
    static constexpr float kLandingShake = 0.1f;
    // The overwing exits are offered in this stretch of the aisle (x above, z between).
    static constexpr float kOverwingMinX = -1.0f, kOverwingMinZ = 1.0f, kOverwingMaxZ = 2.35f;
    // Walking back from the wing doors is fatal beyond these z.
    static constexpr float kWingDoorsMaxZ = 4.2f, kWingDoorsMinZ = -1.8f;
    static constexpr float kLuggageMinZ = 7.5f;

    // The player's point 2 m above the feet lies in either smoke volume.
    bool InSmoke(engine::Vector3 feet);

    engine::Handle<CrewMember> flightAssistant;
    engine::Handle<RedirectCollider> myHeadCollider;
    bool headTriggered = false;
    bool jumpedFromWing = false;
    bool userAtWingDoorsTriggered = false;
    engine::Handle<engine::Collider> smokeCollider1, smokeCollider2;
    float goingTowardsBackTimer = 0.0f;
    engine::Handle<RedirectCollider> preWingDoorCollider, postWingDoorCollider;
    engine::Handle<CallToHeadCollider> myPassengerActivation2Collider;

protected:
    void BindActors() override;
    bool HasCabinHazards() const override { return true; }
    std::optional<engine::DateTime> StageCap() override;
    void LevelStep() override;
    void RewindLevel(FatalErrorCause cause) override;

private:
    void AfterLanding();
    void Seated();
    void InCabin();
    void AfterExit();
    void Luggage();
    void SmokeOnPeople();
    void FlightAssistantWarning();
    void OverwingChoice();
    void WingDoors();
    void AisleStop();
    void PostExit();
    void FetchSmokeColliders();
};
