#pragma once
#include <unordered_map>
#include <vector>

#include "engine/core/Transform.h"

namespace engine {

// Which members of a pass's list sit on each transform, so that a pass handed the transforms
// that changed (World::TakeChanged) finds the members to look at.
template <class T>
class TransformMembers {
public:
    void Add(const Transform& t, T& member) { members_[&t].push_back(&member); }
    void Remove(const Transform& t, T& member) {
        auto it = members_.find(&t);
        std::erase(it->second, &member);
        if (it->second.empty()) members_.erase(it);
    }
    // Each member on one of the transforms.
    template <class F>
    void ForEachOn(const std::vector<Transform*>& transforms, F&& f) const {
        for (const Transform* t : transforms)
            if (auto it = members_.find(t); it != members_.end())
                for (T* member : it->second) f(*member);
    }

private:
    std::unordered_map<const Transform*, std::vector<T*>> members_;
};

}  // namespace engine
