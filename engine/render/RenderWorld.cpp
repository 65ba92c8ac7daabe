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
}  // namespace

RenderWorld::RenderWorld(World& world) : world_(world) {
    pass_ = world_.AddSystem(FramePhase::PostLate, [this] { UpdateVisibility(); });
}

RenderWorld::~RenderWorld() { world_.RemoveSystem(pass_); }

void RenderWorld::Add(Renderer& r) { renderers_.push_back(&r); }
void RenderWorld::Add(Camera& c) { cameras_.emplace_back(&c); }
void RenderWorld::Add(LODGroup& g) { groups_.emplace_back(&g); }
void RenderWorld::Remove(Renderer& r) { std::erase(renderers_, &r); }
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
    for (Renderer* r : renderers_)
        if (r->visible_) out.push_back(r);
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
    if (views != views_) {
        views_ = views;
        ++viewsRevision_;
    }
    // By index: a listener may add renderers.
    for (std::size_t i = 0; i < renderers_.size(); ++i) {
        if (i + kPrefetchMid < renderers_.size()) PrefetchObject(renderers_[i + kPrefetchMid], sizeof(Renderer));
        // Of the object only the transform and the active flag beside it are read: not its
        // name, tag or component list.
        if (i + kPrefetchNear < renderers_.size())
            PrefetchObject(&renderers_[i + kPrefetchNear]->transform(), sizeof(Transform));
        Renderer* r = renderers_[i];
        bool seen = false;
        if (!views.empty() && r->lodHiddenInPass_ != pass && Shown(*r)) {
            const Transform& t = r->transform();
            Bounds local = r->localBounds();
            if (!r->sphereKnown_ || r->sphereStamp_ != t.worldStamp() || !(local == r->sphereOf_)) {
                Vector3 s = t.lossyScale();
                Vector3 e = local.extents;
                r->sphereRadius_ =
                    Vector3(e.x * std::fabs(s.x), e.y * std::fabs(s.y), e.z * std::fabs(s.z)).magnitude();
                r->sphereCenter_ = t.TransformPoint(local.center);
                r->sphereOf_ = local;
                r->sphereStamp_ = t.worldStamp();
                r->sphereKnown_ = true;
                r->sightRevision_ = 0;
            }
            if (r->sightRevision_ != viewsRevision_) {
                r->sphereSeen_ = std::any_of(views.begin(), views.end(), [&](const Camera::View& v) {
                    return v.Sees(r->sphereCenter_, r->sphereRadius_);
                });
                r->sightRevision_ = viewsRevision_;
            }
            seen = r->sphereSeen_;
        }
        if (seen == r->visible_) continue;
        r->visible_ = seen;
        for (auto* listener : r->gameObject().GetComponents<VisibilityListener>()) {
            auto* c = dynamic_cast<Component*>(listener);
            if (c && !c->isActiveAndEnabled()) continue;
            if (seen) listener->OnBecameVisible();
            else listener->OnBecameInvisible();
        }
    }
}

}  // namespace engine
