#pragma once
// Small readers of the played scenario: absent lists read as empty, event times and the
// interpolation between two events.
#include <deque>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Math.h"
#include "game/scenario/EmergencyScenarioType.h"

namespace ScenarioTracks {

template <class T>
const std::vector<T>& Items(const Schemas::OptionalList<T>& list) {
    static const std::vector<T> none;
    return list ? *list : none;
}

// A queue of a track's events in document order.
template <class Event>
std::deque<Schemas::Ptr<Event>> QueueOf(const Schemas::OptionalList<Schemas::Ptr<Event>>& events) {
    const auto& v = Items(events);
    return std::deque<Schemas::Ptr<Event>>(v.begin(), v.end());
}

inline bool Due(const Schemas::TrackEventType& e, engine::DateTime now) { return e.TimeStamp <= now; }

// How far the clock is from event a to event b, clamped to 0..1, in single precision.
inline float Fraction(const Schemas::TrackEventType& a, const Schemas::TrackEventType& b, engine::DateTime now) {
    double span = b.TimeStamp.SecondsSince(a.TimeStamp);
    if (span <= 0.0) return 1.0f;
    return engine::Mathf::Clamp01(float(now.SecondsSince(a.TimeStamp) / span));
}

// The value of a scalar track at the index: interpolated towards the next event, or the
// last event's value once the index is at the last event.
template <class Event, class Value>
float ValueAt(const std::vector<Schemas::Ptr<Event>>& events, int index, Value Event::*field, engine::DateTime now) {
    if (events.empty()) return 0.0f;
    int last = int(events.size()) - 1;
    if (index < 0) index = 0;
    if (index >= last) return float((*events[std::size_t(last)]).*field);
    const Event& a = *events[std::size_t(index)];
    const Event& b = *events[std::size_t(index) + 1];
    return engine::Mathf::Lerp(float(a.*field), float(b.*field), Fraction(a, b, now));
}

}  // namespace ScenarioTracks
