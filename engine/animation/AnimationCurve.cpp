/*
 * Evaluates a keyed curve with cubic Hermite segments and converts it to and from JSON. The
 * constructor sorts the keys, and Evaluate's binary search depends on that order. Read fills in
 * missing slopes before it builds the curve, so evaluation needs no separate linear case.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys with equal times keep their given order; together they form a jump.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The checks above leave a time strictly between first and last key, so next is neither begin
    // nor end.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    float span = b.time - a.time;
    if (span <= 0) return b.value;
    // The tangents are per unit of time, hence the factor span below. Keys (0, 0) and (2, 4) with
    // slopes 2 give at time 1: 0.5 + 2 - 0.5 = 2.
    float t = (time - a.time) / span, t2 = t * t, t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

// Every error returns before the assignment at the end, so a malformed list leaves out unchanged.
void FieldCodec<AnimationCurve>::Read(const Json& j, AnimationCurve& out, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected a curve: a list of [time, value(, inTangent, outTangent)]");
    std::vector<Keyframe> keys;
    std::vector<bool> sloped;
    for (const Json& k : j) {
        bool ok = k.is_array() && (k.size() == 2 || k.size() == 4);
        for (std::size_t i = 0; ok && i < k.size(); ++i) ok = k[i].is_number();
        if (!ok) return ctx.Error("a curve key must be [time, value] or [time, value, inTangent, outTangent]");
        Keyframe key{k[0].get<float>(), k[1].get<float>()};
        if (k.size() == 4) {
            key.inTangent = k[2].get<float>();
            key.outTangent = k[3].get<float>();
        }
        keys.push_back(key);
        sloped.push_back(k.size() == 4);
    }
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) return ctx.Error("curve keys must be in time order");
    auto slope = [&](std::size_t a, std::size_t b) {
        float dt = keys[b].time - keys[a].time;
        // Two keys at the same time have no finite slope; 0 avoids the division.
        return dt > 0 ? (keys[b].value - keys[a].value) / dt : 0.0f;
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (sloped[i]) continue;
        keys[i].inTangent = i > 0 ? slope(i - 1, i) : 0.0f;
        keys[i].outTangent = i + 1 < keys.size() ? slope(i, i + 1) : 0.0f;
    }
    out = AnimationCurve(std::move(keys));
}

Json FieldCodec<AnimationCurve>::Write(const AnimationCurve& c) {
    Json a = Json::array();
    // Slopes are written for every key, so reading the result back keeps them instead of deriving
    // new ones.
    for (auto& k : c.keys()) a.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
    return a;
}

}  // namespace engine
