#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Prefetch.h"
#include "engine/render/Camera.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshField.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
template <class T>
void Erase(std::vector<Handle<T>>& list, T& item) {
    std::erase_if(list, [&](const Handle<T>& h) { return !h || h.get() == &item; });
}

template <class T>
void Prune(std::vector<Handle<T>>& list) {
    std::erase_if(list, [](const Handle<T>& h) { return !h; });
}

// isActiveAndEnabled, read here without a call: the pass asks it of every renderer.
bool Shown(const Component& c) { return c.enabled() && c.gameObject().activeInHierarchy(); }

// How far a sphere's centre may go, plus its radius change, before a view could answer other
// than `sees`: its distance to the nearest plane it is inside of (seen), or the farthest it is
// outside of (not seen). Each plane's distance changes at most as fast as the centre moves
// plus the radius grows, the side planes' taken over their secants. Less a share of the
// coordinates for the float rounding of either test.
float Reach(const Camera::View& v, Vector3 center, float radius, bool sees) {
    if (v.empty) return std::numeric_limits<float>::infinity();
    const Vector3 p = v.ToLocal(center);
    const float out[] = {v.nearClip - (p.z + radius),
                         (p.z - radius) - v.farClip,
                         (p.x - p.z * v.tanH) / v.secH - radius,
                         (-p.x - p.z * v.tanH) / v.secH - radius,
                         (p.y - p.z * v.tanV) / v.secV - radius,
                         (-p.y - p.z * v.tanV) / v.secV - radius};
    const float farthest = *std::max_element(std::begin(out), std::end(out));
    const float rounding = 1e-4f * (1 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + radius +
                                    std::fabs(v.nearClip) + std::fabs(v.farClip));
    return std::max((sees ? -farthest : farthest) - rounding, 0.0f);
}
}  // namespace

RenderWorld::RenderWorld(World& world) : world_(world), watcher_(world.AddWatcher()) {
    pass_ = world_.AddSystem(FramePhase::PostLate, [this] { UpdateVisibility(); });
}

RenderWorld::~RenderWorld() { world_.RemoveSystem(pass_); }

void RenderWorld::Add(Renderer& r) {
    r.slot_ = seen_.size();
    seen_.push_back({.renderer = &r, .transform = &r.transform(), .boundsMesh = r.boundsMesh_, .visible = r.visible_});
    meshes_.push_back(nullptr);
    spheres_.emplace_back();
    tested_.emplace_back();
    shownAt_ = ~std::uint64_t(0);  // its state is read in the next pass
    Transform& t = r.transform();
    t.Watch(watcher_);
    // A transform stale when first watched would be listed only after a read.
    (void)t.position();
    if (t.watchId() >= firstOn_.size()) firstOn_.resize(t.watchId() + 1);
    seen_.back().nextOnSame = std::exchange(firstOn_[t.watchId()], std::uint32_t(seen_.size()));
}

void RenderWorld::MeshSet(Renderer& r) {
    if (r.meshSet_) return;
    r.meshSet_ = true;
    meshSet_.push_back(&r);
}
void RenderWorld::Add(Camera& c) { cameras_.emplace_back(&c); }
void RenderWorld::Add(LODGroup& g) { groups_.emplace_back(&g); }
// Leaves a gap that reads as a renderer never shown nor seen.
void RenderWorld::Remove(Renderer& r) {
    const std::size_t i = r.slot_;
    if (i >= seen_.size() || seen_[i].renderer != &r) return;
    if (r.meshSet_) std::erase(meshSet_, &r);
    Transform& t = r.transform();
    std::uint32_t* link = &firstOn_[t.watchId()];
    while (*link != i + 1) link = &seen_[*link - 1].nextOnSame;
    *link = seen_[i].nextOnSame;
    if (!firstOn_[t.watchId()]) t.Unwatch(watcher_);
    seen_[i] = Seen{};
    meshes_[i] = nullptr;
    ++gaps_;
}

