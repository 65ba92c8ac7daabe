#pragma once
#include "engine/core/Object.h"

namespace engine {
class Animator;
}

// Drives a character's locomotion parameters "Speed", "AngularSpeed" and "Direction" from
// a wanted speed and turn, damped the way the locomotion states expect. Owned by whoever
// makes it (a behaviour, the player's controls).
class QuorvinLocomotion {
public:
    explicit QuorvinLocomotion(engine::Animator* animator);

    // speed in m/s; direction in degrees (positive to the right).
    void Do(float speed, float direction);
    // All three parameters to 0 at once.
    void Stop();

    // Fields in the order the game knows them.
    engine::Handle<engine::Animator> m_Animator;
    int m_SpeedId;
    int m_AgularSpeedId;
    int m_DirectionId;
    float m_SpeedDampTime = 0.1f;
    float m_AnguarSpeedDampTime = 0.25f;
    float m_DirectionResponseTime = 0.2f;
};
