#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

AnimationSystem::AnimationSystem(World& world) : world_(world) {
    world_.AddSystem(FramePhase::Animation, [this] { UpdateAll(world_.time().deltaTime); });
}

std::shared_ptr<const AnimatorController> AnimationSystem::LoadController(std::string_view resourcePath) {
    std::string key(resourcePath);
    if (auto it = controllers_.find(key); it != controllers_.end()) return it->second;
    auto result = AnimatorController::Load(resourcePath);
    if (!result.controller) Debug::LogError(result.error);
    controllers_.emplace(key, result.controller);
    return result.controller;
}

void AnimationSystem::Add(Animator& animator) {
    animator.serial_ = joined_++;
    if (animators_.size() >= pruneAt_) {
        std::erase_if(animators_, [](const Handle<Animator>& h) { return !h; });
        pruneAt_ = std::max<std::size_t>(64, animators_.size() * 2);
    }
    animators_.emplace_back(&animator);
}

std::size_t AnimationSystem::animatorCount() const {
    return std::size_t(std::count_if(animators_.begin(), animators_.end(), [](const Handle<Animator>& h) { return bool(h); }));
}

void AnimationSystem::Activate(Animator& animator) {
    auto at = std::lower_bound(on_.begin(), on_.end(), animator.serial_,
                               [](const Animator* a, std::uint64_t serial) { return a->serial_ < serial; });
    if (at != on_.end() && *at == &animator) return;
    const std::ptrdiff_t i = at - on_.begin();
    on_.insert(at, &animator);
    // One switched on behind the phase's place waits for the next frame, as it always did.
    if (updating_ && i <= cursor_) ++cursor_;
}

void AnimationSystem::Deactivate(Animator& animator) {
    auto at = std::lower_bound(on_.begin(), on_.end(), animator.serial_,
                               [](const Animator* a, std::uint64_t serial) { return a->serial_ < serial; });
    if (at == on_.end() || *at != &animator) return;
    const std::ptrdiff_t i = at - on_.begin();
    on_.erase(at);
    if (updating_ && i <= cursor_) --cursor_;
}

void AnimationSystem::UpdateAll(double deltaTime) {
    updating_ = true;
    // By place: an update's hooks may switch animators on and off, and add them.
    for (cursor_ = 0; cursor_ < std::ptrdiff_t(on_.size()); ++cursor_) {
        Animator* a = on_[std::size_t(cursor_)];
        // Like the per-frame steps, an animator whose destruction is pending sits out. Being
        // here it is active and enabled: the world calls OnDisable as either switch goes off.
        if (!a->destroyRequested()) a->UpdateAnimation(deltaTime);
    }
    updating_ = false;
}

void AnimationSystem::WarnOnce(const std::string& message) {
    if (warned_.insert(message).second) Debug::LogWarning(message);
}

}  // namespace engine
