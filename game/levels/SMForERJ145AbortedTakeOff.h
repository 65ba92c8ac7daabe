#pragma once
#include <array>
#include <optional>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Routine.h"
#include "game/levels/DunmereLevelScript.h"

namespace engine {
class BoxCollider;
class GameObject;
}  // namespace engine
class CallToHeadCollider;
class CrewMember;
class Door;
class Passenger;
class RedirectCollider;

// Level 5, the rejected take-off of the Embraer ERJ145 (scene "DM05_RejectedTakeOff"): a
// 777 takes off in the background, the ERJ145 turns onto the runway, starts its run and
// stops hard. Afterwards three luggage carriers stand in the aisle one after the other;
// the player must warn each of them, must not open the burning overwing exits, must not
// linger at door 1R and leaves by the front door that "Flight Assistant 1L" holds. The
// clock waits in six stages tied to the player's way past the carriers.
class SMForERJ145AbortedTakeOff : public DunmereLevelScript {
public:
    int LevelNumber() const override { return 5; }

    // Level seconds of the events and windows.
    static constexpr double kTakeOffSceneEnd = 35;
    static constexpr double kTurnStart = 21;
    static constexpr double kTakeOffStart = 36;
    static constexpr double kStopFrom = 58, kStopTo = 65;
    static constexpr double kSeatedStopFrom = 66;
    static constexpr double kFirstSeatDeadline = 74;
    static constexpr double kKeepLuggageCheckpoint = 78;

    // Fields in the order the game knows them.
    engine::Handle<engine::GameObject> takingOffB777;  // scene
    bool callToHeadTriggered = false;
    float currB777Speed = 0.0f;
    bool e145TurnTriggered = false;
    bool e145TakeOffTriggered = false;
    engine::Handle<Passenger> luggager14c;
    engine::Handle<Passenger> luggager10b;
    engine::Handle<Passenger> follower18b;
    engine::Handle<Passenger> luggager8b;
    engine::Handle<RedirectCollider> preDoor1RCollider;
    engine::Handle<RedirectCollider> postDoor1RCollider;
    engine::Handle<CallToHeadCollider> myCallToHeadCollider;
    engine::Handle<CrewMember> flightAssistant;
    engine::Handle<CallToHeadCollider> myLuggageTrap1Collider;
    engine::Handle<CallToHeadCollider> myLuggageTrap2Collider;
    engine::Handle<engine::BoxCollider> luggager1Block;
    engine::Handle<engine::BoxCollider> luggager2Block;
    engine::Handle<engine::BoxCollider> luggager3Block;
    engine::Handle<Door> rightOverwingDoor;
    engine::Handle<Door> leftOverwingDoor;
    bool burstOnAisleNearLuggager = false;
    float goingTowardsBackTimer = 0.0f;
    bool userAtFrontDoorsTriggered = false;
    bool userAtDoor1RTriggered = false;
    bool openedWrongExitTriggered = false;

    template <class F>
    static void Reflect(F& f) {
        DunmereLevelScript::Reflect(f);
        f("takingOffB777", &SMForERJ145AbortedTakeOff::takingOffB777);
    }

    // Puts the carrier whose turn the level time names back on its shelf scene: the bag in
    // the bin, the carrier at its row, the player and the follower behind it, the people in
    // the way moved aside; the carrier takes its bag again 5 s later.
    void ResetLuggagerScene();
    engine::Routine RestartLuggager(engine::Handle<Passenger> luggager);
    engine::Routine AfterFireDoor();

protected:
    void Update() override;
    void BindActors() override;
    std::optional<engine::DateTime> StageCap() override;
    void LevelStep() override;
    void RewindLevel(FatalErrorCause cause) override;

private:
    // A carrier holding his bag stands where he was while a death is shown: walking on, he
    // would be more than 3 m from the player at the resume, which kills again at once.
    void HoldCarriersDuringDeath();
    std::array<std::optional<engine::Vector3>, 3> carrierHeldAt;

    void BackgroundTakeOff();
    void AfterStop();
    // The player's rules by place; each returns true once it has raised a fatal error, so
    // no later rule of the frame leaves a flag behind for a cause that was not taken.
    bool SeatRowRules();
    bool AisleRules();
    bool OutsideRules();
    bool LuggageRule();
    bool LuggagerRule(Passenger* luggager, engine::BoxCollider* block, float passedZ, bool passedByZone);
    void OverwingChoice();
    bool FrontDoorRules();
    bool AisleStop();
    void PostExit();
    // The advice of the current stop, once.
    void StopAdvice(NonFatalErrorCause cause);
    void CrewCall(const char* clip);
};
