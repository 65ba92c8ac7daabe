#pragma once
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/levels/DunmereLevelScript.h"

namespace engine {
class Collider;
}
class CallToHeadCollider;
class ExplosionManager;

// Level 4, the crash landing of an Airbus A320 (scene "DM04_Survivor"): an engine explodes
// in flight and two windows break, the masks drop, the player belts and braces for the
// crash; then smoke spreads from the rear and fire burns at the front and outside the right
// overwing exits, and the player leaves by "LeftOverwing2" and jumps down from the wing.
// The clock waits at 65 s until the player leaves the seat, then at 75 s until the player
// reaches the aisle beside the overwing exits.
class SMForA320Survivor : public DunmereLevelScript {
public:
    int LevelNumber() const override { return 4; }
    // The yaw of the player beside the overwing exits that shows both of them.
    static bool FacesAlongCabin(float yaw) { return yaw > 330.0f || yaw < 30.0f || (yaw > 150.0f && yaw < 210.0f); }

    // Fields in the order the level knows them (the frame holds the shared ones).
    engine::Handle<ExplosionManager> explosionManager;  // scene
    bool explosionTriggered = false;
    bool brokenWindowTriggered = false;
    bool a320CrashTriggered = false;
    bool openedWrongExitTriggered = false;
    engine::Handle<CallToHeadCollider> nearWingsCTHCollider;
    engine::Handle<engine::Collider> smokeCollider;
    bool jumpedFromSlide = false;
    engine::Handle<Door> rightOverwingDoorTwo;

    template <class F>
    static void Reflect(F& f) {
        DunmereLevelScript::Reflect(f);
        f("explosionManager", &SMForA320Survivor::explosionManager);
    }

    // After the fire door: off the seat block, off the seat, idle, on that exit's aisle place.
    engine::Routine AfterFireDoor();

protected:
    void BindActors() override;
    std::optional<engine::DateTime> StageCap() override;
    void LevelStep() override;
    void RewindLevel(FatalErrorCause cause) override;

private:
    void FlightEvents();
    void ImpactEvents();
    void AfterImpactSettings();
    void PassengersInSmoke();
    void SeatRowRules();
    void AisleRules();
    void OutsideRules();
    void PostExitEvents();
    void OfferOverwingExits();
    void SetCrashed(bool crashed);
    // The box of the third smoke source, fetched again after a rewind rebuilt the sources.
    bool InsideSmoke(engine::Vector3 point);
    void PlaceUser(const char* placeName, bool withRotation);
};
