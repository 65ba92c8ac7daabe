#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

enum class Space { World, Self };

// Placement of a game object: local position, rotation and scale relative to the
// parent, ordered children. Part of its GameObject (not a separate component).
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        LocalMoved();
    }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.normalized();
        LocalMoved();
    }
    void SetLocalEulerAngles(Vector3 e) {
        localRotation_ = Quaternion::Euler(e);
        LocalMoved();
    }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        LocalMoved();
    }
    // As the setters above, but a value the transform already holds, to the bit, is no move:
    // true when it was written. A rig posed every frame leaves the bones that keep their turn.
    bool SetLocalRotationIfChanged(Quaternion q) {
        q = q.normalized();
        if (SameBits(q, localRotation_)) return false;
        localRotation_ = q;
        LocalMoved();
        return true;
    }

    // Inline, with the refresh out of line: read far more often than anything moves.
    Vector3 position() const {
        if (stale_) Refresh();
        return {matrix_[0][3], matrix_[1][3], matrix_[2][3]};
    }
    Quaternion rotation() const {
        if (rotationStale_) RefreshRotation();
        return worldRotation_;
    }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const {
        if (stale_) Refresh();
        return worldScale_;
    }
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    // Bumped whenever the world placement may have changed (this object's, or an
    // ancestor's, or the hierarchy): lets per-frame consumers skip what stood still.
    std::uint32_t worldStamp() const { return stamp_; }

    // A per-frame pass that looks only at what changed watches the transforms it reads:
    // each is listed for it whenever it may have changed since the pass last took its list
    // (World::TakeChanged).
    static constexpr int kMaxWatchers = 8;
    void Watch(int watcher);
    void Unwatch(int watcher);
    // While any pass watches it, its number among its world's watched transforms (from 1; 0
    // when none does): a pass keeps what sits on each transform in a table by this number, so
    // that a transform handed to it leads to its members with no search. It holds until the
    // last watcher lets go or the transform is destroyed, after its components.
    std::uint32_t watchId() const { return watchId_; }

    Vector3 TransformPoint(Vector3 p) const {
        if (stale_) Refresh();
        const auto& m = matrix_;
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

    void Translate(Vector3 d, Space space = Space::Self);
    void Rotate(Vector3 euler, Space space = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space space = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void LookAt(Vector3 target, Vector3 up = Vector3::up());

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform* root();
    // keepWorld: the object keeps its world placement; else its local values stay.
    void SetParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(std::size_t(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;
    // A child path such as "GUI/Controls/Base/Slider"; each step is a direct child by name.
    Transform* Find(std::string_view path) const;
    Transform* FindDirectChild(std::string_view name) const;

private:
    friend class GameObject;
    friend class World;
    void Detach();
    // Marks this subtree's cached world placement stale. A stale node's descendants are
    // all stale, so the walk stops at the first one already marked.
    void Moved();
    // The local placement itself changed (not only the parent's). The walk is called only for
    // a fresh transform: a rig's bones are mostly stale already when posed, their person moved.
    void LocalMoved() {
        localStale_ = true;
        if (!stale_) Moved();
    }
    void Refresh() const;
    void RefreshRotation() const;
    // Lists it for every watcher at once (World::ListChanged).
    void Changed() {
        if (watchId_) List();
    }
    void List();

    GameObject& owner_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    // World placement, recomputed lazily from the parent's: queries happen far more
    // often than moves, and most of the cabin never moves. Reads fill it, so transforms
    // belong to the main thread.
    mutable bool stale_ = true;
    // The local placement as a matrix, kept for refreshes after a parent's move alone: a
    // person's colliders and sensors ride along with it.
    mutable bool localStale_ = true;
    // The world rotation is worked out on its own read: the render pass and most colliders ride
    // on the matrix and the scale alone. Fresh only while the matrix is (so a stale matrix marks
    // its subtree's rotations stale too).
    mutable bool rotationStale_ = true;
    // The local placement is none (no offset, turn or scale, to the bit): the world matrix is a
    // function of the parent's alone, the same for every such child of one parent.
    mutable bool localIdentity_ = false;
    // A child may be fresh: set by a child's refresh, so that a move walks the children only
    // then (a person's bones stay stale between its moves, and reading a child only to find it
    // stale is a miss each).
    mutable bool freshChild_ = false;
    std::uint8_t watchedBy_ = 0;  // bits of World watchers
    std::uint32_t stamp_ = 0;
    std::uint32_t watchId_ = 0;
    // The last child with no local placement to have worked its matrix out from this one's: its
    // siblings of the same kind copy that matrix while it is fresh (a person's body parts all
    // sit on its root). Cleared when that child detaches.
    mutable const Transform* identityChild_ = nullptr;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_{1, 1, 1};
    mutable float matrix_[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    mutable float local_[3][4];
};

}  // namespace engine
