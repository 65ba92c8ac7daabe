#include "game/runtime/QuorvinLocomotion.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorStateInfo.h"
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
    // Somebody waiting in a queue asks for the stillness its parameters have settled at: the
    // damping would write back the same bits, whatever its times.
    const float angular = direction / m_DirectionResponseTime;
    if (a->FloatRestsAt(m_SpeedId, speed) && a->FloatRestsAt(m_AgularSpeedId, angular) &&
        a->FloatRestsAt(m_DirectionId, direction))
        return;
    float dt = engine::Time::deltaTime();
    engine::AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo(0);
    bool inTransition = a->IsInTransition(0);
    const std::uint8_t kind = KindOf(state);

    a->SetFloat(m_SpeedId, speed, kind & kIdle ? 0.0f : m_SpeedDampTime, dt);
    bool walking = kind & kWalkRun || inTransition;
    a->SetFloat(m_AgularSpeedId, angular, walking ? m_AnguarSpeedDampTime : 0.0f, dt);
    bool turning = inTransition || kind & kTurning;
    a->SetFloat(m_DirectionId, direction, turning ? kHold : 0.0f, dt);
}

std::uint8_t QuorvinLocomotion::KindOf(const engine::AnimatorStateInfo& state) {
    const engine::AnimatorLayer* layer = state.layer;
    if (!layer || state.state < 0 || state.state >= int(layer->states.size())) return 0;
    if (layer != kindsOf_) {
        kindsOf_ = layer;
        kinds_.assign(layer->states.size(), kUnknown);
        lastState_ = -1;
    }
    if (state.state == lastState_) return lastKind_;
    // Each behaviour drives its own locomotion and meets a handful of a layer's states:
    // the naming test is asked of those alone, once each.
    std::uint8_t& kind = kinds_[std::size_t(state.state)];
    if (kind == kUnknown) {
        auto named = [&](std::string_view n) { return layer->StateIsNamed(state.state, n); };
        kind = std::uint8_t((named("Locomotion.Idle") ? kIdle : 0) | (named("Locomotion.WalkRun") ? kWalkRun : 0) |
                            (named("Locomotion.TurnOnSpot") || named("Locomotion.PlantNTurnLeft") ||
                                     named("Locomotion.PlantNTurnRight")
                                 ? kTurning
                                 : 0));
    }
    lastState_ = state.state;
    lastKind_ = kind;
    return kind;
}

void QuorvinLocomotion::Stop() {
    Animator* a = m_Animator.get();
    if (!a) return;
    a->SetFloat(m_SpeedId, 0.0f);
    a->SetFloat(m_AgularSpeedId, 0.0f);
    a->SetFloat(m_DirectionId, 0.0f);
}
