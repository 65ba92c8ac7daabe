#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/levels/DunmereLevelScript.h"

namespace engine {
class AudioSource;
class LODGroup;
}  // namespace engine
class CallToHeadCollider;
class ExplosionManager;
class WaterEffectManager;

// Level 2: the ditching of an A320. An engine explodes at 20 s, the clock runs at a third
// of real time from 45 to 50 s (belt test), the brace is tested from 70 to 73 s and the
// aircraft lands on water. Afterwards the player takes the vest from under the seat, leaves
// the luggage, keeps door 2R shut, inflates the vest only at the front doors and leaves by
// a slide-raft at 1L or 1R. The clock has no cap; the crew's directions at the front come
// from zones the player enters; a phase machine shows and hides passengers as the view of
// the cabin opens up.
class SMForA320UnplannedDitchingDM6bis : public DunmereLevelScript {
public:
    enum class DM6OptimizationPhase { BeforeStarting, DuringFlight, AfterImpact, AfterCallToHead, AtDoors1, AfterExit };
    // World-space axis-aligned box of a box collider.
    struct Box {
        engine::Vector3 center, extents;
        bool Contains(engine::Vector3 p) const;
    };

    static constexpr const char* kSoundFolder = "LV6";
    static constexpr float kSlowMotion = 0.33333334f;
    static constexpr float kInflateDistance = 1.3f;
    static constexpr float kOutsideWithoutVest = 2.0f;
    static constexpr float kLifeVestLimit = 10.0f;
    static constexpr float kLuggageLimit = 7.0f;
    static constexpr float kStopAdvice = 10.0f;
    static constexpr float kStopLimit = 20.0f;

    int LevelNumber() const override { return 2; }

    // Fields in the order the game knows them.
    engine::Handle<ExplosionManager> explosionManager;  // scene
    bool explosionTriggered = false;
    bool nearbyPassengerExitTriggered = false;
    bool openedWrongExitTriggered = false;
    engine::Handle<Passenger> redirectPassenger;
    bool waterActivationTriggered = false;
    bool callToHeadTriggered = false;
    bool userAtFrontDoorsTriggered = false;
    float lifeVestTimer = 0.0f;
    bool raftAdviceTriggered = false;
    engine::Handle<CallToHeadCollider> myCallToHeadCollider;
    engine::Handle<WaterEffectManager> myWaterEffectManager;
    std::vector<engine::Handle<engine::LODGroup>> passengerLODGroups;
    Box nearLeftOverwing, nearRightOverwing;
    DM6OptimizationPhase currentOptimizationPhase = DM6OptimizationPhase::BeforeStarting;
    engine::Handle<engine::AudioSource> twoDSoundAudioSource;

    template <class F>
    static void Reflect(F& f) {
        DunmereLevelScript::Reflect(f);
        f("explosionManager", &SMForA320UnplannedDitchingDM6bis::explosionManager);
    }

protected:
    void Update() override;
    void BindActors() override;
    bool RulesRun() const override;
    void LevelStep() override;
    void RewindLevel(FatalErrorCause cause) override;

private:
    // A line of "LV6" on a source; in the softened mode the voice stays silent and only the
    // subtitle shows. Negative volume or distance: left as the source has it.
    void SayLine(engine::AudioSource* source, const char* clip, const std::string& italian,
                 const std::string& chinese, float volume = 1.0f, float minDistance = -1.0f);
    void FlightEvents();
    void LifeVestNag();
    void Luggage();
    void WaterReRouting();
    void WrongDoor();
    void CallToHead();
    void CueCrew(const char* clip, const std::string& italian, const std::string& chinese);
    void SeatAndAisleRules();
    void OutsideRules();
    void RaftAdvice();
    void InflateButton();
    void DetailPhases();
    void SwitchPassenger(std::size_t index, bool on);
    bool UserAtDoors1() const;
    bool KeptPassenger(const Passenger& p) const;

    // The leaf request the door-2R error was raised for: the same press does not kill twice.
    std::weak_ptr<Schemas::PersonBehaviorType> wrongDoorLeaf_;
};
