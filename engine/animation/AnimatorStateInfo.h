#pragma once
#include <string>
#include <string_view>

#include "engine/animation/AnimatorController.h"

namespace engine {

// A snapshot of one state of a layer, taken by a query; read it in the same frame.
struct AnimatorStateInfo {
    float normalizedTime = 0.0f;  // passes of the state so far (grows past 1)
    float length = 0.0f;          // seconds of one pass; 0 when there is no such state
    bool loop = false;

    // The short name ("Idle"), the full path ("Locomotion.Idle") or the path qualified
    // by the layer ("Base.Locomotion.Idle").
    bool IsName(std::string_view name) const { return layer && layer->StateIsNamed(state, name); }
    std::string_view fullPath() const { return layer ? std::string_view(layer->states[std::size_t(state)].fullPath) : ""; }
    std::string_view shortName() const {
        return layer ? std::string_view(layer->states[std::size_t(state)].shortName) : "";
    }

    const AnimatorLayer* layer = nullptr;
    int state = -1;
};

// A snapshot of the running transition of a layer.
struct AnimatorTransitionInfo {
    float normalizedTime = 0.0f;  // 0 at its start, 1 when the next state takes over
    float duration = 0.0f;        // seconds

    // "Source -> Destination", each side in any form that IsName of a state accepts.
    bool IsName(std::string_view name) const;
    // "Source -> Destination" with short names; empty when no transition runs.
    std::string name() const;

    const AnimatorLayer* layer = nullptr;
    int source = -1;
    int destination = -1;
};

inline bool AnimatorTransitionInfo::IsName(std::string_view n) const {
    if (!layer) return false;
    auto arrow = n.find(" -> ");
    if (arrow == std::string_view::npos) return false;
    return layer->StateIsNamed(source, n.substr(0, arrow)) && layer->StateIsNamed(destination, n.substr(arrow + 4));
}

inline std::string AnimatorTransitionInfo::name() const {
    if (!layer) return {};
    return layer->states[std::size_t(source)].shortName + " -> " + layer->states[std::size_t(destination)].shortName;
}

}  // namespace engine
