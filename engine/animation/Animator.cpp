/*
 * Runs one object's animator controller: it keeps the parameter values and one player per layer,
 * advances them each frame, and applies the resulting root motion. Awake joins the
 * AnimationSystem, OnEnable and OnDisable enter and leave the list its phase walks, and that phase
 * calls UpdateAnimation. Setters change parameters at once, while Play and CrossFade queue
 * requests on a layer. Components can wait for a change and are sent back to their late update
 * when the controller or the followed state changes.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

CABINDRILL_COMPONENT(Animator);

namespace {

using Type = AnimatorParameterType;

// Worded with the article, to fit BadParameter's sentence "is an int, not a float".
std::string_view TypeName(Type t) {
    switch (t) {
        case Type::Float: return "a float";
        case Type::Int: return "an int";
        case Type::Bool: return "a bool";
        case Type::Trigger: return "a trigger";
    }
    return "?";
}

}  // namespace

void Animator::Awake() {
    // Joining twice would list the animator twice and give it a new serial, which the system's
    // sorted list depends on.
    if (!system_) {
        system_ = &world().Service<AnimationSystem>();
        system_->Add(*this);
    }
    // A controller set before waking wins over the path. The copy matters: SetController assigns
    // controllerPath_ and then still reads its argument, which must not point into that same
    // string.
    if (!controller_ && !controllerPath_.empty()) SetController(std::string(controllerPath_));
}

void Animator::OnEnable() {
    if (system_) system_->Activate(*this);
}

void Animator::OnDisable() {
    if (system_) system_->Deactivate(*this);
    // Clears the last frame's motion, so that nobody reads it as current while the animator is
    // off.
    deltaPosition_ = Vector3::zero();
    deltaRotation_ = Quaternion::identity();
}

bool Animator::SetController(std::string_view resourcePath) {
    controllerPath_ = std::string(resourcePath);
    auto c = world().Service<AnimationSystem>().LoadController(resourcePath);
    // A failed load passes null on, which drops the previous controller too; the path stays
    // recorded.
    SetController(c);
    return c != nullptr;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    ++updates_;
    controller_ = std::move(controller);
    params_.Reset(controller_.get());
    layers_.clear();
    if (controller_) {
        layers_.resize(controller_->layers().size());
        // layers_[i] plays controller_->layers()[i]. The update and the state queries index both
        // with the same number, so the two lists must be rebuilt together.
        for (std::size_t i = 0; i < layers_.size(); ++i) layers_[i].Reset(controller_->layers()[i]);
    }
    deltaPosition_ = Vector3::zero();
    deltaRotation_ = Quaternion::identity();
    Changed();
    // The state these followers were waiting on no longer exists, so they are released now.
    Rejoin(rejoinOnState_);
    stateFollowed_ = false;
}

void Animator::RejoinOnChange(Component& follower) {
    rejoinAt_ = revision();
    rejoin_.emplace_back(&follower);
    followed_ = true;
}

void Animator::Rejoin(std::vector<Handle<Component>>& followers) {
    for (const Handle<Component>& h : followers)
        if (Component* c = h.get()) c->RejoinLateUpdate();
    followers.clear();
}

void Animator::Warn(const std::string& message) const {
    // The system drops repeats by their full text, so the object's name and the controller's
    // source keep different animators' warnings apart. Two objects sharing both names share one
    // warning.
    std::string who = "animator on '" + gameObject().name() + "'";
    if (controller_) who += " (" + controller_->source() + ")";
    world().Service<AnimationSystem>().WarnOnce(who + ": " + message);
}

// The failing side of a parameter lookup: it works out which warning applies and returns -1 in
// every case. Without a controller it stays silent.
int Animator::BadParameter(ParameterKey key, Type type) const {
    if (!controller_) return -1;
    int i = controller_->FindParameter(key.id);
    auto label = [&] { return key.name.empty() ? "with id " + std::to_string(key.id) : "'" + std::string(key.name) + "'"; };
    // Ids are hashes of names, so a different name may share one. When the caller gave a name it
    // must match as well, otherwise the parameter counts as missing.
    if (i < 0 || (!key.name.empty() && controller_->parameters()[std::size_t(i)].name != key.name)) {
        Warn("no parameter " + label());
        return -1;
    }
    Type actual = controller_->parameters()[std::size_t(i)].type;
    Warn("parameter " + label() + " is " + std::string(TypeName(actual)) + ", not " + std::string(TypeName(type)));
    return -1;
}

// clang-format off
void Animator::SetFloat(std::string_view n, float v) { if (int i = Parameter({StringToHash(n), n}, Type::Float); i >= 0) { params_.SetFloat(i, v); Changed(); } }
// With an id alone there is no name to compare, and a warning can only quote the number.
void Animator::SetFloat(int id, float v) { if (int i = Parameter({id, {}}, Type::Float); i >= 0) { params_.SetFloat(i, v); Changed(); } }
void Animator::SetFloat(std::string_view n, float v, float damp, float dt) { if (int i = Parameter({StringToHash(n), n}, Type::Float); i >= 0) { params_.DampFloat(i, v, damp, dt); Changed(); } }
// Getters answer 0 or false for a parameter that is missing or of the wrong type, so callers can't
// tell that from a real zero.
float Animator::GetFloat(std::string_view n) const { int i = Parameter({StringToHash(n), n}, Type::Float); return i >= 0 ? params_.GetFloat(i) : 0.0f; }
float Animator::GetFloat(int id) const { int i = Parameter({id, {}}, Type::Float); return i >= 0 ? params_.GetFloat(i) : 0.0f; }
// Takes the id ready-made, which saves hashing the name, yet keeps the name for the check and the
// warning.
float Animator::GetFloat(int id, std::string_view n) const { int i = Parameter({id, n}, Type::Float); return i >= 0 ? params_.GetFloat(i) : 0.0f; }
void Animator::SetInteger(std::string_view n, int v) { if (int i = Parameter({StringToHash(n), n}, Type::Int); i >= 0) { params_.SetInt(i, v); Changed(); } }
int Animator::GetInteger(std::string_view n) const { int i = Parameter({StringToHash(n), n}, Type::Int); return i >= 0 ? params_.GetInt(i) : 0; }
int Animator::GetInteger(int id) const { int i = Parameter({id, {}}, Type::Int); return i >= 0 ? params_.GetInt(i) : 0; }
void Animator::SetBool(std::string_view n, bool v) { if (int i = Parameter({StringToHash(n), n}, Type::Bool); i >= 0) { params_.SetBool(i, v); Changed(); } }
void Animator::SetBool(int id, bool v) { if (int i = Parameter({id, {}}, Type::Bool); i >= 0) { params_.SetBool(i, v); Changed(); } }
bool Animator::GetBool(std::string_view n) const { int i = Parameter({StringToHash(n), n}, Type::Bool, true); return i >= 0 && params_.GetBool(i); }
bool Animator::GetBool(int id) const { int i = Parameter({id, {}}, Type::Bool, true); return i >= 0 && params_.GetBool(i); }
// Triggers are stored as bools; the type asked for in the lookup is what separates them from plain
// ones.
void Animator::SetTrigger(std::string_view n) { if (int i = Parameter({StringToHash(n), n}, Type::Trigger); i >= 0) { params_.SetBool(i, true); Changed(); } }
void Animator::SetTrigger(int id) { if (int i = Parameter({id, {}}, Type::Trigger); i >= 0) { params_.SetBool(i, true); Changed(); } }
void Animator::ResetTrigger(std::string_view n) { if (int i = Parameter({StringToHash(n), n}, Type::Trigger); i >= 0) { params_.SetBool(i, false); Changed(); } }
void Animator::ResetTrigger(int id) { if (int i = Parameter({id, {}}, Type::Trigger); i >= 0) { params_.SetBool(i, false); Changed(); } }
// clang-format on

const LayerPlayer* Animator::BadLayer(int layer) const {
    if (controller_) Warn("no layer " + std::to_string(layer));
    return nullptr;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    const LayerPlayer* p = Layer(layer);
    if (!p || !p->inTransition()) return {};
    const AnimatorLayer& l = controller_->layers()[std::size_t(layer)];
    const AnimatorState& s = l.states[std::size_t(p->next())];
    // Time as a share of the state's length: 1.5 s into a 2 s state gives 0.75.
    return {float(p->nextTime() / s.length), s.length, s.loop, &l, p->next()};
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    const LayerPlayer* p = Layer(layer);
    if (!p || !p->inTransition()) return {};
    // Progress as a share of the blend: 0.1 s into a 0.4 s transition gives 0.25.
    return {float(p->transitionElapsed() / p->transitionDuration()), float(p->transitionDuration()),
            &controller_->layers()[std::size_t(layer)], p->current(), p->next()};
}

// Layer -1 searches from layer 0 upwards and takes the first that has the state; any other number
// searches that layer alone. On failure both the result and stateIndex are -1, after a warning
// unless there is no controller.
int Animator::ResolveLayer(std::string_view state, int layer, int& stateIndex) const {
    stateIndex = -1;
    if (!controller_) return -1;
    const auto& layers = controller_->layers();
    if (layer >= int(layers.size()) || layer < -1) {
        Warn("no layer " + std::to_string(layer));
        return -1;
    }
    for (int l = layer < 0 ? 0 : layer; l < int(layers.size()); ++l) {
        stateIndex = layers[std::size_t(l)].FindState(state);
        if (stateIndex >= 0) return l;
        if (layer >= 0) break;
    }
    Warn("no state '" + std::string(state) + "'" + (layer >= 0 ? " in layer " + std::to_string(layer) : ""));
    return -1;
}

void Animator::Play(std::string_view state, int layer, std::optional<float> normalizedTime) {
    int s = -1;
    int l = ResolveLayer(state, layer, s);
    // An unknown state or layer queues nothing, so whatever is playing carries on.
    if (l >= 0) layers_[std::size_t(l)].QueuePlay(s, normalizedTime);
}

void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer) {
    int s = -1;
    int l = ResolveLayer(state, layer, s);
    // A negative duration becomes 0, so -0.2 asks for a blend of no length.
    if (l >= 0) layers_[std::size_t(l)].QueueCrossFade(s, normalizedDuration < 0.0f ? 0.0f : normalizedDuration);
}

void Animator::RefreshHooks() {
    const GameObject& go = gameObject();
    hooks_ = {};
    // Remembered so that UpdateAnimation can tell when these raw pointers may be out of date and
    // must be collected again.
    hooks_.revision = go.componentsRevision();
    for (const auto& c : go.components()) {
        // The component is kept beside its handler because the enabled check needs the component;
        // one component may appear in both lists.
        if (auto* h = detail::ComponentAs<AnimatorMoveHandler>(c.get())) hooks_.move.emplace_back(c.get(), h);
        if (auto* h = detail::ComponentAs<AnimatorIKHandler>(c.get())) hooks_.ik.emplace_back(c.get(), h);
    }
}

[[gnu::always_inline]] inline bool Animator::Hooked(const Component& hook, bool called) {
    // The phase only updates animators on active objects, so the object needs no check until a
    // hook has run. From then on a hook may have switched it off.
    return hook.enabled() && (!called || hook.gameObject().activeInHierarchy());
}

// Inline in the update, their one caller: every animator runs them every frame.
[[gnu::always_inline]] inline bool Animator::ApplyRootMotion(RootMotionStep step) {
    Transform& t = transform();
    // While the object stands still and nothing else moves it, the results of the previous read
    // remain right and the transform need not be read again.
    const bool still = step.zero();
    // Any move after the read bumps the stamp: the read left the placement fresh.
    if (!still || !stillRead_ || t.worldStamp() != stillStamp_) {
        Vector3 position = t.position();
        Quaternion rotation = t.rotation();
        deltaRotation_ = step.yaw != 0.0f ? Quaternion::AngleAxis(step.yaw, Vector3::up()) : Quaternion::identity();
        // The step is turned by the rotation from before this frame's yaw, so the object moves
        // along its old heading and turns afterwards.
        deltaPosition_ = step.forward != 0.0f || step.right != 0.0f ? rotation * Vector3(step.right, 0, step.forward)
                                                                    : Vector3::zero();
        rootPosition_ = position + deltaPosition_;
        rootRotation_ = rotation * deltaRotation_;
        // Only a read made with a zero step may be reused; after a moving step the stored deltas
        // are not zero.
        stillRead_ = still;
        stillStamp_ = t.worldStamp();
    }
    bool handled = false;
    // The hook list only changes in RefreshHooks, so handlers that add components are safe.
    for (auto [component, handler] : hooks_.move) {
        if (!Hooked(*component, handled)) continue;
        handler->OnAnimatorMove(*this);
        handled = true;
    }
    // A move hook replaces the built-in movement: once one has run, placing the object is left to
    // it. A zero step is not written, which also leaves the stamp unchanged.
    if (!handled && !step.zero()) t.SetPositionAndRotation(rootPosition_, rootRotation_);
    return handled;
}

[[gnu::always_inline]] inline void Animator::RunIK(bool called) {
    // Most animators' hooks set no weight: theirs stay 0 without a write.
    if (std::exchange(weighted_, false)) {
        // Weights last for one frame, so last frame's are cleared before the hooks run and a hook
        // that stops setting them loses its effect.
        for (auto& g : ik_) g.positionWeight = g.rotationWeight = 0.0f;
        lookAtWeight_ = 0.0f;
    }
    for (auto [component, handler] : hooks_.ik)
        if (Hooked(*component, called)) {
            handler->OnAnimatorIK(*this);
            // Tells the check for the next handler that the object may have been switched off
            // meanwhile.
            called = true;
        }
}

void Animator::UpdateAnimation(double deltaTime) {
    if (!controller_) return;
    // A culled animator's time stands still, so it resumes where it stopped instead of catching
    // up.
    if (cullingMode_ == AnimatorCullingMode::CullCompletely && !visible_) return;
    ++updates_;
    Changed();
    // Followers sit out the state only while no transition runs, so a transition running
    // after the update is one it started.
    const bool watched = stateFollowed_ && !layers_.empty();
    // Noted before the layers advance, to compare with the state afterwards.
    const int held = watched ? layers_[0].current() : 0;
    RootMotionStep base;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        RootMotionStep step = layers_[i].Update(controller_->layers()[i], params_, deltaTime);
        // All layers advance, but only the first one's motion moves the object.
        if (i == 0) base = step;
    }
    if (watched && (layers_[0].current() != held || layers_[0].inTransition())) {
        Rejoin(rejoinOnState_);
        stateFollowed_ = false;
    }
    // The hooks are looked up again only once the object's components change.
    if (hooks_.revision != gameObject().componentsRevision()) RefreshHooks();
    // The argument runs first, so move hooks and placement come before IK. Its result tells RunIK
    // whether a hook has already run.
    RunIK(ApplyRootMotion(base));
}

}  // namespace engine
