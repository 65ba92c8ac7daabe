#pragma once
#include <string>
#include <vector>

#include "game/levels/DunmereLevelScript.h"

namespace engine {
class BoxCollider;
class Collider;
}  // namespace engine
class CallToHeadCollider;
class CrewMember;

// Level 3, "DM03_AFatalEncounter": a Boeing 777-300ER taxiing when another aircraft runs
// into its front section. The player must be belted at the collision, leave the seat in
// time, leave the luggage, get two luggage carriers out of the aisle by warning them,
// ignore the exits at the wing (debris, 3L; 3R held by its crew member) and leave by a
// door-4 slide, staying clear of the fire and the smoke that spread through the cabin.
class SMFor777Incursion : public DunmereLevelScript {
public:
    int LevelNumber() const override { return 3; }
    engine::GameObject* DebrisObject() const override { return scrap.get(); }

    // Level seconds of the time-line.
    static constexpr double kFirstCrash = 35, kCollision = 57, kCollisionEnd = 61, kLeaveSeatBy = 69;
    static constexpr float kImpactShake = 0.8f, kGentleImpactShake = 0.2f;
    // The cabin's span (z) where a player around door 4 may stand.
    static constexpr float kDoor4Front = -5.6f, kDoor4Rear = -12.3f;

    // Fields in the order the level knows them.
    bool a320CrashTriggered = false;
    bool b777CrashTriggered = false;
    bool callToBackTriggered = false;
    float luggagerTimer = 0.0f;
    float goingTowardsBackTimer = 0.0f;
    bool userAtFrontDoorsTriggered = false;
    engine::Handle<RedirectCollider> door4to5LCollider, door4to5RCollider, door4to3LCollider, door4to3RCollider;
    engine::Handle<CallToHeadCollider> myCallToBackCollider, myLuggageTrapCollider;
    engine::Handle<engine::Collider> smokeCollider, fireCollider;
    engine::Handle<Passenger> luggagerL, luggagerR;
    engine::Handle<Passenger> follower1R, follower2R, follower1L, follower2L;
    bool userAtDoor4Triggered = false;
    engine::Handle<CrewMember> flightAssistentAt3R;
    engine::Handle<engine::BoxCollider> luggagerRBlock, luggagerLBlock;
    bool openedWrongExitTriggered = false;
    engine::Handle<engine::GameObject> scrap;  // scene

    template <class F>
    static void Reflect(F& f) {
        DunmereLevelScript::Reflect(f);
        f("scrap", &SMFor777Incursion::scrap);
    }

protected:
    void BindActors() override;
    bool HasCabinHazards() const override { return true; }
    std::optional<engine::DateTime> StageCap() override;
    void LevelStep() override;
    void RewindLevel(FatalErrorCause cause) override;

private:
    bool restageOnLeft = false;  // the side the player stood on when the carriers blocked too long
    bool CollisionAndAfter();
    void AfterImpactSettings();
    bool SeatedRules();
    bool AisleRules();
    bool OutsideRules();
    bool LuggageRule();
    void DebrisCall();
    bool FireAndSmoke();
    bool LuggageCarriers();
    void CallToBack();
    void Door4Stage();
    bool BeyondDoor4();
    bool AisleStop();
    void PostExitEvents();
    void ThinCabinHazards();
    void RestageLuggageCarriers();
    void MoveUserTo(engine::Vector3 position);
    void MoveUserTo(const engine::GameObject& place);
    bool UserIn(const char* aisleName) const;
    bool InAnyDoor4Zone() const;
    engine::Collider* SourceCollider(bool fire);
    CrewMember* Crew(const char* name) const;
};