void RenderWorld::CloseGaps() {
    // The links between renderers on one transform follow them to their new places.
    std::vector<std::uint32_t> to1(seen_.size() + 1);
    for (std::size_t from = 0, to = 0; from < seen_.size(); ++from)
        if (seen_[from].renderer) to1[from + 1] = std::uint32_t(++to);
    for (std::size_t from = 0; from < seen_.size(); ++from)
        if (Seen& s = seen_[from]; s.renderer) {
            s.nextOnSame = to1[s.nextOnSame];
            // Moved only down: no renderer after this one had the new place.
            if (std::uint32_t& first = firstOn_[s.transform->watchId()]; first == from + 1) first = to1[first];
        }
    std::size_t to = 0;
    for (std::size_t from = 0; from < seen_.size(); ++from) {
        if (!seen_[from].renderer) continue;
        if (to != from) {
            seen_[to] = seen_[from];
            meshes_[to] = meshes_[from];
            spheres_[to] = spheres_[from];
            tested_[to] = tested_[from];
            seen_[to].renderer->slot_ = to;
        }
        ++to;
    }
    seen_.resize(to);
    meshes_.resize(to);
    spheres_.resize(to);
    tested_.resize(to);
    gaps_ = 0;
}
void RenderWorld::Remove(Camera& c) { Erase(cameras_, c); }
void RenderWorld::Remove(LODGroup& g) { Erase(groups_, g); }

