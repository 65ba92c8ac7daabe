/*
 * Owns the objects and components of one running world and drives them frame by frame. Creating or
 * cloning an object puts it into the object, name, tag and type tables; its components are woken
 * at once or at the end of a batch, then wait in a queue for their Start. Step runs the phases in
 * a fixed order: systems, starts, updates, routines, late updates, destroys and scene loads. Lists
 * that may change while they are walked get holes instead of being shortened, and are closed up
 * later. Component callbacks run through Guarded, so an exception ends only that call.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <typeinfo>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RunState.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"

// The step walks call the steps of types that override them: the compiler's guess that the
// callee may be Component's empty default costs a compare and a branch for every member. For
// the whole file, since code built with other options is not taken inline.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-devirtualize-speculatively")
#endif

namespace engine {

// The newest world still alive. Worlds nest like a stack: the constructor saves the previous one
// and the destructor puts it back, so they must be destroyed in reverse order of creation.
World* World::current_ = nullptr;

namespace {
// Waits are given in float seconds: compare to the microsecond.
constexpr double kTimeEpsilon = 1e-6;

// Called from a handler, so that `throw;` finds what the step threw. Out of line: the step
// loops call Guarded millions of times, and inlined there it costs no more than the call.
[[gnu::cold, gnu::noinline]] void LogFailure(Component* c, const char* step) {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string(step) + " of " + c->typeName() + " on '" + c->gameObject().name() +
                        "' failed: " + e.what());
    } catch (...) {
        Debug::LogError(std::string(step) + " of " + c->typeName() + " on '" + c->gameObject().name() +
                        "' failed");
    }
}

// Component code must never take the frame loop down: log and carry on.
template <class F>
void Guarded(Component* c, const char* step, F&& f) {
    // Flags the caller set before the call stay set when the step throws: a component whose Awake
    // failed still counts as awoken, and goes on to its OnEnable and Start.
    try {
        f();
    } catch (...) {
        LogFailure(c, step);
    }
}

}  // namespace

// An unregistered type falls back to the typeid name, whose spelling depends on the compiler, so
// that text suits messages but not saved data.
std::string Component::typeName() const {
    if (auto* t = ComponentRegistry::Instance().Find(std::type_index(typeid(*this)))) return t->name;
    return typeid(*this).name();
}

World::World(std::uint32_t seed) {
    // Counts across the whole process, from 1, so two worlds never share an id even when one takes
    // the place of another. Atomic, because worlds may be made on different threads.
    static std::atomic<std::uint64_t> made{0};
    id_ = ++made;
    previous_ = current_;
    current_ = this;
    // Only an outermost world resets the run's state; one made while another is current must leave
    // the state of the other as it is.
    if (!previous_) RunState::ResetAll();
    Random::InitState(seed);
    scenes_ = std::make_unique<SceneManager>(*this);
    // Templates live below an inactive root that belongs to no scene: never updated,
    // never found, never unloaded.
    auto store = std::unique_ptr<GameObject>(new GameObject(*this, "__templates"));
    // Built by hand and not through CreateGameObject, which would put it into the default scene
    // and into the name and tag tables.
    templateRoot_ = store.get();
    templateRoot_->activeSelf_ = false;
    templateRoot_->activeInHierarchy_ = false;
    objectIndex_[templateRoot_] = objects_.size();
    objects_.push_back(std::move(store));
}

World::~World() {
    // Coroutine frames go first, while the components and objects their locals may refer to still
    // exist.
    for (auto& r : routines_)
        if (r->root) r->root.destroy();
    routines_.clear();
    for (GameObject* root : RootObjects()) DestroyNow(root);
    for (auto& o : objects_)
        if (!o->transform().parent() && o.get() != templateRoot_) DestroyNow(o.get());
    // Takes every template with it, since they all sit below this root.
    DestroyNow(templateRoot_);
    // Anything left goes after the watch tables.
    for (Transform* t : watched_)
        if (t) t->watchId_ = 0;
    // Services in reverse order of creation.
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_.erase(*it);
    // The scenes outlast the objects, because DestroyNow takes each root out of its scene's list.
    // The previous world becomes current only after all teardown callbacks have run.
    scenes_.reset();
    current_ = previous_;
}

// The returned index is also the watcher's bit in Transform::watchedBy_, which has eight bits;
// hence the limit of kMaxWatchers. The new bitmaps get as many words as changed_, since the three
// are read by the same word index.
int World::AddWatcher() {
    assert(watchers_.size() < std::size_t(Transform::kMaxWatchers));
    watchers_.emplace_back();
    watchers_.back().watches.resize(changed_.size());
    watchers_.back().pending.resize(changed_.size());
    return int(watchers_.size() - 1);
}

// Deals the shared change bits out to each watcher's own pending set and clears them, so that one
// watcher taking its changes does not lose them for the others. Nothing is masked here by what a
// watcher watches.
void World::FoldChanged() {
    for (std::size_t i = 0; i < changed_.size(); ++i)
        if (const std::uint64_t bits = std::exchange(changed_[i], 0))
            for (Watcher& w : watchers_) w.pending[i] |= bits;
}

void World::AddWatched(Transform& t) {
    // With no id to reuse, a new one is made and goes through the free list too, so both cases end
    // in the same pop below. Ids let go last are given again first, which keeps the tables small.
    if (freeWatchIds_.empty()) {
        freeWatchIds_.push_back(std::uint32_t(watched_.size()));
        watched_.push_back(nullptr);
        // One bit per id, rounded up to whole words: 64 entries need (64 + 63) / 64 = 1 word, the
        // 65th brings it to 128 / 64 = 2. All bitmaps grow together.
        const std::size_t words = (watched_.size() + 63) / 64;
        changed_.resize(words);
        for (Watcher& w : watchers_) {
            w.watches.resize(words);
            w.pending.resize(words);
        }
    }
    t.watchId_ = freeWatchIds_.back();
    freeWatchIds_.pop_back();
    watched_[t.watchId_] = &t;
}

// Whether it is listed still does not matter: what a watcher takes is masked by what it
// watches, and a watcher that begins to watch an id given again forgets it (SetWatched).
void World::RemoveWatched(Transform& t) {
    const std::uint32_t id = std::exchange(t.watchId_, 0);
    // Id 130, for example, is bit 2 of word 2. The id must be gone from every watcher before it
    // returns to the free list, or its next holder would be reported to passes that never asked
    // for it.
    for (Watcher& w : watchers_) w.watches[id / 64] &= ~(std::uint64_t(1) << (id % 64));
    t.watchedBy_ = 0;
    watched_[id] = nullptr;
    freeWatchIds_.push_back(id);
}

// A watcher hears only of changes after it started to watch: what the others have still to
// take goes to them first.
void World::SetWatched(std::uint32_t id, int watcher, bool on) {
    const std::size_t word = id / 64;
    const std::uint64_t bit = std::uint64_t(1) << (id % 64);
    // The change bit is shared, so it can't simply be cleared for one watcher: it is first copied
    // to all of them, then dropped below for this one alone.
    if (changed_[word] & bit) {
        changed_[word] &= ~bit;
        for (Watcher& w : watchers_) w.pending[word] |= bit;
    }
    Watcher& w = watchers_[std::size_t(watcher)];
    // Done when switching on as well as off: a pending bit left here may belong to an earlier
    // holder of the same id.
    w.pending[word] &= ~bit;
    w.watches[word] = on ? w.watches[word] | bit : w.watches[word] & ~bit;
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* raw = go.get();
    // Serials rise with creation and are never given twice, which lets FindGameObjectsWithTag sort
    // by age.
    raw->serial_ = ++serial_;
    // Remembers the place in objects_, so that DestroyNow can remove the object without a search.
    // The entry must be kept right whenever objects_ is reordered.
    objectIndex_[raw] = objects_.size();
    objects_.push_back(std::move(go));
    IndexName(raw, true);
    IndexTag(raw, true);
    // Each object starts as a root of the default scene. With a parent, SetParent then sees that
    // it is no longer a root and calls SetScene again, which takes it off the root list and gives
    // it the parent's scene. The local placement is kept as it is.
    SetScene(raw, &scenes_->EnsureDefaultScene());
    if (parent) raw->transform().SetParent(parent, false);
    return raw;
}

// An object made here has no scene, because SetScene gives none to what lies below the template
// root. Its components are registered but not woken until it is moved to an active place.
GameObject* World::CreateDetached(std::string name) {
    GameObject* go = CreateGameObject(std::move(name), &templateRoot_->transform());
    return go;
}

void World::SetScene(GameObject* go, Scene* scene) {
    // Whatever scene was asked for, a template gets none; the lookups use the missing scene to
    // leave templates out.
    if (go->transform().IsChildOf(&templateRoot_->transform()) && go != templateRoot_) scene = nullptr;
    // Counted as a change of names because the scene decides whether Find can return the object.
    ++changes_.names;
    Scene* old = go->scene_;
    if (old) {
        auto& r = old->roots_;
        r.erase(std::remove(r.begin(), r.end(), go), r.end());
    }
    // The whole subtree changes scene, but only an object without a parent is listed among the
    // scene's roots. The old entry was removed above, so setting the same scene twice leaves no
    // duplicate.
    go->VisitDepthFirst(true, [&](GameObject& g) {
        g.scene_ = scene;
        return false;
    });
    if (scene && !go->transform().parent()) scene->roots_.push_back(go);
}

// Works on the root above the object, so calling it for a child keeps the entire tree, siblings
// included.
void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    Transform* root = go->transform().root();
    SetScene(&root->gameObject(), &scenes_->PersistentScene());
}

// A delayed destroy only queues a handle and marks nothing, so the object lives on as usual and
// may still be destroyed earlier by another call. With no delay the whole subtree is marked at
// once; inside a frame it is removed in the Destroy phase, outside one before this returns.
void World::Destroy(GameObject* go, float delay) {
    if (!go || go->destroyRequested_ || go == templateRoot_) return;
    if (delay > 0.0f) {
        // Due times are in scaled time: a delay of 2 asked for at time 10 falls due at 12, and
        // doesn't come closer while timeScale is 0.
        destroyQueue_.push_back({Handle<Object>(go), time_.time + delay});
        return;
    }
    go->VisitDepthFirst(true, [](GameObject& g) {
        g.destroyRequested_ = true;
        for (auto& c : g.components()) MarkDestroyRequested(c.get());
        return false;
    });
    destroyQueue_.push_back({Handle<Object>(go), time_.time});
    if (!inFrame_) ProcessDestroys();
}

// As for a game object, but it marks and removes this one component and leaves its object in
// place.
void World::Destroy(Component* c, float delay) {
    if (!c || c->destroyRequested_) return;
    if (delay > 0.0f) {
        destroyQueue_.push_back({Handle<Object>(c), time_.time + delay});
        return;
    }
    MarkDestroyRequested(c);
    destroyQueue_.push_back({Handle<Object>(c), time_.time});
    if (!inFrame_) ProcessDestroys();
}

namespace {
// Closes the holes of a list whose members know their places in it (`slot`), keeping order,
// once it is longer than `atLeast` and mostly holes.
template <class T>
void DropHoles(std::vector<T*>& members, std::size_t live, std::size_t atLeast, std::size_t T::*slot) {
    // A list of 40 places is closed at 19 live members (38 < 40) but not at 20. Waiting for half
    // to be holes means the cost of moving members is spread over many removals.
    if (members.size() <= atLeast || live * 2 >= members.size()) return;
    std::erase(members, nullptr);
    // Each member's stored place must follow the move, or its later removal would miss it and
    // leave a dangling pointer in the list.
    for (std::size_t i = 0; i < members.size(); ++i) members[i]->*slot = i;
}
}  // namespace

namespace {
// dynamic_cast<GameObject*>(o) without walking the bases of every component due: nothing
// derives from GameObject (only World may make one), so its type says it all.
GameObject* AsGameObject(Object* o) { return typeid(*o) == typeid(GameObject) ? static_cast<GameObject*>(o) : nullptr; }
}  // namespace

// Works in rounds because OnDisable and OnDestroy may ask for further destroys, which the next
// round picks up. After 16 rounds the rest stays queued for the next call, so callbacks that keep
// destroying new objects can't hang the frame.
void World::ProcessDestroys() {
    for (int round = 0; round < 16 && !destroyQueue_.empty(); ++round) {
        // The list of a round is kept for the next one; a destroy run from inside this one
        // (outside a frame) makes its own.
        std::vector<PendingDestroy> due = std::move(dueSpare_);
        due.clear();
        std::size_t later = 0;
        for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
            // The epsilon absorbs rounding in the summed time: an entry due at 12 already goes at
            // 11.9999995. Entries not yet due are moved forward in place and keep their order.
            if (destroyQueue_[i].at <= time_.time + kTimeEpsilon) {
                due.push_back(std::move(destroyQueue_[i]));
            } else {
                if (later != i) destroyQueue_[later] = std::move(destroyQueue_[i]);
                ++later;
            }
        }
        destroyQueue_.resize(later);
        if (due.empty()) {
            dueSpare_ = std::move(due);
            break;
        }
        for (auto& p : due) {
            Object* o = p.target.get();
            // The target may have gone by another way before its time came.
            if (!o) continue;
            if (auto* go = AsGameObject(o)) {
                if (!go->destroyRequested_) {  // a delayed destroy falls due now
                    go->destroyRequested_ = true;
                    Destroy(go, 0.0f);
                    continue;
                }
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                // A component with a delayed destroy was not marked when it was queued. All due
                // targets are marked before the first callback runs, so callbacks can see what
                // else is going.
                MarkDestroyRequested(c);
            }
        }
        for (auto& p : due) {
            // Asked again, since destroying an earlier entry may have taken this one along, as a
            // parent does with its child.
            Object* o = p.target.get();
            if (!o) continue;
            if (auto* go = AsGameObject(o))
                DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
        due.clear();  // lets go of the handles
        dueSpare_ = std::move(due);
    }
    // Compact the update and type lists once they are mostly holes.
    DropHoles(components_, componentCountLive_, 64, &Component::slot_);
    for (TypeList& list : typeLists_) DropHoles(list.members, list.live, 16, &Component::typeSlot_);
}

namespace {
// Fills the holes of the step lists. Being a real component, it lets Walk read stepping_ at each
// place without a null test; holes are recognised by its address.
struct Vacancy final : Component {};
Vacancy gVacancy;
// The place of one sitting out that has left its list.
constexpr std::size_t kAway = SIZE_MAX;
}  // namespace

// Appends, so orders stays sorted only if components join in rising stepOrder_; RegisterComponent
// sees to that by numbering each one just before it joins.
void World::Steppers::Join(Component* c) {
    c->*slot = members.size();
    members.push_back(c);
    orders.push_back(c->stepOrder_);
    ++present;
}

// May be called for a component that isn't in this list at all: its stored place is checked
// against both arrays before anything is cleared. The order number of the place stays behind,
// which keeps orders sorted.
void World::Steppers::Leave(Component* c) {
    const std::size_t at = c->*slot;
    if (at < members.size() && members[at] == c) {
        members[at] = &gVacancy;
        --present;
    } else if (at < out.size() && out[at] == c) {
        out[at] = nullptr;
    }
    c->*slot = 0;
}

// Moves the component to the same index of out and leaves a hole in members. Its place is thereby
// reserved, and Rejoin can normally put it back without shifting anything.
void World::Steppers::SitOut(Component* c) {
    const std::size_t at = c->*slot;
    if (at >= members.size() || members[at] != c) return;
    if (out.size() < members.size()) out.resize(members.size());
    members[at] = &gVacancy;
    out[at] = c;
    --present;
}

// One that has left the list goes in before the first place of a later component: the walk
// has passed it when it has passed that place.
void World::Steppers::Rejoin(Component* c) {
    const std::size_t at = c->*slot;
    if (at < out.size() && out[at] == c) {
        out[at] = nullptr;
        members[at] = c;
        ++present;
        return;
    }
    if (at != kAway) return;
    // Holes keep their order numbers, so the binary search is valid over the whole list. With
    // orders 3, 7, 9 a component of order 8 goes to place 2, before the 9.
    const std::size_t p = std::size_t(std::upper_bound(orders.begin(), orders.end(), c->stepOrder_) - orders.begin());
    members.insert(members.begin() + std::ptrdiff_t(p), c);
    orders.insert(orders.begin() + std::ptrdiff_t(p), c->stepOrder_);
    // out may be shorter than members; it needs the extra place only if it reaches that far,
    // otherwise its indexes still match.
    if (out.size() > p) out.insert(out.begin() + std::ptrdiff_t(p), nullptr);
    // All places from p on have moved by one, including those reserved for components sitting out,
    // so both kinds get their stored place rewritten.
    for (std::size_t i = p; i < members.size(); ++i) {
        if (members[i] != &gVacancy) members[i]->*slot = i;
        else if (i < out.size() && out[i]) out[i]->*slot = i;
    }
    ++present;
    // Keeps a walk under way on the same component. If it is at place 5 and the insertion is at 3,
    // that component is now at 6 and the newcomer is not stepped this time; an insertion at 7 lies
    // ahead and is still reached.
    if (p <= this->at) ++this->at;
    ++end;
}

// Every frame's walks pass over each hole, and behaviours come and go all through a run:
// closing them once they are a sixteenth of the list costs less than stepping over them.
void World::Steppers::DropHoles() {
    // With 160 places, 10 holes are left alone (160 <= 160) and an 11th makes the list close up.
    // This must not run during a walk, whose index would then point elsewhere; Step calls it after
    // both walks.
    if (members.size() <= 64 || (members.size() - present) * 16 <= members.size()) return;
    out.resize(members.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i] == &gVacancy) {
            // A component sitting out loses its reserved place here. kAway tells Rejoin to find a
            // new one by order number.
            if (out[i]) out[i]->*slot = kAway;
            continue;
        }
        members[kept] = members[i], orders[kept] = orders[i];
        members[kept]->*slot = kept;
        ++kept;
    }
    members.resize(kept), orders.resize(kept);
    out.clear();
}

// Each Leave checks membership itself, so it doesn't matter which of the two lists the component
// was in.
void World::DropStepper(Component* c) {
    updaters_.Leave(c);
    lateUpdaters_.Leave(c);
    if (c->wakesOnEnable_) enableWaiters_.erase(c);
}

void World::WakeEnableWaiters(Component* c) {
    c->wakesOnEnable_ = false;
    auto it = enableWaiters_.find(c);
    if (it == enableWaiters_.end()) return;
    // The list is taken out of the map before anyone is called, so a sitter that starts waiting
    // again while rejoining can't disturb this loop. Handles are used because a sitter may have
    // been destroyed meanwhile.
    std::vector<Handle<Component>> waiting = std::move(it->second);
    enableWaiters_.erase(it);
    for (const Handle<Component>& h : waiting)
        if (Component* sitter = h.get()) sitter->RejoinUpdate();
}

// Most components destroyed have started long ago: only one still marked as waiting can be
// in the start queue, and the batch holds anything only while a build is under way.
void World::Unqueue(Component* c) {
    if (c->inStartQueue_ && c->startSlot_ < startQueue_.size() && startQueue_[c->startSlot_] == c) {
        // Leaves a hole, because the other places are tied to bits in startsDue_ and must not
        // shift.
        startQueue_[c->startSlot_] = nullptr;
        --startsWaiting_;
    }
    if (!awakeBatch_.empty()) std::erase(awakeBatch_, c);
}

// Removes a subtree in stages: collect and mark it, run the callbacks, take everything out of the
// tables, then free it. During the callbacks the whole tree is still linked and listed, so
// OnDestroy of one member can reach the others.
void World::DestroyNow(GameObject* go) {
    if (!go || !go->lifetime()->alive) return;
    std::vector<GameObject*> tree;
    go->VisitDepthFirst(true, [&](GameObject& g) {
        tree.push_back(&g);
        return false;
    });
    for (GameObject* g : tree) {
        g->destroyRequested_ = true;
        for (auto& c : g->components_) MarkDestroyRequested(c.get());
    }
    for (GameObject* g : tree) {
        // By index with the size read anew, since a callback may add components and so move the
        // vector's storage.
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            StopRoutinesOf(*c);
            if (c->enableCalled_) {
                // Cleared before the call, so that disabling the component from within its own
                // OnDisable doesn't run it a second time.
                c->enableCalled_ = false;
                Guarded(c, "OnDisable", [&] { c->OnDisable(); });
            }
            // A component that was never woken, such as one on a template, gets no OnDestroy.
            if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    }
    if (Scene* s = go->scene_) {
        auto& r = s->roots_;
        r.erase(std::remove(r.begin(), r.end(), go), r.end());
    }
    // The parent must forget this child before the child is freed below.
    go->transform().Detach();
    for (GameObject* g : tree) {
        IndexName(g, false);
        IndexTag(g, false);
        for (auto& c : g->components_) {
            c->life_->alive = false;
            // The counter goes up on removal as well as on registration: it numbers changes to the
            // set of listeners, not the listeners themselves.
            if (c->hearsTriggerStay_) ++changes_.stayHearers;
            if (c->slot_ < components_.size() && components_[c->slot_] == c.get()) {
                components_[c->slot_] = nullptr;
                --componentCountLive_;
            }
            UnlistType(c.get());
            DropStepper(c.get());
            Unqueue(c.get());
        }
        g->life_->alive = false;
    }
    // Children go before their parents: a parent owns nothing but the pointers.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* g = *it;
        g->transform_.children_.clear();
        g->transform_.parent_ = nullptr;
        auto idx = objectIndex_.find(g);
        if (idx == objectIndex_.end()) continue;
        std::size_t i = idx->second;
        objectIndex_.erase(idx);
        // The last object takes the freed place, so removal doesn't shift the rest. With 10
        // objects and place 3 going, the object from place 9 moves to 3 and its index entry is
        // rewritten. objects_ therefore keeps no creation order.
        if (i != objects_.size() - 1) {
            std::swap(objects_[i], objects_.back());
            objectIndex_[objects_[i].get()] = i;
        }
        objects_.pop_back();
    }
}

// The same stages as DestroyNow for a single component; the game object and its other components
// stay.
void World::DestroyComponentNow(Component* c) {
    if (!c || !c->life_->alive) return;
    StopRoutinesOf(*c);
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guarded(c, "OnDisable", [&] { c->OnDisable(); });
    }
    if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    c->life_->alive = false;
    if (c->slot_ < components_.size() && components_[c->slot_] == c) {
        components_[c->slot_] = nullptr;
        --componentCountLive_;
    }
    UnlistType(c);
    DropStepper(c);
    Unqueue(c);
    GameObject* go = c->gameObject_;
    ++go->componentsRevision_;
    if (c->hearsTriggerStay_) ++changes_.stayHearers;
    auto& list = go->components_;
    // This frees c.
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
}

// ---------------------------------------------------------------- lifecycle

void World::RegisterComponent(Component* c) {
    c->slot_ = components_.size();
    components_.push_back(c);
    ++componentCountLive_;
    if (c->hearsTriggerStay_) ++changes_.stayHearers;
    ListType(c);
    // Numbered in registration order, which becomes the order of Update and LateUpdate and
    // survives sitting out and coming back.
    c->stepOrder_ = ++stepOrders_;
    if (c->hasUpdate_) updaters_.Join(c);
    if (c->hasLateUpdate_) lateUpdaters_.Join(c);
    if (!c->gameObject_->activeInHierarchy_) return;  // creation step waits for activation
    // Within a batch Awake is put off until EndBatch, when a clone has all its fields and its
    // final place.
    if (batchDepth_ > 0)
        awakeBatch_.push_back(c);
    else
        AwakeComponent(c);
}

// Runs Awake once in the component's life, then OnEnable if it is switched on, then queues Start.
// The flags are set before the calls, so a callback that toggles the component finds it already
// handled.
void World::AwakeComponent(Component* c) {
    if (c->awoken_ || !c->life_->alive) return;
    c->awoken_ = true;
    Guarded(c, "Awake", [&] { c->Awake(); });
    if (!c->life_->alive) return;
    if (c->enabled_ && c->gameObject_->activeInHierarchy_ && !c->enableCalled_) {
        c->enableCalled_ = true;
        Guarded(c, "OnEnable", [&] { c->OnEnable(); });
    }
    // Queued even when disabled. RunStarts then drops its mark but leaves it in the queue, and
    // EnableComponent marks it again.
    QueueStart(c);
}

// A component enters the queue at most once and never after it has started, so switching it off
// and on again doesn't repeat Start.
void World::QueueStart(Component* c) {
    if (c->started_ || c->inStartQueue_) return;
    c->inStartQueue_ = true;
    c->startSlot_ = startQueue_.size();
    startQueue_.push_back(c);
    ++startsWaiting_;
    MarkStart(c);
}

// Sets the due bit for the component's place: place 70 is bit 6 of word 1. RunStarts looks only at
// set bits, so components that stay disabled in the queue cost nothing per frame.
void World::MarkStart(Component* c) {
    const std::size_t at = c->startSlot_;
    if (!c->inStartQueue_ || at >= startQueue_.size() || startQueue_[at] != c) return;
    if (at / 64 >= startsDue_.size()) startsDue_.resize(at / 64 + 1);
    startsDue_[at / 64] |= std::uint64_t(1) << (at % 64);
    anyStartDue_ = true;
}

void World::EndBatch() {
    // Batches nest, and only the outermost wakes what was gathered.
    if (--batchDepth_ > 0) return;
    // Moved out first, so a batch opened by an Awake below fills a fresh list and not the one
    // being walked. Objects inactive by now are skipped; OnActivated wakes them later.
    auto batch = std::move(awakeBatch_);
    awakeBatch_.clear();
    for (Component* c : batch)
        if (c->life_->alive && c->gameObject_->activeInHierarchy_) AwakeComponent(c);
}

// Components that have never been woken get their Awake now; the others only their OnEnable. The
// index loop allows for callbacks that add components.
void World::OnActivated(GameObject& go) {
    for (std::size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        if (!c->awoken_) {
            if (batchDepth_ > 0)
                awakeBatch_.push_back(c);
            else
                AwakeComponent(c);
        } else {
            EnableComponent(c);
        }
    }
}

void World::OnDeactivated(GameObject& go) {
    for (std::size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        // Deactivating the object ends its routines for good: activating it again doesn't resume
        // them. Disabling just the component leaves them running.
        StopRoutinesOf(*c);
        DisableComponent(c);
    }
}

void World::EnableComponent(Component* c) {
    if (!c->awoken_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_ || c->enableCalled_) return;
    c->enableCalled_ = true;
    // QueueStart below returns early for a component already in the queue, so without this mark
    // one that was disabled at its last look would never start.
    MarkStart(c);  // one waiting may be ready now
    Guarded(c, "OnEnable", [&] { c->OnEnable(); });
    QueueStart(c);
}

void World::DisableComponent(Component* c) {
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    Guarded(c, "OnDisable", [&] { c->OnDisable(); });
}

// A walk of the queue in its order that looks only at the places marked, each as it is when
// the walk comes to it: one switched on by an earlier start in the walk starts in it, one
// that has been passed waits for the next frame, and so do newcomers.
void World::RunStarts() {
    if (!std::exchange(anyStartDue_, false)) return;
    // Fixed before the first Start, so components queued during the walk are left for the next
    // frame; their marks stay set.
    const std::size_t end = startQueue_.size();
    for (std::size_t w = 0; w * 64 < end; ++w) {
        std::uint64_t passed = 0;  // the word's bits up to the last place looked at
        // The word is read again each time round, so a mark set ahead by a Start just run is seen
        // in this walk.
        while (const std::uint64_t ahead = startsDue_[w] & ~passed) {
            const unsigned b = unsigned(std::countr_zero(ahead));
            const std::size_t i = w * 64 + b;
            if (i >= end) break;
            // All bits up to and including b: for b = 5 this is 64 - 1 = 63. For b = 63 the shift
            // yields 0 and the subtraction all ones, which ends the loop for this word.
            passed = (std::uint64_t(2) << b) - 1;
            startsDue_[w] &= ~(std::uint64_t(1) << b);
            Component* c = startQueue_[i];
            // One that isn't active loses its mark but keeps its place in the queue.
            if (!c || (!c->destroyRequested_ && !c->isActiveAndEnabled())) continue;
            startQueue_[i] = nullptr;
            --startsWaiting_;
            if (c->destroyRequested_) continue;  // it goes before it could start
            c->inStartQueue_ = false;
            // Set before Start runs, so enabling the component from inside its own Start doesn't
            // queue it again.
            c->started_ = true;
            c->RefreshStepping();
            Guarded(c, "Start", [&] { c->Start(); });
        }
    }
    // Those left keep their order, marks and all.
    if (startQueue_.size() <= 64 || startsWaiting_ * 2 >= startQueue_.size()) return;
    // Closes the queue once more than half of it is holes: 100 places with 40 waiting shrink to
    // 40, with one word of marks. Each mark moves with its component, and startSlot_ is rewritten
    // to match.
    std::vector<std::uint64_t> due((startsWaiting_ + 63) / 64);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        if (startsDue_[i / 64] >> (i % 64) & 1) due[kept / 64] |= std::uint64_t(1) << (kept % 64);
        c->startSlot_ = kept;
        startQueue_[kept++] = c;
    }
    startQueue_.resize(kept);
    startsDue_ = std::move(due);
}

// By index, as a system may add another; one added for the phase now running is reached in the
// same pass.
void World::RunSystems(FramePhase phase) {
    for (std::size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i].phase == phase && systems_[i].fn) systems_[i].fn();
}

World::SystemId World::AddSystem(FramePhase phase, std::function<void()> fn) {
    SystemId id = nextSystemId_++;
    systems_.push_back({id, phase, std::move(fn)});
    return id;
}

// Only empties the entry, so the places of a RunSystems pass don't shift. Step erases empty
// entries at its end.
void World::RemoveSystem(SystemId id) {
    for (auto& s : systems_)
        if (s.id == id) s.fn = nullptr;
}

// May be called from any thread; the action runs at the start of the next Step that drains the
// queue.
void World::PostToMainThread(std::function<void()> fn) {
    std::lock_guard lock(mainThreadMutex_);
    mainThreadQueue_.push_back(std::move(fn));
}

void World::DrainMainThreadQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(mainThreadMutex_);
        // The actions run after the lock is released, so they may post more without blocking on
        // themselves. What they post waits for the next drain.
        work.swap(mainThreadQueue_);
    }
    for (auto& fn : work) {
        try {
            fn();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("main-thread action failed: ") + e.what());
        }
    }
}

// The walk ends where the list ended as it began: one that joins during it has not started
// and could not step yet. A step may grow the list, which moves its storage, and one coming
// back from outside the list moves the places after its own (Rejoin), the walk's with them.
template <class F>
void World::Steppers::Walk(F&& step) {
    // Kept in members and not in locals, because Rejoin must be able to move them while a step is
    // running.
    end = members.size();
    for (std::size_t i = 0, n = end; i < n; ++i) {
        Component* c = members[i];
        if (c->stepping_) {
            at = i;
            step(c);
            // If a step brought a component back at an earlier place, at has gone from 5 to 6 and
            // end from 20 to 21; taking both over avoids stepping place 5 twice or missing the
            // last one.
            i = at, n = end;
        }
    }
    at = end = 0;
}

void World::Step(double deltaTime) {
    // Time never runs backwards, which due times and waits rely on.
    if (deltaTime < 0) deltaTime = 0;
    // From here on Destroy only queues, so objects asked to go during a walk remain valid until
    // the Destroy phase.
    inFrame_ = true;
    ++time_.frameCount;
    time_.unscaledDeltaTime = deltaTime;
    time_.deltaTime = deltaTime * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += deltaTime;

    phase_ = FramePhase::Input;
    DrainMainThreadQueue();
    RunSystems(FramePhase::Input);

    phase_ = FramePhase::Physics;
    RunSystems(FramePhase::Physics);

    phase_ = FramePhase::Start;
    // Before the updates, so a component's first Update comes after its Start, in the same frame.
    RunStarts();

    phase_ = FramePhase::Update;
    updaters_.Walk([](Component* c) { Guarded(c, "Update", [&] { c->Update(); }); });

    phase_ = FramePhase::Routines;
    // After Update and before Navigation and Animation, so those systems see what a routine
    // changed this frame.
    RunRoutines();

    phase_ = FramePhase::Navigation;
    RunSystems(FramePhase::Navigation);

    phase_ = FramePhase::Animation;
    RunSystems(FramePhase::Animation);

    phase_ = FramePhase::LateUpdate;
    lateUpdaters_.Walk([](Component* c) { Guarded(c, "LateUpdate", [&] { c->LateUpdate(); }); });

    phase_ = FramePhase::PostLate;
    RunSystems(FramePhase::PostLate);

    phase_ = FramePhase::Destroy;
    ProcessDestroys();

    phase_ = FramePhase::SceneLoad;
    scenes_->ProcessPending();
    // Scene changes may have queued destroys of their own; this removes them before the frame
    // ends.
    ProcessDestroys();

    // Lists are tidied only here, where no walk is using their indexes.
    std::erase_if(systems_, [](const System& s) { return !s.fn; });
    for (Steppers* list : {&updaters_, &lateUpdaters_}) list->DropHoles();
    inFrame_ = false;
    phase_ = FramePhase::Input;
}

// ---------------------------------------------------------------- lookups

const std::vector<const World::TypeList*>& World::ListsOf(std::type_index type,
                                                         bool (*isA)(const Component*)) const {
    // The answer is cached per asked type and grows as new type lists appear: seen counts the
    // lists already looked at, so each is normally asked once. The cache keeps pointers to the
    // lists, so elements of typeLists_ must keep their address when it grows.
    TypeQuery& q = typeQueries_[type];
    // Whether a list's type is one can only be asked of a member; a list without any
    // is asked again next time.
    auto ask = [&](std::size_t i) {
        const TypeList& list = typeLists_[i];
        for (Component* c : list.members)
            if (c) {
                if (isA(c)) q.lists.push_back(&list);
                return true;
            }
        return false;
    };
    // Lists that had no live member at the last query get another chance first.
    std::erase_if(q.unknown, [&](std::size_t i) { return ask(i); });
    for (; q.seen < typeLists_.size(); ++q.seen)
        if (!ask(q.seen)) q.unknown.push_back(q.seen);
    return q.lists;
}

void World::ListType(Component* c) {
    // Keyed by the exact dynamic type, so all members of a list share one type and one of them can
    // answer isA for the rest.
    auto [it, added] = typeListIndex_.try_emplace(std::type_index(typeid(*c)), typeLists_.size());
    if (added) typeLists_.push_back({std::type_index(typeid(*c)), {}, 0});
    TypeList& list = typeLists_[it->second];
    c->typeList_ = it->second;
    c->typeSlot_ = list.members.size();
    list.members.push_back(c);
    ++list.live;
}

void World::UnlistType(Component* c) {
    if (c->typeList_ >= typeLists_.size()) return;
    TypeList& list = typeLists_[c->typeList_];
    // The place is compared before it is cleared, so a second call changes neither the list nor
    // its live count.
    if (c->typeSlot_ < list.members.size() && list.members[c->typeSlot_] == c) {
        list.members[c->typeSlot_] = nullptr;
        --list.live;
    }
}

bool World::Listed(const Component* c, bool includeInactive) const {
    const GameObject* go = c->gameObject_;
    if (!go->scene_) return false;  // templates
    return includeInactive || go->activeInHierarchy_;
}

// Serves both names and tags; slot says which field of the object holds its place. Removal looks
// under the key given, so a rename must take the object out under the old name before the name
// changes.
void World::Index(NameMap& index, const std::string& key, GameObject* go, std::size_t GameObject::*slot, bool add) {
    if (add) {
        NameIndex& list = index[key];
        go->*slot = list.members.size();
        list.members.push_back(go);
        ++list.live;
        return;
    }
    auto it = index.find(key);
    if (it == index.end()) return;
    NameIndex& list = it->second;
    std::size_t at = go->*slot;
    if (at >= list.members.size() || list.members[at] != go) return;
    list.members[at] = nullptr;
    // The last holder takes the whole entry with it, so names used once don't pile up in the map.
    if (--list.live == 0) {
        index.erase(it);
        return;
    }
    DropHoles(list.members, list.live, 16, slot);
}

void World::IndexName(GameObject* go, bool add) {
    ++changes_.names;
    Index(byName_, go->name_, go, &GameObject::nameSlot_, add);
}

void World::IndexTag(GameObject* go, bool add) { Index(byTag_, go->tag_, go, &GameObject::tagSlot_, add); }

GameObject* World::Find(std::string_view nameOrPath) const {
    // "GUI/Controls" looks up "GUI" in the name table and passes "Controls" to Transform::Find.
    // Without a slash the whole text is the name. The first part may be any active object in a
    // scene, not just a root.
    auto slash = nameOrPath.find('/');
    auto it = byName_.find(nameOrPath.substr(0, slash));
    if (it == byName_.end()) return nullptr;
    for (GameObject* go : it->second.members) {
        if (!go || !go->activeInHierarchy_ || !go->scene_) continue;
        if (slash == std::string_view::npos) return go;
        // If the rest of the path fails below this object, or ends at an inactive one, the next
        // object of the same name is tried.
        if (Transform* t = go->transform().Find(nameOrPath.substr(slash + 1)))
            if (t->gameObject().activeInHierarchy_) return &t->gameObject();
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (GameObject* go : it->second.members)
        if (go && go->activeInHierarchy_ && go->scene_) return go;
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* go : it->second.members)
        if (go && go->activeInHierarchy_ && go->scene_) out.push_back(go);
    // The table is ordered by when the tag was given and not by age; sorting by serial makes the
    // result independent of later tag changes.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->serial_ < b->serial_; });
    return out;
}

// Returns a copy, so callers may destroy roots while going through it, as the destructor does.
std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& s : scenes_->scenes())
        for (GameObject* g : s->roots_) out.push_back(g);
    return out;
}

// ---------------------------------------------------------------- cloning

GameObject* World::CloneTree(const GameObject& src, Transform* parent,
                             std::unordered_map<const Object*, Object*>& map) {
    GameObject* dst = CreateGameObject(src.name_, nullptr);
    map[&src] = dst;
    dst->SetTag(src.tag_);
    dst->layer_ = src.layer_;
    dst->activeSelf_ = src.activeSelf_;
    dst->transform_.localPosition_ = src.transform_.localPosition_;
    dst->transform_.localRotation_ = src.transform_.localRotation_;
    dst->transform_.localScale_ = src.transform_.localScale_;
    // The local values were written directly, past the setters, so the cached matrix must be
    // marked stale by hand.
    dst->transform_.LocalMoved();
    if (parent) dst->transform().SetParent(parent, false);
    // activeSelf_ was also written directly; this works out the effective state before components
    // are added, since registration depends on it.
    dst->RefreshActiveInHierarchy();
    auto& registry = ComponentRegistry::Instance();
    for (auto& c : src.components_) {
        const ComponentType* type = registry.Find(std::type_index(typeid(*c)));
        // A component that can't be made is left out and the rest of the tree is still cloned.
        if (!type || !type->make) {
            Debug::LogError("cannot clone component " + c->typeName() + " of '" + src.name_ +
                            "': the type is not registered");
            continue;
        }
        auto made = type->make();
        made->enabled_ = c->enabled_;
        map[c.get()] = dst->AddComponent(std::move(made));
    }
    for (Transform* child : src.transform_.children_) CloneTree(child->gameObject(), &dst->transform(), map);
    return dst;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent, bool keepWorld) {
    BeginBatch();
    CloneMap cm;
    // Cloned without a parent and attached only afterwards: when the copy goes below its own
    // original, the recursion doesn't meet the copy among the original's children.
    GameObject* root = CloneTree(original, nullptr, cm.map);
    root->SetName(original.name_ + "(Clone)");
    if (keepWorld) {
        root->transform().SetPosition(original.transform().position());
        root->transform().SetRotation(original.transform().rotation());
    }
    if (parent) root->transform().SetParent(parent, keepWorld);
    auto& registry = ComponentRegistry::Instance();
    // A second pass, because a field may refer to any object of the tree, and the map from sources
    // to copies is complete only now.
    for (auto& [from, to] : cm.map) {
        auto* sc = dynamic_cast<const Component*>(from);
        if (!sc) continue;
        if (const ComponentType* type = registry.Find(std::type_index(typeid(*sc))))
            for (auto& f : type->fields) f.copy(*sc, *static_cast<Component*>(to), cm);
    }
    EndBatch();
    return root;
}

GameObject* World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    // An outer batch around the inner one: the depth goes back from 2 to 1 when the inner call
    // ends, so Awake runs only after position and rotation are set here.
    BeginBatch();
    GameObject* go = Instantiate(original, parent, false);
    go->transform().SetPosition(position);
    go->transform().SetRotation(rotation);
    EndBatch();
    return go;
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    auto slot = std::make_unique<RoutineSlot>();
    slot->id = nextRoutineId_++;
    slot->world = this;
    slot->owner = &owner;
    slot->root = h;
    slot->leaf = h;
    h.promise().slot = slot.get();
    RoutineSlot* raw = slot.get();
    routines_.push_back(std::move(slot));
    if (!owner.gameObject().activeInHierarchy() || owner.destroyRequested()) {
        raw->finished = true;  // a switched-off object runs no routine
        return raw->id;
    }
    Resume(*raw);
    return raw->id;
}

bool World::Resume(RoutineSlot& slot) {
    // Cleared before resuming; the routine sets its next wait as it suspends, and a wait left from
    // before must not remain in force.
    slot.wait = {};
    // While this is set, StopRoutine only leaves a request: destroying a coroutine's frame while
    // it is executing isn't allowed. The request is honoured after the resume returns.
    slot.running = true;
    Routine::Handle leaf = slot.leaf;
    leaf.resume();
    slot.running = false;
    // An error inside any nested routine ends the whole routine.
    for (Routine::Handle h = slot.leaf; h; h = h.promise().parent) {
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                Debug::LogError(std::string("routine of ") + slot.owner->typeName() + " failed: " + e.what());
            } catch (...) {
                Debug::LogError(std::string("routine of ") + slot.owner->typeName() + " failed");
            }
            slot.finished = true;
            break;
        }
    }
    if (slot.stopRequested) slot.finished = true;
    if (slot.finished && slot.root) {
        slot.root.destroy();
        slot.root = {};
        slot.leaf = {};
    }
    return !slot.finished;
}

void World::StopRoutine(RoutineId id) {
    for (auto& s : routines_) {
        if (s->id != id || s->finished) continue;
        if (s->running) {
            s->stopRequested = true;
        } else {
            s->finished = true;
            if (s->root) s->root.destroy();
            s->root = {};
            s->leaf = {};
        }
    }
}

void World::StopRoutinesOf(const Component& owner) {
    for (auto& s : routines_)
        if (s->owner == &owner && !s->finished) StopRoutine(s->id);
}

// A finished slot stays in the list until RunRoutines removes it, so being found isn't enough.
bool World::IsRoutineRunning(RoutineId id) const {
    for (auto& s : routines_)
        if (s->id == id) return !s->finished;
    return false;
}

void World::RunRoutines() {
    // Routines started during this pass aren't visited: they have already run up to their first
    // wait.
    std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineSlot& s = *routines_[i];
        if (s.finished) continue;
        Component* owner = s.owner;
        if (!owner->lifetime()->alive || owner->destroyRequested() || !owner->gameObject().activeInHierarchy()) {
            StopRoutine(s.id);
            continue;
        }
        // A wait with fromFrame 10 is first considered in frame 11, so a routine can't pass the
        // same kind of wait twice in one frame.
        if (time_.frameCount <= s.wait.fromFrame) continue;
        bool ready = false;
        switch (s.wait.kind) {
            case RoutineWait::Kind::None:
            case RoutineWait::Kind::Frame: ready = true; break;
            case RoutineWait::Kind::ScaledSeconds: ready = time_.time + kTimeEpsilon >= s.wait.until; break;
            case RoutineWait::Kind::RealSeconds: ready = time_.unscaledTime + kTimeEpsilon >= s.wait.until; break;
            case RoutineWait::Kind::Until:
                try {
                    // An empty predicate is never ready; one that throws counts as ready, so the
                    // routine goes on instead of being stuck.
                    ready = s.wait.predicate && s.wait.predicate();
                } catch (...) {
                    ready = true;
                }
                break;
            case RoutineWait::Kind::Child: break;
        }
        if (ready) Resume(s);
    }
    // Erased only after the pass, so the indexes above stay valid. A slot still running is kept,
    // as its Resume has yet to return.
    std::erase_if(routines_, [](const std::unique_ptr<RoutineSlot>& s) { return s->finished && !s->running; });
}

}  // namespace engine
