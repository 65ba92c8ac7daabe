#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Object.h"

namespace engine {

class Animator;
class World;

// The animation layer of one world (world.Service<AnimationSystem>()): the controllers
// read so far, and every animator, updated in creation order in the Animation phase.
class AnimationSystem {
public:
    explicit AnimationSystem(World& world);
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // A controller by resource path, read once per world; null after one logged error
    // naming the file when it is missing or malformed.
    std::shared_ptr<const AnimatorController> LoadController(std::string_view resourcePath);

    // Animators join when they wake; destroyed ones drop out by themselves.
    void Add(Animator& animator);
    // One Animation phase: every active and enabled animator, in the order they joined.
    void UpdateAll(double deltaTime);
    std::size_t animatorCount() const;

    // An animator switched on (OnEnable) and off (OnDisable): the phase walks only those on,
    // so a cabin of animators culled by distance costs nothing.
    void Activate(Animator& animator);
    void Deactivate(Animator& animator);

    // Logs a warning the first time it is given (a misnamed parameter would flood the log).
    void WarnOnce(const std::string& message);

private:
    World& world_;
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
    std::vector<Handle<Animator>> animators_;  // as they joined; dead ones dropped now and then
    std::size_t pruneAt_ = 64;
    std::uint64_t joined_ = 0;
    // Those switched on, in the order they joined (by Animator::serial_); the phase's place
    // in it follows what its hooks switch on and off before or after that place.
    std::vector<Animator*> on_;
    std::ptrdiff_t cursor_ = 0;
    bool updating_ = false;
    std::unordered_set<std::string> warned_;
};

}  // namespace engine
