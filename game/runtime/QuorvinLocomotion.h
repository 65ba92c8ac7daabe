#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class Animator;
struct AnimatorLayer;
struct AnimatorStateInfo;
}

// Drives a character's locomotion parameters "Speed", "AngularSpeed" and "Direction" from
// a wanted speed and turn, damped the way the locomotion states expect. Owned by whoever
// makes it (a behaviour, the player's controls). Line-aligned: what a walker's every frame
// reads of it then sits on one cache line.
class alignas(64) QuorvinLocomotion {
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

private:
    // What Do tells apart of the base layer's current state, kept for each state it met.
    // A controller is never changed once read, so a layer's answers stand (the world's
    // animation system keeps every controller it loaded for as long as the world lives).
    enum : std::uint8_t { kIdle = 1, kWalkRun = 2, kTurning = 4, kUnknown = 0x80 };
    std::uint8_t KindOf(const engine::AnimatorStateInfo& state);
    const engine::AnimatorLayer* kindsOf_ = nullptr;
    // The state met last and its kind: a walker stays in one for many frames, and the kinds
    // per state are a heap block of their own.
    int lastState_ = -1;
    std::uint8_t lastKind_ = 0;
    std::vector<std::uint8_t> kinds_;
};
