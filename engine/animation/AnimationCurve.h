#pragma once
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

// One key of a curve: a value at a time and the slopes with which the curve arrives
// and leaves.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// A value over time set on a scene object (a shake strength over seconds): cubic
// Hermite segments between keys, held at the first and last key outside them.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return int(keys_.size()); }

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

// In files a list of keys, each [time, value] or [time, value, inTangent, outTangent].
// Keys given without slopes run straight to their neighbours (a piecewise linear curve).
template <>
struct FieldCodec<AnimationCurve> {
    static void Read(const Json& j, AnimationCurve& out, LoadContext& ctx);
    static Json Write(const AnimationCurve& c);
    static void Copy(const AnimationCurve& src, AnimationCurve& dst, const CloneMap&) { dst = src; }
};

}  // namespace engine
