#pragma once
#include <deque>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/scenario/AircraftTrackTypes.h"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine
class DoorWaterEffect;

// An exit door or overwing hatch, on the scene object named after the exit ("1L",
// "LeftOverwing1"). The runtime writes openable; the exit behaviours take the free token
// while they pass and run the timed sequences below.
class Door : public engine::Component {
public:
    static constexpr const char* kOpeningSound = "Sounds/Plane/FloorLevelDoorOpening";
    static constexpr float kOpeningSeconds = 3.0f;
    static constexpr float kForcedOpeningSeconds = 0.5f;

    // "Opened" true, `opening` at once, `open` after 3 s; plays the opening sound.
    void StartOpeningFloorLevel();
    // "Opened" false and `open` false at once; the animator stops after 3 s.
    void StartClosingFloorLevel();
    // Snaps the model to "Opened"; `open` after 0.5 s. Each call starts its own sequence.
    void StartForcingOpenFloorLevel();

    // Fields in the order the game knows them.
    engine::Handle<engine::GameObject> doorModel;   // scene
    engine::Handle<engine::GameObject> handTarget;  // scene
    std::deque<Schemas::Ptr<Schemas::DoorStatusEventType>> statusEventQueue;
    bool openable = false;
    bool opening = false;
    bool open = false;
    bool free = true;
    bool isFloorLevel = false;       // scene
    bool isOnWings = false;          // scene
    bool isPlaceholderOnly = false;  // scene
    engine::Handle<engine::Animator> doorAnimator;
    engine::Handle<engine::AudioSource> doorAudioSource;
    engine::Handle<DoorWaterEffect> myWaterEffectManager;  // none when the door has no jets
    bool isNearFire = false;
    bool isNearDebris = false;
    bool isUnderWater = false;

    template <class F>
    static void Reflect(F& f) {
        f("doorModel", &Door::doorModel)("handTarget", &Door::handTarget)("isFloorLevel", &Door::isFloorLevel)(
            "isOnWings", &Door::isOnWings)("isPlaceholderOnly", &Door::isPlaceholderOnly);
    }

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void SetAnimatorOn(bool on);
    engine::Routine Opening();
    engine::Routine Closing();
    engine::Routine ForcedOpening();
};
