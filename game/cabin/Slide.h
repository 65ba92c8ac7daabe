#pragma once
#include <deque>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/scenario/AircraftTrackTypes.h"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine
class RaftSeat;

// The slide or slide-raft of an exit. It deploys once, in the first frame in which a
// person has asked for it and the scenario allows it, and then rests on the ground
// ("TerrainAttachedObjects"), which moves under the still aircraft.
class Slide : public engine::Component {
public:
    static constexpr const char* kDeploymentSound = "Sounds/Plane/SlideDeployment";
    static constexpr float slideHeight = 0.5f;          // metres
    static constexpr float kPreSlideSeconds = 1.5f;
    static constexpr float kDeployPollSeconds = 0.2f;
    static constexpr float kMaxTiltRise = 0.005f;       // radians per frame
    static constexpr float kMinTiltChange = 0.0001f;    // radians

    // The first free place in row-then-column order; one the player stands in counts as
    // free only for the player. None without places.
    RaftSeat* GetFirstFreeSeat(bool isUser) const;
    // The free place nearest in floor distance (the first in order wins a tie), taken at
    // once: its token is cleared and its collider stops being a trigger.
    RaftSeat* GetAndLockCloserFreeSeat(engine::Vector3 position);
    RaftSeat* GetCloserFreeSeat(engine::Vector3 position) const;
    // Whether the nearest place, free or not, is free.
    bool IsCloserSeatFree(engine::Vector3 position) const;

    // Fields in the order the game knows them.
    std::deque<Schemas::Ptr<Schemas::SlideStatusEventType>> statusEventQueue;
    bool deployable = false;
    bool deployingRequested = false;
    bool deployed = false;
    bool free = true;
    engine::Handle<engine::GameObject> slideGameObject;  // scene: the slide model
    engine::Handle<engine::Animator> slideAnimator;
    engine::Handle<engine::GameObject> slideCollider;    // the model's child "SlideCollider"
    std::vector<engine::Handle<RaftSeat>> seatPlaces;    // sorted; empty without "Seats"
    bool isDeploying = false;
    engine::Handle<engine::AudioSource> myAudioSource;
    float slideWidth = 0.0f;
    float slideY = 0.0f;
    float prevAlphaX = 0.0f;
    engine::Handle<engine::GameObject> terrain;
    bool isOnWings = false;

    template <class F>
    static void Reflect(F& f) {
        f("slideGameObject", &Slide::slideGameObject);
    }

protected:
    void Start() override;
    void Update() override;

private:
    void FindSeatPlaces();
    void RestOnGround();
    void BeginDeploying();
    void PlayDeploymentSound();
    engine::Routine Deploy();
    RaftSeat* Closest(engine::Vector3 position, bool freeOnly) const;
};
