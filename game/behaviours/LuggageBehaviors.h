#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "game/cabin/Seat.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/UserControls.h"

namespace engine {
class Animator;
}
class Passenger;
class SimulationManager;

// What luggage does differently per level, by the class name of the running scenario
// manager (generated and editor missions and unknown levels take the default).
struct LuggageLevelRules {
    enum class Shelf { None, FirstChildOfBinDoor, SiblingNamedAfterBinDoor };
    Shelf passengerShelf = Shelf::None;  // where an AI passenger's luggage lies in the bin
    // The bin door's local Euler angles (degrees) at u from 0 (closed) to 1 (open); null:
    // chosen by the door's name.
    std::function<engine::Vector3(float u)> door;
    bool namedWarnings = false;  // the luggagers of the level have their own warnings

    static const LuggageLevelRules& For(std::string_view managerClass);
    static const LuggageLevelRules& For(const SimulationManager* manager);
    // The door's local angles at u, or none when it does not move.
    std::optional<engine::Vector3> DoorAngles(std::string_view doorName, float u) const;
    // The warning for that luggager: clip, Italian and other subtitle.
    struct Warning {
        const char* clip;
        const char* italian;
        const char* other;
    };
    Warning WarningFor(std::string_view luggagerName) const;
};

// The hand luggage every passenger carries, hidden until taken.
inline constexpr const char* kHandLuggagePath =
    "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 R Clavicle/Bip001 R UpperArm/Bip001 R Forearm/"
    "Bip001 R Hand/LuggageHorizontal";

// Lets the passenger's luggage fall: a free copy of the hand model drops under gravity, the
// hand model is hidden and the passenger carries nothing any more.
void DropPassengerLuggage(Passenger& passenger);

// "TakeLuggage": steps into the aisle under the bin, turns to the seat, opens the bin and
// takes the luggage into the right hand.
class TakeLuggageBehavior : public QuorvinBehavior {
public:
    // Fields in the order the game knows them.
    bool completeAfterMoving = false;
    engine::Handle<Passenger> myPassenger;
    engine::Handle<engine::Animator> myAnimator;
    std::string animationName;
    engine::Handle<engine::GameObject> luggage;
    engine::Handle<engine::GameObject> luggageOnShelf;
    engine::Handle<UserControls> myUserControls;
    engine::Handle<engine::GameObject> overheadBinDoor;
    engine::Vector3 targetPos;
    engine::Vector3 startPos;
    float time = 0.0f;
    SeatRef underLuggageSeat;
    bool animationStarted = false;

    void SafelyDestroy() override;

protected:
    void Start() override;
    void Update() override;

private:
    void Turn(engine::Animator& animator);
    // Whether targetPos is chosen: a zero vector is a real place (the middle of a single
    // aisle at z 0), so it cannot stand for "not yet".
    bool targetChosen_ = false;
};

// "DropLuggage": the luggage falls on the first frame; done on the next.
class DropLuggageBehavior : public QuorvinBehavior {
public:
    engine::Handle<Passenger> myPassenger;
    engine::Handle<engine::GameObject> luggage;

protected:
    void Start() override;
    void Update() override;
};

// "WarnLuggager": shouts at the luggage carrier named by `target`, who drops the luggage
// 2.5 s later; done once the carrier carries nothing.
class WarnLuggagerBehavior : public QuorvinBehavior {
public:
    static constexpr float kDropDelay = 2.5f;

    engine::Handle<engine::AudioSource> myAudioSource;
    engine::Handle<Passenger> luggager;

    void SafelyDestroy() override;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine WarnAndDrop();
};
