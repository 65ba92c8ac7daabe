#pragma once
#include <cassert>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

// Which members of a pass's list sit on each transform, so that a pass finds the members on
// the transforms that changed. A transform is watched before its members are added, and its
// Transform::watchId() leads to them.
template <class T>
class TransformMembers {
public:
    void Add(const Transform& t, T& member) {
        assert(t.watchId());
        if (t.watchId() >= members_.size()) members_.resize(t.watchId() + 1);
        members_[t.watchId()].push_back(&member);
    }
    // Before the transform lets its id go: its components go first.
    void Remove(const Transform& t, T& member) { std::erase(members_[t.watchId()], &member); }
    // Each member on a transform that may have changed since the watcher last took them
    // (World::TakeChangedIds): the ids lead here without reading the transforms.
    template <class F>
    void TakeChanged(World& world, int watcher, F&& f) const {
        world.TakeChangedIds(watcher, [&](std::uint32_t id) {
            if (id < members_.size())
                for (T* member : members_[id]) f(*member);
        });
    }

private:
    std::vector<std::vector<T*>> members_;  // by Transform::watchId()
};

}  // namespace engine
