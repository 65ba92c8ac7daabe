#include "engine/animation/AnimatorParameters.h"

#include "engine/core/Math.h"

namespace engine {

void AnimatorParameters::Reset(const AnimatorController* controller) {
    ++revision_;
    controller_ = controller;
    values_.clear();
    if (!controller) return;
    for (auto& p : controller->parameters()) {
        Slot v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        values_.push_back(v);
    }
}

void AnimatorParameters::DampFloat(int i, float target, float dampTime, float deltaTime) {
    Slot& v = values_[std::size_t(i)];
    float was = v.f;
    if (dampTime <= 0.0f) {
        v.f = target;
        v.velocity = 0.0f;
    } else {
        v.f = Mathf::SmoothDamp(v.f, target, v.velocity, dampTime, deltaTime);
    }
    if (v.f != was) ++revision_;
}

bool AnimatorParameters::Holds(const AnimatorCondition& c) const {
    const Slot& v = values_[std::size_t(c.parameter)];
    bool isInt = controller_->parameters()[std::size_t(c.parameter)].type == AnimatorParameterType::Int;
    using Mode = AnimatorCondition::Mode;
    switch (c.mode) {
        case Mode::If: return v.b;
        case Mode::IfNot: return !v.b;
        case Mode::Greater: return isInt ? float(v.i) > c.threshold : v.f > c.threshold;
        case Mode::Less: return isInt ? float(v.i) < c.threshold : v.f < c.threshold;
        case Mode::Equals: return float(v.i) == c.threshold;
        case Mode::NotEqual: return float(v.i) != c.threshold;
    }
    return false;
}

bool AnimatorParameters::Holds(const AnimatorTransition& t) const {
    for (auto& c : t.conditions)
        if (!Holds(c)) return false;
    return true;
}

void AnimatorParameters::Consume(const AnimatorTransition& t) {
    for (auto& c : t.conditions)
        if (controller_->parameters()[std::size_t(c.parameter)].type == AnimatorParameterType::Trigger &&
            values_[std::size_t(c.parameter)].b) {
            values_[std::size_t(c.parameter)].b = false;
            ++revision_;
        }
}

}  // namespace engine
