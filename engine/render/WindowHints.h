#pragma once
#include <optional>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// What the window draws that no renderer of the scene says. Components that know it
// derive from these alongside Component; the window asks them only when it draws a
// frame, so a run without a window never calls them and cannot depend on them.

// Someone who may sit belted: the seat (its place object) whose belt is fastened round
// them, or null; and the hips it goes round, so that it fits a child as well as a
// grown-up: their middle and the distance between the hip joints, in the world (none when
// their body does not show them).
class SeatBeltWearer {
public:
    struct Hips {
        Vector3 middle;
        float joints = 0;
    };
    virtual const GameObject* FastenedBeltSeat() const = 0;
    virtual std::optional<Hips> BeltedHips() const = 0;

protected:
    ~SeatBeltWearer() = default;
};

// The switch of the cabin's emergency lighting, which the floor-path lights and exit
// signs follow: 0 dark, 1 lit. Scenes without one keep those lit.
class EmergencyLightingSwitch {
public:
    virtual float EmergencyLightingLevel() const = 0;

protected:
    ~EmergencyLightingSwitch() = default;
};

// Whether the aircraft stands on water, so that the ground is drawn as the sea.
class WaterGround {
public:
    virtual bool GroundIsWater() const = 0;

protected:
    ~WaterGround() = default;
};

}  // namespace engine
