#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Prefetch.h"
#include "engine/render/Camera.h"
#include "engine/render/LODGroup.h"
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

// RenderWorld::inView_ of a renderer not tested against the views since it was last shown.
constexpr char kUntested = 2;
}  // namespace

RenderWorld::RenderWorld(World& world) : world_(world) {
    pass_ = world_.AddSystem(FramePhase::PostLate, [this] { UpdateVisibility(); });
}

RenderWorld::~RenderWorld() { world_.RemoveSystem(pass_); }

void RenderWorld::Add(Renderer& r) {
    seen_.push_back({&r, &r.transform(), r.boundsMesh_});
    spheres_.emplace_back();
    shown_.push_back(0);
    inView_.push_back(kUntested);
    visible_.push_back(r.visible_);
    shownAt_ = ~std::uint64_t(0);  // its state is read in the next pass
}
void RenderWorld::Add(Camera& c) { cameras_.emplace_back(&c); }
void RenderWorld::Add(LODGroup& g) { groups_.emplace_back(&g); }
void RenderWorld::Remove(Renderer& r) {
    auto it = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.renderer == &r; });
    if (it == seen_.end()) return;
    const auto i = it - seen_.begin();
    seen_.erase(it);
    spheres_.erase(spheres_.begin() + i);
    shown_.erase(shown_.begin() + i);
    inView_.erase(inView_.begin() + i);
    visible_.erase(visible_.begin() + i);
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
    for (auto& h : cameras_)
        if (Camera* c = h.get(); c && Shown(*c)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

std::vector<Renderer*> RenderWorld::visibleRenderers() const {
    std::vector<Renderer*> out;
    for (std::size_t i = 0; i < seen_.size(); ++i)
        if (visible_[i]) out.push_back(seen_[i].renderer);
    return out;
}

void RenderWorld::UpdateVisibility() {
    Prune(cameras_);
    Prune(groups_);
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

    std::vector<Camera::View> views;
    for (Camera* c : cameras()) views.push_back(c->view());
    const bool viewsMoved = views != views_;
    if (viewsMoved) views_ = std::move(views);

    // By index: a listener may add renderers. Once one has run, whether the rest are shown
    // is read again (it may have switched them; their moves the stamps tell), and all of
    // them in the next pass.
    bool reread = LevelsMoved() || shownAt_ != world_.changes().drawn;
    shownAt_ = world_.changes().drawn;
    bool told = false;
    const bool looking = !views_.empty();
    for (std::size_t i = 0; i < seen_.size(); ++i) {
        Prefetch(i, reread);
        if (reread) {
            shown_[i] = ShownNow(i, pass);
            if (!shown_[i]) inView_[i] = kUntested;
        }
        if (looking && shown_[i] && (Measure(i) || viewsMoved || inView_[i] == kUntested)) inView_[i] = InView(i);
        const bool seen = looking && shown_[i] && inView_[i] == 1;
        if (seen == bool(visible_[i])) continue;
        visible_[i] = seen;
        Renderer* r = seen_[i].renderer;
        r->visible_ = seen;
        reread = told = true;
        for (auto* listener : r->gameObject().GetComponents<VisibilityListener>()) {
            auto* c = dynamic_cast<Component*>(listener);
            if (c && !c->isActiveAndEnabled()) continue;
            if (seen) listener->OnBecameVisible();
            else listener->OnBecameInvisible();
        }
    }
    if (told) shownAt_ = ~std::uint64_t(0);
}

// What the pass reads of renderers ahead: each one's transform stamp and mesh field, and
// on a reread the renderer's switches and its object's active flag.
void RenderWorld::Prefetch(std::size_t i, bool reread) const {
    const std::size_t n = seen_.size();
    if (reread && i + kPrefetchMid < n) PrefetchObject(seen_[i + kPrefetchMid].renderer, sizeof(Renderer));
    if (reread && i + kPrefetchNear < n) PrefetchObject(&seen_[i + kPrefetchNear].renderer->gameObject(), sizeof(GameObject));
    if (i + kPrefetchNear < n) {
        const Seen& s = seen_[i + kPrefetchNear];
        PrefetchObject(s.transform, sizeof(Transform));
        if (s.boundsMesh) PrefetchObject(s.boundsMesh, sizeof(*s.boundsMesh));
    }
}

bool RenderWorld::ShownNow(std::size_t i, std::uint64_t pass) const {
    const Renderer& r = *seen_[i].renderer;
    return r.lodHiddenInPass_ != pass && Shown(r);
}

bool RenderWorld::Remeasure(std::size_t i) {
    Seen& s = seen_[i];
    const Bounds local = s.renderer->localBounds();
    const Transform& t = *s.transform;
    if (s.boundsMesh) s.mesh = s.boundsMesh->get();
    if (s.known && s.stamp == t.worldStamp() && local == s.local) return false;
    const Vector3 scale = t.lossyScale();
    const Vector3 e = local.extents;
    Sphere& sphere = spheres_[i];
    sphere.radius = Vector3(e.x * std::fabs(scale.x), e.y * std::fabs(scale.y), e.z * std::fabs(scale.z)).magnitude();
    sphere.center = t.TransformPoint(local.center);
    s.local = local;
    s.stamp = t.worldStamp();
    s.known = true;
    return true;
}

bool RenderWorld::InView(std::size_t i) const {
    const Sphere& s = spheres_[i];
    return std::any_of(views_.begin(), views_.end(), [&](const Camera::View& v) { return v.Sees(s.center, s.radius); });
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
