#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine::ui {

// A widget's event (a click, a changed value) with listeners set in code. Listeners run
// in the order added; a listener added with an owner is skipped once the owner is gone,
// so a handler never calls into a destroyed component.
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    ListenerId AddListener(Listener fn) { return Add(nullptr, std::move(fn)); }
    ListenerId AddListener(const Object& owner, Listener fn) { return Add(owner.lifetime(), std::move(fn)); }
    void RemoveListener(ListenerId id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { entries_.clear(); }
    int listenerCount() const { return int(entries_.size()); }

    // Runs the listeners there were when it was called, even if one of them replaces them.
    void Invoke(Args... args) {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (!e.owner || e.owner->alive) e.fn(args...);
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Lifetime> owner;
        Listener fn;
    };
    ListenerId Add(std::shared_ptr<Lifetime> owner, Listener fn) {
        entries_.push_back({++lastId_, std::move(owner), std::move(fn)});
        return lastId_;
    }

    std::vector<Entry> entries_;
    ListenerId lastId_ = 0;
};

}  // namespace engine::ui
