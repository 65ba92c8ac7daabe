#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorHooks.h"
#include "engine/animation/AnimatorParameters.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/animation/LayerPlayer.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class AnimationSystem;

enum class AvatarIKGoal { LeftHand, RightHand };

enum class AnimatorCullingMode {
    AlwaysAnimate,
    CullCompletely,  // not updated while off screen (headless: always on screen)
};

// The state machine of one animated object, playing a controller read from the assets.
// It advances in the frame's Animation phase, after the per-frame steps, routines and
// navigation agents, so parameters set there are seen by the same frame's update and its
// root-motion hooks see where the agents have walked this frame. Switched off, it keeps its
// state, time and parameters and moves nothing.
//
// In scene files: {"type": "Animator", "controller": "Animation/Door"}.
class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::string controllerPath) : controllerPath_(std::move(controllerPath)) {}

    template <class F>
    static void Reflect(F& f) {
        f("controller", &Animator::controllerPath_);
    }

    static int StringToHash(std::string_view name) { return AnimatorHash(name); }

    // --- controller
    const std::string& controllerPath() const { return controllerPath_; }
    // Loads a controller by resource path and starts over at its entry states with default
    // parameters; false (and one logged error naming the file) when it cannot be read.
    bool SetController(std::string_view resourcePath);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    // --- parameters, by name or by id (StringToHash). An unknown name or a type mismatch
    // logs one warning and changes nothing.
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    // Moves toward value over about dampTime seconds of deltaTime steps; 0 sets at once.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    // Inline, as SetInteger by id: behaviours drive walkers by these every frame.
    void SetFloat(int id, float value, float dampTime, float deltaTime) {
        if (int i = Parameter({id, {}}, AnimatorParameterType::Float); i >= 0) {
            params_.DampFloat(i, value, dampTime, deltaTime);
            Changed();
        }
    }
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    // By a name and its id (StringToHash) worked out beforehand: GetFloat(name) without the hashing.
    float GetFloat(int id, std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value) {
        if (int i = Parameter({id, {}}, AnimatorParameterType::Int); i >= 0) {
            params_.SetInt(i, value);
            Changed();
        }
    }
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    // A trigger reads as a bool: set until the transition it starts consumes it.
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);

    // --- layers (0 is the base layer)
    int layerCount() const { return controller_ ? int(controller_->layers().size()) : 0; }
    int GetLayerIndex(std::string_view name) const { return controller_ ? controller_->FindLayer(name) : -1; }
    // During a transition the current state is its source and the next state its destination.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const {
        const LayerPlayer* p = Layer(layer);
        if (!p) return {};
        const AnimatorLayer& l = controller_->layers()[std::size_t(layer)];
        const AnimatorState& s = l.states[std::size_t(p->current())];
        return {float(p->currentTime() / s.length), s.length, s.loop, &l, p->current()};
    }
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const {
        const LayerPlayer* p = Layer(layer);
        return p && p->inTransition();
    }
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    // Whether setting the float to the value, damped or not, changes nothing: it holds that
    // value with no damping under way. False for a parameter it lacks, which a set warns of.
    bool FloatRestsAt(int id, float value) const {
        const int i = controller_ ? controller_->FindParameter(id) : -1;
        return i >= 0 && controller_->parameters()[std::size_t(i)].type == AnimatorParameterType::Float &&
               params_.RestsAt(i, value);
    }

    // Moves on with every update, change of controller and change of a parameter: while it
    // stands, every query of layers and parameters answers as it did.
    std::uint64_t revision() const { return updates_ + params_.revision(); }
    // Rejoins the component to the late steps (Component::RejoinLateUpdate) once the revision
    // moves: one that follows the animator sits out the frames it stands. On a state change,
    // only once the base layer enters another state or starts a transition, or the
    // controller changes: one that follows the state alone sits out the frames it holds.
    void RejoinOnChange(Component& follower);
    void RejoinOnStateChange(Component& follower) {
        rejoinOnState_.emplace_back(&follower);
        stateFollowed_ = true;
    }
    // Where a layer stands, for engine layers that follow it every frame; null without it.
    const LayerPlayer* player(int layer) const {
        return layer >= 0 && layer < int(layers_.size()) ? &layers_[std::size_t(layer)] : nullptr;
    }

    // --- commands, carried out by the layer's next update (this frame's, when called
    // before the Animation phase). A state is named by full path or unique short name;
    // layer -1 takes the first layer that has it.
    // Jumps to the state; without a time, does nothing when it is already current.
    void Play(std::string_view state, int layer = -1, std::optional<float> normalizedTime = std::nullopt);
    // Blends from the current state over normalizedDuration passes of it; 0 switches at once.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1);

    // --- root motion of the last update (base layer), in world space
    Vector3 deltaPosition() const { return deltaPosition_; }
    Quaternion deltaRotation() const { return deltaRotation_; }
    // Where the motion takes the object: its placement before the update plus the delta.
    Vector3 rootPosition() const { return rootPosition_; }
    Quaternion rootRotation() const { return rootRotation_; }

    // --- inverse kinematics goals, set by AnimatorIKHandler components each update
    void SetIKPosition(AvatarIKGoal goal, Vector3 p) { Goal(goal).position = p; }
    void SetIKRotation(AvatarIKGoal goal, Quaternion q) { Goal(goal).rotation = q; }
    void SetIKPositionWeight(AvatarIKGoal goal, float w) {
        Goal(goal).positionWeight = Mathf::Clamp01(w);
        weighted_ = true;
    }
    void SetIKRotationWeight(AvatarIKGoal goal, float w) {
        Goal(goal).rotationWeight = Mathf::Clamp01(w);
        weighted_ = true;
    }
    Vector3 GetIKPosition(AvatarIKGoal goal) const { return Goal(goal).position; }
    Quaternion GetIKRotation(AvatarIKGoal goal) const { return Goal(goal).rotation; }
    float GetIKPositionWeight(AvatarIKGoal goal) const { return Goal(goal).positionWeight; }
    float GetIKRotationWeight(AvatarIKGoal goal) const { return Goal(goal).rotationWeight; }
    void SetLookAtWeight(float w) {
        lookAtWeight_ = Mathf::Clamp01(w);
        weighted_ = true;
    }
    void SetLookAtPosition(Vector3 p) { lookAtPosition_ = p; }
    float lookAtWeight() const { return lookAtWeight_; }
    Vector3 lookAtPosition() const { return lookAtPosition_; }

    // --- culling
    AnimatorCullingMode cullingMode() const { return cullingMode_; }
    void SetCullingMode(AnimatorCullingMode m) { cullingMode_ = m; }
    // Reported by the drawing backend; headless runs never change it.
    bool isVisible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }

    // One update by deltaTime seconds: layers, root motion, IK. The animation system calls
    // it in the Animation phase for every active and enabled animator.
    void UpdateAnimation(double deltaTime);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;

    struct IKGoal {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
    };
    // The hook components of the object, found again whenever its component list changes.
    struct Hooks {
        std::uint64_t revision = ~std::uint64_t(0);  // of the object's component list
        std::vector<std::pair<Component*, AnimatorMoveHandler*>> move;
        std::vector<std::pair<Component*, AnimatorIKHandler*>> ik;
    };

    IKGoal& Goal(AvatarIKGoal g) { return ik_[g == AvatarIKGoal::LeftHand ? 0 : 1]; }
    const IKGoal& Goal(AvatarIKGoal g) const { return ik_[g == AvatarIKGoal::LeftHand ? 0 : 1]; }
    struct ParameterKey {
        int id;
        std::string_view name;  // empty when the caller gave an id
    };
    // Index of the parameter, or -1 after one warning when absent or of another type. Inline
    // up to the warning: behaviours set and read parameters many times a frame.
    int Parameter(ParameterKey key, AnimatorParameterType type, bool orTrigger = false) const {
        if (controller_) {
            const int i = controller_->FindParameter(key.id);
            if (i >= 0) {
                const AnimatorParameter& p = controller_->parameters()[std::size_t(i)];
                if ((key.name.empty() || p.name == key.name) &&
                    (p.type == type || (orTrigger && p.type == AnimatorParameterType::Trigger)))
                    return i;
            }
        }
        return BadParameter(key, type);
    }
    int BadParameter(ParameterKey key, AnimatorParameterType type) const;
    // The layer's player, or null (after one warning when there is a controller).
    const LayerPlayer* Layer(int layer) const {
        if (controller_ && layer >= 0 && layer < int(layers_.size())) return &layers_[std::size_t(layer)];
        return BadLayer(layer);
    }
    const LayerPlayer* BadLayer(int layer) const;
    int ResolveLayer(std::string_view state, int layer, int& stateIndex) const;
    void RefreshHooks();
    // Both say whether a hook ran: the first to run need not ask if the object is active.
    bool ApplyRootMotion(RootMotionStep step);
    void RunIK(bool called);
    // Whether a hook on the object (active and enabled) runs, once `called` some hook ran in
    // this update. Till one has, the object is as active as the phase found it: it updates only
    // animators between OnEnable and OnDisable. Its flag is a line of the object read for little.
    static bool Hooked(const Component& hook, bool called);
    void Warn(const std::string& message) const;
    // After anything that may move the revision.
    void Changed() {
        if (followed_ && revision() != rejoinAt_) {
            Rejoin(rejoin_);
            followed_ = false;
        }
    }
    static void Rejoin(std::vector<Handle<Component>>& followers);

    // What every update reads comes first, together: a cabin's animators all update every
    // frame, and each line of one they touch is one more miss.
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<LayerPlayer> layers_;
    AnimatorParameters params_;
    std::uint64_t updates_ = 0;  // and changes of controller
    Hooks hooks_;
    // The transform's world stamp when the last update without root motion read it (valid
    // while stillRead_): a still update on a transform that has not moved since works out the
    // four values below as that one did, so it keeps them. A standing crowd reads nothing.
    std::uint32_t stillStamp_ = 0;
    bool stillRead_ = false;
    // Some IK or look-at weight may be other than 0: set since the update last cleared them.
    bool weighted_ = false;
    AnimatorCullingMode cullingMode_ = AnimatorCullingMode::AlwaysAnimate;
    bool visible_ = true;
    // Whether rejoin_ and rejoinOnState_ hold anyone: the lists themselves are read only then.
    bool followed_ = false, stateFollowed_ = false;

    Vector3 deltaPosition_;
    Quaternion deltaRotation_;
    Vector3 rootPosition_;
    Quaternion rootRotation_;

    std::vector<Handle<Component>> rejoin_;  // each sat out at revision rejoinAt_
    std::uint64_t rejoinAt_ = 0;
    std::vector<Handle<Component>> rejoinOnState_;  // each sat out in the base layer's state

    IKGoal ik_[2];
    float lookAtWeight_ = 0.0f;
    Vector3 lookAtPosition_;

    std::string controllerPath_;
    AnimationSystem* system_ = nullptr;  // once awake
    std::uint64_t serial_ = 0;           // its place among the system's animators
};

}  // namespace engine
