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

void AnimationSystem::Add(Animator& animator) { animators_.emplace_back(&animator); }

void AnimationSystem::UpdateAll(double deltaTime) {
    bool dead = false;
    // By index: an update's hooks may add animators.
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (!a) {
            dead = true;
            continue;
        }
        // Like the per-frame steps, an animator whose destruction is pending sits out.
        if (a->isActiveAndEnabled() && !a->destroyRequested()) a->UpdateAnimation(deltaTime);
    }
    if (dead) std::erase_if(animators_, [](const Handle<Animator>& h) { return !h; });
}

void AnimationSystem::WarnOnce(const std::string& message) {
    if (warned_.insert(message).second) Debug::LogWarning(message);
}

}  // namespace engine
