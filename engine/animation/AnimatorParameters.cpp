/*
 * Holds the current parameter values of one animator, one slot per controller parameter in the
 * same order, so a condition's index serves both lists. Reset fills the slots from the defaults,
 * Holds tests a transition against them, and Consume clears the triggers it used.
 */
#include "engine/animation/AnimatorParameters.h"

#include <bit>

#include "engine/core/Math.h"

namespace engine {

void AnimatorParameters::Reset(const AnimatorController* controller) {
    // Moves on even for a null controller and never restarts, so an earlier revision is not met
    // again.
    ++revision_;
    // Every value changes at this revision: a revision taken before it asks about all of them.
    recent_ = 0;
    recentFrom_ = revision_;
    controller_ = controller;
    values_.clear();
    if (!controller) return;
    for (auto& p : controller->parameters()) {
        Slot v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        v.changed = revision_;
        values_.push_back(v);
    }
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
    // All conditions must hold; a transition without conditions passes.
    for (auto& c : t.conditions)
        if (!Holds(c)) return false;
    return true;
}

void AnimatorParameters::Consume(const AnimatorTransition& t) {
    // A trigger that is not set, as under IfNot, is skipped and not marked as changed.
    for (auto& c : t.conditions)
        if (controller_->parameters()[std::size_t(c.parameter)].type == AnimatorParameterType::Trigger &&
            values_[std::size_t(c.parameter)].b) {
            values_[std::size_t(c.parameter)].b = false;
            Mark(c.parameter);
        }
}

}  // namespace engine
