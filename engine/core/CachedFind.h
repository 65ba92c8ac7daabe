#pragma once
#include <cassert>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/World.h"

namespace engine {

// World::Find of one name, asked of the world again only once something Find reads for a
// name may have changed (World::Changes::names): for lookups made many times a frame. A
// name, not a path, since a path's answer reads children lists that the count leaves out.
class CachedFind {
public:
    explicit CachedFind(std::string name) : name_(std::move(name)) { assert(name_.find('/') == std::string::npos); }

    GameObject* operator()(const World& world) {
        if (world.id() != world_ || world.changes().names != names_) {
            found_ = world.Find(name_);
            world_ = world.id();
            names_ = world.changes().names;
        }
        return found_;
    }

private:
    std::string name_;
    std::uint64_t world_ = 0, names_ = 0;
    GameObject* found_ = nullptr;
};

}  // namespace engine
