/*
 * Replays a parsed script by writing the input due at each Poll into the raw record. Instant
 * events are consumed once through an advancing index, while ranges are tested again on every
 * call. Axis values, the pointer and fingers that are down persist between polls, so time must not
 * run backwards.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <set>

namespace engine {

namespace {
// World time adds up frame times; a little slack keeps "at 12.50" on the frame at 12.5.
constexpr double kSlack = 1e-6;
}  // namespace

ScriptedInput::ScriptedInput(InputScript script) {
    for (const InputEvent& e : script.events()) (e.range ? ranges_ : instants_).push_back(e);
}

void ScriptedInput::Apply(const InputEvent& e, RawInput& raw) {
    // Keys and buttons go only into this poll's record, so an instant press is released in the
    // next frame; axes_, pointer_ and contacts_ outlast it.
    switch (e.kind) {
        case InputEvent::Kind::Key: raw.keys.set(std::size_t(e.key)); break;
        case InputEvent::Kind::Button: raw.buttons.insert(e.name); break;
        case InputEvent::Kind::Axis: axes_[e.name] = e.value; break;
        case InputEvent::Kind::PointerMove: pointer_ = e.position; break;
        case InputEvent::Kind::Pointer:
            if (e.position) pointer_ = e.position;
            raw.mouseButtons[std::size_t(e.index)] = true;
            break;
        case InputEvent::Kind::Touch: {
            auto it = std::find_if(contacts_.begin(), contacts_.end(),
                                   [&](const Contact& c) { return c.fingerId == e.index; });
            if (e.phase == TouchPhase::Began) {
                // Moves and ends for a finger that is not down fall through and are ignored.
                contacts_.push_back({e.index, *e.position, RawContact::State::Down});
            } else if (it != contacts_.end()) {
                it->position = *e.position;
                if (e.phase == TouchPhase::Ended) it->state = RawContact::State::Lifted;
                if (e.phase == TouchPhase::Canceled) it->state = RawContact::State::Canceled;
            }
            break;
        }
    }
}

void ScriptedInput::Poll(double time, RawInput& raw) {
    // Deferred events go ahead of newly due ones, keeping each finger's events in order. The
    // pointers stay valid because instants_ is not changed after construction.
    std::vector<const InputEvent*> due = std::move(deferred_);
    deferred_.clear();
    for (; next_ < instants_.size() && instants_[next_].start <= time + kSlack; ++next_) due.push_back(&instants_[next_]);

    std::set<int> touched;  // fingers that already changed in this frame
    for (const InputEvent* e : due) {
        // One change per finger and poll: if began and ended are both due at 5, the end waits for
        // the next poll.
        if (e->kind == InputEvent::Kind::Touch && !touched.insert(e->index).second) {
            deferred_.push_back(e);
            continue;
        }
        Apply(*e, raw);
    }

    // Ranges hold their input in every frame they cover; a later line wins an axis.
    std::map<std::string, float, std::less<>> axes = axes_;
    for (const InputEvent& e : ranges_) {
        // Both ends use the same slack, so touching ranges such as 1-2 and 2-3 neither overlap nor
        // leave a gap.
        if (e.start > time + kSlack || e.end <= time + kSlack) continue;
        if (e.kind == InputEvent::Kind::Axis)
            axes[e.name] = e.value;
        else
            Apply(e, raw);
    }
    for (auto& [name, value] : axes) raw.axes[name] += value;
    if (pointer_) raw.mousePosition = pointer_;

    for (const Contact& c : contacts_) raw.contacts.push_back({c.fingerId, c.position, c.state});
    // A lifted or canceled contact is reported once and then dropped; one still down is reported
    // again next poll.
    std::erase_if(contacts_, [](const Contact& c) { return c.state != RawContact::State::Down; });
}

}  // namespace engine
