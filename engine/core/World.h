#pragma once
#include <algorithm>
#include <cassert>
#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneManager;

// The frame, in order. Engine layers hook into the phases marked "system".
enum class FramePhase {
    Input,      // system: input backends, the main-thread action queue
    Physics,    // system: physics step and trigger notifications
    Start,      // start steps
    Update,     // per-frame steps
    Routines,   // timed-routine resumptions
    Navigation, // system: agents move (before the animators, whose root-motion hooks
                // read where the agents have put their objects this frame)
    Animation,  // system: animator updates, root motion
    LateUpdate, // after-frame steps
    PostLate,   // system: audio, render snapshot
    Destroy,    // end-of-frame destruction
    SceneLoad,  // pending scene loads
};

struct FrameTime {
    double deltaTime = 0;          // scaled
    double unscaledDeltaTime = 0;
    double time = 0;               // scaled game time since the world began (at this frame)
    double unscaledTime = 0;
    double timeScale = 1;
    double levelLoadTime = 0;      // game time at which the last single scene load took effect
    std::uint64_t frameCount = 0;  // the current frame, from 1 (the last one between frames)
};

// One running game: every object, the frame loop, time, routines and the scene
// manager. Exactly one world is current at a time (tests make their own).
class World {
public:
    explicit World(std::uint32_t seed = 0);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Inline: the game's code asks for the current world millions of times a run.
    static World& Current() {
        assert(current_ && "no world");
        return *current_;
    }
    static bool HasCurrent() { return current_ != nullptr; }

    // --- objects
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // Deferred: takes effect at the end of the frame (after delay seconds of game time).
    void Destroy(GameObject* go, float delay = 0.0f);
    void Destroy(Component* c, float delay = 0.0f);
    void DontDestroyOnLoad(GameObject* go);

