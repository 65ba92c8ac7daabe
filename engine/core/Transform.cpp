#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

void Transform::Moved() {
    if (stale_) return;
    stale_ = true;
    rotationStale_ = true;
    ++stamp_;
    // Every bump comes here (a stale transform is refreshed before it can move again), so
    // a watcher that reads what it is handed misses no move.
    Changed();
    if (std::exchange(freshChild_, false))
        for (Transform* c : children_) c->Moved();
}

void Transform::List() { owner_.world().ListChanged(watchId_); }

void Transform::Watch(int watcher) {
    if (watchedBy_ & (1u << watcher)) return;
    if (!watchId_) owner_.world().AddWatched(*this);
    watchedBy_ |= std::uint8_t(1u << watcher);
    owner_.world().SetWatched(watchId_, watcher, true);
}

void Transform::Unwatch(int watcher) {
    if (!(watchedBy_ & (1u << watcher))) return;
    watchedBy_ &= std::uint8_t(~(1u << watcher));
    owner_.world().SetWatched(watchId_, watcher, false);
    if (!watchedBy_) owner_.world().RemoveWatched(*this);
}

Transform::~Transform() {
    if (watchId_) owner_.world().RemoveWatched(*this);
}

namespace {
// A matrix row worked on four columns at once; each column's sums are the scalar ones in
// the same order, so the result is the same bit for bit.
using Row = float __attribute__((vector_size(16)));
Row LoadRow(const float* p) {
    Row r;
    std::memcpy(&r, p, sizeof r);
    return r;
}
}  // namespace

void Transform::Refresh() const {
    if (!stale_) return;
    if (localStale_) {
        const Quaternion& q = localRotation_;
        const Vector3& s = localScale_;
        // Rotation times scale, then the offset.
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        const float m[3][4] = {
            {(1 - 2 * (yy + zz)) * s.x, 2 * (xy - wz) * s.y, 2 * (xz + wy) * s.z, localPosition_.x},
            {2 * (xy + wz) * s.x, (1 - 2 * (xx + zz)) * s.y, 2 * (yz - wx) * s.z, localPosition_.y},
            {2 * (xz - wy) * s.x, 2 * (yz + wx) * s.y, (1 - 2 * (xx + yy)) * s.z, localPosition_.z},
        };
        std::memcpy(local_, m, sizeof m);
        localStale_ = false;
        localIdentity_ = SameBits(localPosition_, Vector3{}) && SameBits(localRotation_, Quaternion::identity()) &&
                         SameBits(localScale_, Vector3::one());
    }
    const auto& local = local_;
    if (!parent_) {
        std::copy(&local[0][0], &local[0][0] + 12, &matrix_[0][0]);
        worldScale_ = localScale_;
    } else {
        parent_->Refresh();
        if (localIdentity_) {
            // A fresh sibling with no local placement either was worked out from the parent as
            // it stands (a parent's move makes every child stale), by the same sums. Its refresh
            // has marked the parent already.
            if (const Transform* s = parent_->identityChild_; s && s != this && !s->stale_ && s->localIdentity_) {
                std::memcpy(matrix_, s->matrix_, sizeof matrix_);
                worldScale_ = s->worldScale_;
                stale_ = false;
                return;
            }
            parent_->identityChild_ = this;
        }
        const Row l0 = LoadRow(local[0]), l1 = LoadRow(local[1]), l2 = LoadRow(local[2]);
        for (int r = 0; r < 3; ++r) {
            const float* p = parent_->matrix_[r];
            // The offset goes to the last column alone: -0 changes no float (+0 would turn -0 into +0).
            const Row row = p[0] * l0 + p[1] * l1 + p[2] * l2 + Row{-0.0f, -0.0f, -0.0f, p[3]};
            std::memcpy(matrix_[r], &row, sizeof row);
        }
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
        parent_->freshChild_ = true;
    }
    stale_ = false;
}

void Transform::RefreshRotation() const {
    if (stale_) Refresh();
    worldRotation_ = parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
    rotationStale_ = false;
}

// Writing the placement a transform already has is no move: people held on a seat or
// standing in a queue are set every frame, and the physics and the renderer skip what
// kept its world stamp, bones and all.
void Transform::SetPosition(Vector3 p) {
    // Under a root with no local placement (people walk under the "Characters" group) the sums
    // of InverseTransformPoint add only zeros and divide by one: they give back every coordinate
    // that is finite and not zero (a zero could change its sign).
    auto plain = [](float v) {
        const float a = std::fabs(v);
        return a > 0.0f && a < Mathf::Infinity;
    };
    const bool asIs = !parent_ || (!parent_->parent_ && !parent_->localStale_ && parent_->localIdentity_ &&
                                   plain(p.x) && plain(p.y) && plain(p.z));
    const Vector3 local = asIs ? p : parent_->InverseTransformPoint(p);
    if (SameBits(local, localPosition_)) return;
    localPosition_ = local;
    LocalMoved();
}

void Transform::SetRotation(Quaternion q) {
    q = q.normalized();
    const Quaternion local = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q;
    if (SameBits(local, localRotation_)) return;
    localRotation_ = local;
    LocalMoved();
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vector3 v = Quaternion::Inverse(localRotation_) * (inParent - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}

void Transform::Translate(Vector3 d, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(Vector3 euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    if (space == Space::Self) {
        localRotation_ = (localRotation_ * q).normalized();
        LocalMoved();
    } else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    if (space == Space::Self) {
        localRotation_ = (localRotation_ * q).normalized();
        LocalMoved();
    } else
        SetRotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - position();
    if (d.sqrMagnitude() > 0.0f) SetRotation(Quaternion::LookRotation(d, up));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::Detach() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    if (parent_->identityChild_ == this) parent_->identityChild_ = nullptr;
    parent_ = nullptr;
    Moved();
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    if (parent && (parent == this || parent->IsChildOf(this))) return;  // no cycles
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    Scene* oldScene = owner_.scene();
    bool wasRoot = parent_ == nullptr;
    Detach();
    ++owner_.world().changes_.parents;
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    Moved();
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        if (parent) {
            Vector3 ps = parent->lossyScale();
            auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
            localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        } else {
            localScale_ = ws;
        }
        LocalMoved();
    }
    World& w = owner_.world();
    // A child lives in its parent's scene; a new root stays in the scene it was in.
    Scene* newScene = parent ? parent->owner_.scene() : oldScene;
    if (newScene != oldScene || wasRoot != (parent == nullptr)) w.SetScene(&owner_, newScene);
    owner_.RefreshActiveInHierarchy();
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    index = std::clamp(index, 0, int(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(int(parent_->children_.size()));
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::FindDirectChild(std::string_view name) const {
    for (Transform* c : children_)
        if (c->owner_.name() == name) return c;
    return nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        t = t->FindDirectChild(step);
        if (!t) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(t);
}

}  // namespace engine
