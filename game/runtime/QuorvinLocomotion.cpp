#include "game/runtime/QuorvinLocomotion.h"

#include "engine/animation/Animator.h"
#include "engine/core/World.h"

using engine::Animator;

namespace {
// A damping time so long that the value holds still.
constexpr float kHold = 1000000.0f;
}  // namespace

QuorvinLocomotion::QuorvinLocomotion(Animator* animator)
    : m_Animator(animator),
      m_SpeedId(Animator::StringToHash("Speed")),
      m_AgularSpeedId(Animator::StringToHash("AngularSpeed")),
      m_DirectionId(Animator::StringToHash("Direction")) {}

void QuorvinLocomotion::Do(float speed, float direction) {
    Animator* a = m_Animator.get();
    if (!a) return;
    float dt = engine::Time::deltaTime();
    engine::AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo(0);
    bool inTransition = a->IsInTransition(0);

    a->SetFloat(m_SpeedId, speed, state.IsName("Locomotion.Idle") ? 0.0f : m_SpeedDampTime, dt);
    bool walking = state.IsName("Locomotion.WalkRun") || inTransition;
    a->SetFloat(m_AgularSpeedId, direction / m_DirectionResponseTime, walking ? m_AnguarSpeedDampTime : 0.0f, dt);
    bool turning = inTransition || state.IsName("Locomotion.TurnOnSpot") || state.IsName("Locomotion.PlantNTurnLeft") ||
                   state.IsName("Locomotion.PlantNTurnRight");
    a->SetFloat(m_DirectionId, direction, turning ? kHold : 0.0f, dt);
}

void QuorvinLocomotion::Stop() {
    Animator* a = m_Animator.get();
    if (!a) return;
    a->SetFloat(m_SpeedId, 0.0f);
    a->SetFloat(m_AgularSpeedId, 0.0f);
    a->SetFloat(m_DirectionId, 0.0f);
}