    // Clones a tree with its components; creation steps run inside the call.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool keepWorld = false);
    GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);

    // --- lookups (active objects only, as scenes expect), across loaded scenes and
    // persistent objects; indexed by name and tag.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // Both walk only the components of the types that are (or derive from) T, and keep
    // the creation order of a scan of every component.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        Component* first = nullptr;
        for (const TypeList* list : ListsOf(typeid(T), &IsA<T>))
            for (Component* c : list->members)
                if (c && Listed(c, includeInactive)) {
                    if (!first || c->slot_ < first->slot_) first = c;
                    break;
                }
        return dynamic_cast<T*>(first);
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<Component*> found;
        const std::vector<const TypeList*>& lists = ListsOf(typeid(T), &IsA<T>);
        for (const TypeList* list : lists)
            for (Component* c : list->members)
                if (c && Listed(c, includeInactive)) found.push_back(c);
        if (lists.size() > 1)
            std::sort(found.begin(), found.end(), [](Component* a, Component* b) { return a->slot_ < b->slot_; });
        std::vector<T*> out;
        out.reserve(found.size());
        for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
        return out;
    }
    // Every live top-level object of the loaded scenes and the persistent ones.
    std::vector<GameObject*> RootObjects() const;

    // --- frame
    void Step(double deltaTime);
    const FrameTime& time() const { return time_; }
    void SetTimeScale(double s) { time_.timeScale = s < 0 ? 0 : s; }
    void MarkLevelLoaded() { time_.levelLoadTime = time_.time; }
    FramePhase phase() const { return phase_; }
    bool inFrame() const { return inFrame_; }

    // Counts that move on whenever something a per-frame pass reads of every object
    // may have changed, so that it can keep what it worked out while they hold.
    // drawn: an object's active state in the hierarchy, or a switch of a component that
    // draws (behaviours switch far more often than anything drawn).
    // parents: an object moved to another parent. layers: an object's layer.
    // stayHearers: a component whose type hears trigger stays added or destroyed.
    // names: what Find may answer for a name: an object made, destroyed or renamed, switched
    // on or off in the hierarchy, or moved into or out of a scene.
    struct Changes {
        std::uint64_t drawn = 0, parents = 0, layers = 0, stayHearers = 0, names = 0;
    };
    const Changes& changes() const { return changes_; }

    // The transforms a watcher watches (Transform::Watch) that may have changed since it last
    // took them, as their Transform::watchId(), ascending: moved, with their parents or alone,
    // or their object's layer set. Each comes once; a destroyed one never does.
    int AddWatcher();
    template <class F>
    void TakeChangedIds(int watcher, F&& f) {
        FoldChanged();
        Watcher& w = watchers_[std::size_t(watcher)];
        for (std::size_t i = 0; i < w.pending.size(); ++i)
            for (std::uint64_t bits = std::exchange(w.pending[i], 0) & w.watches[i]; bits; bits &= bits - 1)
                f(std::uint32_t(i * 64 + std::size_t(std::countr_zero(bits))));
    }

    // Engine layers add per-frame work to a system phase, run in the order added.
    using SystemId = std::uint64_t;
    SystemId AddSystem(FramePhase phase, std::function<void()> fn);
    void RemoveSystem(SystemId id);

    // Per-world state of an engine layer, made on first use (physics world, audio
    // listener, render settings, ...). S needs a constructor taking World&.
    template <class S>
    S& Service() {
        auto key = std::type_index(typeid(S));
        auto it = services_.find(key);
        if (it == services_.end()) {
            auto holder = std::make_shared<ServiceHolder<S>>(*this);
            S* s = &holder->value;
            services_.emplace(key, std::move(holder));
            serviceOrder_.push_back(key);
            return *s;
        }
        return static_cast<ServiceHolder<S>*>(it->second.get())->value;
    }
    template <class S>
    S* FindService() {
        auto it = services_.find(std::type_index(typeid(S)));
        return it == services_.end() ? nullptr : &static_cast<ServiceHolder<S>*>(it->second.get())->value;
    }

    // Work handed to the main thread from other threads; drained at the start of each frame.
    void PostToMainThread(std::function<void()> fn);

    SceneManager& scenes() { return *scenes_; }

    // --- routines
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component& owner);
    bool IsRoutineRunning(RoutineId id) const;

    // Builds a tree without running creation steps until the outermost batch ends
    // (scene loading and cloning use it so that references are set first).
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();

    // Internal to the engine (scene loader, templates).
    void SetScene(GameObject* go, Scene* scene);
    void DestroyImmediate(GameObject* go) { DestroyNow(go); }  // a build taken back
    GameObject* CreateDetached(std::string name);  // parented under the hidden template store
    Transform* TemplateStore() { return &templateRoot_->transform(); }

    // Unique over the process (a later world may take a destroyed one's address), from 1.
    std::uint64_t id() const { return id_; }

    // Diagnostics.
    std::size_t objectCount() const { return objects_.size(); }
    std::size_t componentCount() const { return componentCountLive_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    friend struct Routine::promise_type;
    friend struct detail::WaitAwaiter;

    struct ServiceBase {
        virtual ~ServiceBase() = default;
    };
    template <class S>
    struct ServiceHolder : ServiceBase {
        explicit ServiceHolder(World& w) : value(w) {}
        S value;
    };
    struct System {
        SystemId id;
        FramePhase phase;
        std::function<void()> fn;
    };
    struct PendingDestroy {
        Handle<Object> target;
        double at;
    };

    bool Listed(const Component* c, bool includeInactive) const;
    // The live components of one exact type, in creation order, null where gone.
    struct TypeList {
        std::type_index type;
        std::vector<Component*> members;
        std::size_t live = 0;
    };
    template <class T>
    static bool IsA(const Component* c) {
        return dynamic_cast<const T*>(c) != nullptr;
    }
    // The lists whose type is `type` or derives from it (told by `isA` on a member).
    const std::vector<const TypeList*>& ListsOf(std::type_index type, bool (*isA)(const Component*)) const;
    void ListType(Component* c);
    void UnlistType(Component* c);
    void RegisterComponent(Component* c);
    void AwakeComponent(Component* c);
    void OnActivated(GameObject& go);    // became active in hierarchy
    void OnDeactivated(GameObject& go);  // became inactive in hierarchy
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void IndexName(GameObject* go, bool add);
    void IndexTag(GameObject* go, bool add);
    void RunSystems(FramePhase phase);
    void RunStarts();
    void RunRoutines();
    void ProcessDestroys();
    // A destroy asked for: the component steps no more from this moment.
    static void MarkDestroyRequested(Component* c) {
        c->destroyRequested_ = true;
        c->stepping_ = false;
    }
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void DrainMainThreadQueue();
    bool Resume(RoutineSlot& slot);
    GameObject* CloneTree(const GameObject& src, Transform* parent,
                          std::unordered_map<const Object*, Object*>& map);

    static World* current_;
    World* previous_ = nullptr;
    std::uint64_t id_ = 0;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unordered_map<const GameObject*, std::size_t> objectIndex_;
    std::vector<Component*> components_;  // creation order; null where destroyed
    std::deque<TypeList> typeLists_;      // by first appearance of the type; never moved
    std::unordered_map<std::type_index, std::size_t> typeListIndex_;
    // Per queried type: the lists of its types, the lists looked at so far, and those
    // that had no member to ask when looked at.
    struct TypeQuery {
        std::vector<const TypeList*> lists;
        std::size_t seen = 0;
        std::vector<std::size_t> unknown;
    };
    mutable std::unordered_map<std::type_index, TypeQuery> typeQueries_;
    std::size_t componentCountLive_ = 0;
    // The components whose type overrides Update, and those whose type overrides
    // LateUpdate, in creation order, a vacancy that never steps where gone (the walk asks
    // one thing of every place): each step's loop walks its own list instead of every
    // component of the cabin (few have a late step). One sitting out is kept in `out` at its
    // place (null elsewhere), a vacancy in `members`, so that it comes back to it; once the
    // list closes its holes it leaves the list altogether (hundreds sit out for good) and
    // comes back by its creation order, kept for every place in `orders`.
    struct Steppers {
        explicit Steppers(std::size_t Component::*s) : slot(s) {}
        std::vector<Component*> members;
        std::vector<std::uint64_t> orders;  // Component::stepOrder_ of whoever has or had each place
        std::vector<Component*> out;        // as members, as far as anyone has sat out
        std::size_t present = 0;            // members that are not vacancies
        std::size_t Component::*slot;
        // The walk's place and end, moved on by one coming back from outside the list.
        std::size_t at = 0, end = 0;
        template <class F>
        void Walk(F&& step);
        void Join(Component* c);
        void Leave(Component* c);
        void SitOut(Component* c);
        void Rejoin(Component* c);
        void DropHoles();
    };
    Steppers updaters_{&Component::updateSlot_};
    Steppers lateUpdaters_{&Component::lateUpdateSlot_};
    std::uint64_t stepOrders_ = 0;
    void DropStepper(Component* c);
    // Who waits for a component to be switched on (Component::RejoinUpdateOnEnable).
    std::unordered_map<const Component*, std::vector<Handle<Component>>> enableWaiters_;
    void WakeEnableWaiters(Component* c);
    void Unqueue(Component* c);  // from the start queue and the awake batch
    // Objects by name and by tag in the order they joined, null where one left: a cabin holds
    // thousands of "Untagged" objects and a person's bones share their names with every other
    // person's, so leaving must not shift the list.
    struct NameIndex {
        std::vector<GameObject*> members;
        std::size_t live = 0;
    };
    // Looked up by the names and tags asked for as they come, without making a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameMap = std::unordered_map<std::string, NameIndex, NameHash, std::equal_to<>>;
    static void Index(NameMap& index, const std::string& key, GameObject* go, std::size_t GameObject::*slot, bool add);
    NameMap byName_;
    NameMap byTag_;
    // The components waiting for their start step, in the order they came, null where one
    // left, and a bit for each place worth a look at the next walk: newcomers, and waiting
    // ones switched on since (nothing else can make one ready).
    std::vector<Component*> startQueue_;
    std::vector<std::uint64_t> startsDue_;
    std::size_t startsWaiting_ = 0;
    bool anyStartDue_ = false;
    void QueueStart(Component* c);
    void MarkStart(Component* c);
    std::vector<Component*> awakeBatch_;
    int batchDepth_ = 0;
    std::uint64_t serial_ = 0;

    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    RoutineId nextRoutineId_ = 1;

    std::vector<PendingDestroy> destroyQueue_;
    std::vector<PendingDestroy> dueSpare_;
    std::vector<System> systems_;
    SystemId nextSystemId_ = 1;
    std::unordered_map<std::type_index, std::shared_ptr<ServiceBase>> services_;
    std::vector<std::type_index> serviceOrder_;

    std::mutex mainThreadMutex_;
    std::vector<std::function<void()>> mainThreadQueue_;

    FrameTime time_;
    Changes changes_;
    // Watched transforms by Transform::watchId_, as bits in words of 64. A move marks one bit
    // in changed_ however many watch it; a take hands those to every watcher's pending first.
    struct Watcher {
        std::vector<std::uint64_t> watches, pending;
    };
    void AddWatched(Transform& t);
    void RemoveWatched(Transform& t);
    void SetWatched(std::uint32_t id, int watcher, bool on);
    void ListChanged(std::uint32_t id) { changed_[id / 64] |= std::uint64_t(1) << (id % 64); }
    void FoldChanged();
    std::vector<Watcher> watchers_;
    std::vector<std::uint64_t> changed_;
    std::vector<Transform*> watched_{nullptr};  // by id; 0 is no transform
    std::vector<std::uint32_t> freeWatchIds_;
    FramePhase phase_ = FramePhase::Input;
    bool inFrame_ = false;
    GameObject* templateRoot_ = nullptr;
    std::unique_ptr<SceneManager> scenes_;
};

// Shorthands for the current world.
inline GameObject* Find(std::string_view name) { return World::Current().Find(name); }
inline void Destroy(GameObject* go, float delay = 0.0f) { World::Current().Destroy(go, delay); }
inline void Destroy(Component* c, float delay = 0.0f) { World::Current().Destroy(c, delay); }

struct Time {
    static float deltaTime() { return float(World::Current().time().deltaTime); }
    static float unscaledDeltaTime() { return float(World::Current().time().unscaledDeltaTime); }
    static float time() { return float(World::Current().time().time); }
    static double timeAsDouble() { return World::Current().time().time; }
    static float unscaledTime() { return float(World::Current().time().unscaledTime); }
    static float realtimeSinceStartup() { return float(World::Current().time().unscaledTime); }
    static float timeScale() { return float(World::Current().time().timeScale); }
    static void SetTimeScale(float s) { World::Current().SetTimeScale(s); }
    static std::uint64_t frameCount() { return World::Current().time().frameCount; }
    static float timeSinceLevelLoad() {
        auto& t = World::Current().time();
        return float(t.time - t.levelLoadTime);
    }
};

}  // namespace engine
