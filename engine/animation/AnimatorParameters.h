#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Math.h"

namespace engine {

// The live values of a controller's parameters, by parameter index. Triggers are bools
// that the transition they start resets.
class AnimatorParameters {
public:
    void Reset(const AnimatorController* controller);

    float GetFloat(int i) const { return values_[std::size_t(i)].f; }
    int GetInt(int i) const { return values_[std::size_t(i)].i; }
    bool GetBool(int i) const { return values_[std::size_t(i)].b; }
    void SetFloat(int i, float v) {
        Slot& s = values_[std::size_t(i)];
        if (s.f != v) Mark(i);
        s.f = v;
        s.velocity = 0.0f;
    }
    // Approaches the target over about dampTime seconds; 0 sets it at once. Inline, with the
    // damping: behaviours damp a walker's parameters every frame.
    void DampFloat(int i, float target, float dampTime, float deltaTime) {
        Slot& v = values_[std::size_t(i)];
        float was = v.f;
        if (dampTime <= 0.0f) {
            v.f = target;
            v.velocity = 0.0f;
        } else {
            v.f = Mathf::SmoothDamp(v.f, target, v.velocity, dampTime, deltaTime);
        }
        if (v.f != was) Mark(i);
    }
    void SetInt(int i, int v) {
        Slot& s = values_[std::size_t(i)];
        if (s.i != v) Mark(i);
        s.i = v;
    }
    void SetBool(int i, bool v) {
        Slot& s = values_[std::size_t(i)];
        if (s.b != v) Mark(i);
        s.b = v;
    }
    // Moves on whenever a value changes: while it holds, so do the conditions.
    std::uint64_t revision() const { return revision_; }
    // Of the parameters in `among` (a bit per index, as AnimatorTransition::reads), those
    // changed after the revision; every bit when the controller has more than the mask holds.
    // Quickest for a revision taken at or after the last call (a layer's scan of the frame before).
    // Inline: every layer of every animator asks it every frame.
    std::uint64_t ChangedSince(std::uint64_t revision, std::uint64_t among) const {
        if (revision == revision_) return 0;
        if (values_.size() > 64) return ~std::uint64_t(0);
        if (values_.size() < 64) among &= (std::uint64_t(1) << values_.size()) - 1;
        // What changed after a revision at or after recentFrom_ changed after recentFrom_ too.
        if (revision >= recentFrom_) among &= recent_;
        recent_ = 0;
        recentFrom_ = revision_;
        std::uint64_t changed = 0;
        for (; among; among &= among - 1) {
            int i = std::countr_zero(among);
            if (values_[std::size_t(i)].changed > revision) changed |= std::uint64_t(1) << i;
        }
        return changed;
    }

    // Whether damping the float toward the target, over any time, leaves it as it is: it holds
    // the target's bits, a finite value, with no velocity left.
    bool RestsAt(int i, float target) const {
        const Slot& s = values_[std::size_t(i)];
        return std::bit_cast<std::uint32_t>(s.f) == std::bit_cast<std::uint32_t>(target) &&
               std::isfinite(target) && std::bit_cast<std::uint32_t>(s.velocity) == 0;
    }

    bool Holds(const AnimatorCondition& c) const;
    bool Holds(const AnimatorTransition& t) const;
    // Resets the triggers that the transition tests: it has used them up.
    void Consume(const AnimatorTransition& t);
    float MotionValue(const MotionSource& m) const { return m.parameter >= 0 ? GetFloat(m.parameter) : m.constant; }

private:
    struct Slot {
        float f = 0.0f;
        int i = 0;
        bool b = false;
        float velocity = 0.0f;  // of the damped approach
        std::uint64_t changed = 0;  // the revision of its last change
    };
    void Mark(int i) {
        values_[std::size_t(i)].changed = ++revision_;
        if (i < 64) recent_ |= std::uint64_t(1) << i;
    }

    std::vector<Slot> values_;
    std::uint64_t revision_ = 0;
    // The parameters changed after revision recentFrom_, the revision at the last ChangedSince:
    // most frames a walker's speed alone moves, so only those need their revisions compared.
    mutable std::uint64_t recent_ = 0, recentFrom_ = 0;
    const AnimatorController* controller_ = nullptr;
};

}  // namespace engine