Camera* RenderWorld::mainCamera() const {
    for (auto& h : cameras_)
        if (Camera* c = h.get(); c && Shown(*c) && c->gameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> RenderWorld::cameras() const {
    std::vector<Camera*> out;
    ShownCameras(out);
    return out;
}

// Sorted by insertion, each after those of no greater depth: as stable as std::stable_sort,
// without the buffer it takes for every call, for the few cameras there are.
void RenderWorld::ShownCameras(std::vector<Camera*>& out) const {
    for (auto& h : cameras_)
        if (Camera* c = h.get(); c && Shown(*c)) {
            auto at = out.end();
            while (at != out.begin() && c->depth < (*(at - 1))->depth) --at;
            out.insert(at, c);
        }
}

std::vector<Renderer*> RenderWorld::visibleRenderers() const {
    std::vector<Renderer*> out;
    for (std::size_t i = 0; i < seen_.size(); ++i)
        if (seen_[i].visible) out.push_back(seen_[i].renderer);
    return out;
}

// Inline in the two visits, which call it for every renderer that moved.
[[gnu::always_inline]] inline bool RenderWorld::Remeasure(std::size_t i, bool meshHeld) {
    Seen& s = seen_[i];
    // The mesh field tells the bounds without the virtual call, and a mesh's bounds are fixed:
    // the same mesh has them as they were taken (a mesh set since is not known; TakeMoved).
    const bool sameMesh = s.known && s.boundsMesh && (meshHeld || s.boundsMesh->get() == meshes_[i]);
    const Transform& t = *s.transform;
    if (!sameMesh) {
        const Mesh* mesh = s.boundsMesh ? s.boundsMesh->get() : nullptr;
        const Bounds local = s.boundsMesh ? (mesh ? mesh->bounds() : Bounds{}) : s.renderer->localBounds();
        meshes_[i] = mesh;
        if (s.known && s.stamp == t.worldStamp() && local == s.local) return false;
        s.local = local;
    } else if (s.stamp == t.worldStamp()) {
        return false;
    }
    const Vector3 scale = t.lossyScale();
    const Vector3 e = s.local.extents;
    Sphere sphere;
    sphere.radius = Vector3(e.x * std::fabs(scale.x), e.y * std::fabs(scale.y), e.z * std::fabs(scale.z)).magnitude();
    sphere.center = t.TransformPoint(s.local.center);
    spheres_[i] = sphere;
    s.stamp = t.worldStamp();
    s.known = true;
    return true;
}

// Brings a renderer that may have moved up to date in a pass where the views and what is
// shown held (a walking cabin's every frame), and lists it in sightChanged_ when it came into
// view or went out of it. Inline in the walk over the listed transforms. Remeasure alone tells
// an unchanged one: a renderer shown in a still pass was tested in the pass that showed it.
// It comes before any listener runs and after the renderers given a mesh were made unknown,
// so one known holds the mesh it was measured with.
[[gnu::always_inline]] inline void RenderWorld::Recheck(std::size_t i) {
    if (!seen_[i].shown) return;
    const bool untested = seen_[i].inView == kUntested;
    if (Remeasure(i, true) ? untested || Strayed(i) : untested) seen_[i].inView = InView(i);
    if ((seen_[i].inView == 1) != seen_[i].visible) sightChanged_.push_back(std::uint32_t(i));
}

void RenderWorld::UpdateVisibility() {
    Prune(cameras_);
    Prune(groups_);
    if (gaps_) CloseGaps();
    const std::uint64_t pass = ++passes_;

    Camera* main = mainCamera();
    for (auto& h : groups_) {
        LODGroup& g = *h;
        if (!Shown(g)) continue;
        g.current_ = g.LevelFor(main, quality.lodBias);
        for (int i = 0; i < g.lodCount(); ++i)
            if (i != g.current_)
                for (auto& r : g.lods_[std::size_t(i)].renderers)
                    if (r) r->lodHiddenInPass_ = pass;
        // A renderer listed in the shown level and in a hidden one stays shown.
        if (g.current_ >= 0)
            for (auto& r : g.lods_[std::size_t(g.current_)].renderers)
                if (r) r->lodHiddenInPass_ = 0;
    }

    liveCameras_.clear();
    ShownCameras(liveCameras_);
    views_.swap(lastViews_);
    views_.clear();
    for (Camera* c : liveCameras_) views_.push_back(c->view());
    const bool viewsMoved = views_ != lastViews_;

    bool reread = LevelsMoved() || shownAt_ != world_.changes().drawn;
    shownAt_ = world_.changes().drawn;
    // With the views and what is shown as they were, only a renderer shown whose sphere no
    // longer holds can change, and nothing is seen without a view.
    const bool still = !reread && !viewsMoved && !views_.empty();
    TakeMoved(still);
    if (still ? sightChanged_.empty() : !reread && !viewsMoved) return;
    bool told = false;
    std::size_t i = 0;
    if (still) {
        // Told in order; once a listener ran, the rest of them come in the walk below.
        std::sort(sightChanged_.begin(), sightChanged_.end());
        for (std::uint32_t k : sightChanged_)
            if (Tell(k, seen_[k].inView == 1)) {
                told = true;
                i = k + 1;
                break;
            }
        if (!told) return;
        reread = true;
    }
    // By index: a listener may add renderers. Once one has run, whether the rest are shown
    // is read again (it may have switched them; their moves the stamps tell), and all of
    // them in the next pass.
    for (; i < seen_.size(); ++i) {
        Prefetch(i, reread);
        if (Visit(i, reread, viewsMoved, pass)) reread = told = true;
    }
    if (told) shownAt_ = ~std::uint64_t(0);
}

bool RenderWorld::Visit(std::size_t i, bool reread, bool viewsMoved, std::uint64_t pass) {
    Renderer* r = seen_[i].renderer;
    if (!r) return false;
    if (reread) {
        seen_[i].shown = ShownNow(i, pass);
        if (!seen_[i].shown) seen_[i].inView = kUntested;
    }
    const bool looking = !views_.empty();
    if (looking && seen_[i].shown) {
        const bool untested = viewsMoved || seen_[i].inView == kUntested;
        if (Measure(i) ? untested || Strayed(i) : untested) seen_[i].inView = InView(i);
    }
    const bool seen = looking && seen_[i].shown && seen_[i].inView == 1;
    return seen != seen_[i].visible && Tell(i, seen);
}

bool RenderWorld::Tell(std::size_t i, bool seen) {
    Renderer* r = seen_[i].renderer;
    seen_[i].visible = seen;
    r->visible_ = seen;
    // Without a listener that ran, nothing can have switched what the pass already read.
    bool told = false;
    for (auto* listener : r->gameObject().GetComponents<VisibilityListener>()) {
        auto* c = dynamic_cast<Component*>(listener);
        if (c && !c->isActiveAndEnabled()) continue;
        told = true;
        if (seen) listener->OnBecameVisible();
        else listener->OnBecameInvisible();
    }
    return told;
}

// What the pass reads of renderers ahead: each one's transform stamp and mesh field, and
// on a reread the renderer's switches and its object's active flag.
void RenderWorld::Prefetch(std::size_t i, bool reread) const {
    const std::size_t n = seen_.size();
    if (reread && i + kPrefetchMid < n && seen_[i + kPrefetchMid].renderer)
        PrefetchObject(seen_[i + kPrefetchMid].renderer, sizeof(Renderer));
    if (reread && i + kPrefetchNear < n && seen_[i + kPrefetchNear].renderer)
        PrefetchObject(&seen_[i + kPrefetchNear].renderer->gameObject(), sizeof(GameObject));
    if (i + kPrefetchNear < n) PrefetchSphereInputs(i + kPrefetchNear);
}

void RenderWorld::PrefetchSphereInputs(std::size_t i) const {
    const Seen& s = seen_[i];
    if (s.transform) PrefetchObject(s.transform, sizeof(Transform));
    if (s.boundsMesh) PrefetchObject(s.boundsMesh, sizeof(*s.boundsMesh));
}

bool RenderWorld::ShownNow(std::size_t i, std::uint64_t pass) const {
    const Renderer& r = *seen_[i].renderer;
    return r.lodHiddenInPass_ != pass && Shown(r);
}

bool RenderWorld::Unchanged(std::size_t i) const {
    const Seen& s = seen_[i];
    return s.known && s.boundsMesh && s.stamp == s.transform->worldStamp() && s.boundsMesh->get() == meshes_[i];
}

// Any view that sees the sphere keeps it seen while it stays within that view's reach; one
// seen by none stays so within every view's.
bool RenderWorld::InView(std::size_t i) {
    const Sphere& s = spheres_[i];
    bool seen = false;
    float reach = std::numeric_limits<float>::infinity();
    for (const Camera::View& v : views_) {
        const bool sees = v.Sees(s.center, s.radius);
        const float r = Reach(v, s.center, s.radius, sees);
        if (sees && !seen) reach = r;
        else if (sees == seen) reach = sees ? std::max(reach, r) : std::min(reach, r);
        seen = seen || sees;
    }
    tested_[i] = {s, reach};
    return seen;
}

void RenderWorld::TakeMoved(bool still) {
    sightChanged_.clear();
    for (Renderer* r : meshSet_) {
        r->meshSet_ = false;
        // A new mesh may have the place of one gone: its bounds are read again.
        seen_[r->slot_].known = false;
        // Once rechecked it reads as unchanged, so one also on a listed transform is not
        // listed twice in sightChanged_.
        if (still) Recheck(r->slot_);
    }
    meshSet_.clear();
    if (!still) {
        world_.TakeChangedIds(watcher_, [](std::uint32_t) {});
        return;
    }
    world_.TakeChangedIds(watcher_, [this](std::uint32_t id) {
        for (std::uint32_t k = firstOn_[id]; k; k = seen_[k - 1].nextOnSame) Recheck(k - 1);
    });
}

// The levels decide which renderers the groups hide: while they hold, so does that.
bool RenderWorld::LevelsMoved() {
    std::vector<Level> levels;
    levels.reserve(groups_.size());
    for (auto& h : groups_)
        if (const LODGroup& g = *h; Shown(g)) levels.push_back({&g, g.current_, g.lodsRevision_});
    if (levels == levels_) return false;
    levels_ = std::move(levels);
    return true;
}

}  // namespace engine
