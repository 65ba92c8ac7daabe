#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "game/scenario/TrackType.h"
#include "game/scenario/binding/TypeBinding.h"

// Limits shared by several tables.
namespace Schemas::binding {

inline std::string Percentage(const double& v) {
    if (!std::isfinite(v)) return "is not a finite number (" + Codec<double>::Format(v) + ")";
    if (v < 0 || v > 100) return "is outside 0..100 (" + Codec<double>::Format(v) + ")";
    return {};
}

inline std::string NonNegative(const double& v) {
    if (!std::isfinite(v)) return "is not a finite number (" + Codec<double>::Format(v) + ")";
    if (v < 0) return "is negative (" + Codec<double>::Format(v) + ")";
    return {};
}

inline std::string NonNegativeCount(const int& v) {
    return v < 0 ? "is negative (" + std::to_string(v) + ")" : std::string();
}

// Playback walks a track's events as queues: each must come no earlier than the one before.
template <class Track, class Event>
typename TypeBinding<Track>::Rule InTimeOrder(OptionalList<Ptr<Event>> Track::*events, std::string_view name) {
    return [events, name](const Track& track, Context& cx) {
        if (!(track.*events)) return;
        const auto& list = *(track.*events);
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (!list[i] || !list[i - 1] || !(list[i]->TimeStamp < list[i - 1]->TimeStamp)) continue;
            cx.FailAt(std::string(name) + "[" + std::to_string(i + 1) + "]/TimeStamp",
                      "earlier than the event before it (" + list[i]->TimeStamp.ToIsoString() + " < " +
                          list[i - 1]->TimeStamp.ToIsoString() + ")");
            return;
        }
    };
}

}  // namespace Schemas::binding
