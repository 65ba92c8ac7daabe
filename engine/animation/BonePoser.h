#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Animator;
class AnimatorController;
struct AnimatorStateInfo;
class GameObject;
class Transform;
class World;

// The bone placements of a character for the states of its animator: poses keyed by
// state name, each one or more keys over a pass of the state (a walk cycles through
// them; a single key holds). A state names a pose exactly ("Seated.IdleSeated") or by
// its machine ("Seated.*"); the exact name wins; a state without a pose shows the rig as
// the template built it. A key turns bones from their rest rotation (Euler degrees) and
// moves them to new local positions; bones it leaves out stay at rest. A looping state
// cycles through its keys; any other plays them once and holds the last. A pose may blend
// into a second set of keys as a float parameter of the animator rises (a walk into a
// run by "Speed").
//
// In files (a resource such as "Animation/Poses/Person"):
//   {"poses": [{"states": ["Locomotion.WalkRun"], "keys": [
//       {"time": 0, "rotations": {"Bip001 L Thigh": [-25, 0, 0]}, "positions": {...}}, ...],
//     "blend": {"parameter": "Speed", "from": 1.5, "to": 3, "keys": [...]}}]}
struct BonePoses {
    struct Key {
        float time = 0;  // share of a pass, 0 to 1
        std::map<std::string, Quaternion, std::less<>> rotations;
        std::map<std::string, Vector3, std::less<>> positions;
        // The same by the index of each bone in `bones`, so a frame's sampling looks up no names.
        std::vector<std::optional<Quaternion>> rotationOf;
        std::vector<std::optional<Vector3>> positionOf;
        std::size_t serial = 0;  // its place among every key of the file (of poses and blends)
        std::size_t next = 0;    // the serial of the key after it in its pass (wrapping)
    };
    struct Pose {
        std::vector<std::string> states;
        std::vector<Key> keys;  // by time
        // Shown instead of `keys` as far as the parameter has gone from `blendFrom` to `blendTo`.
        std::string blendParameter;
        int blendId = 0;  // Animator::StringToHash(blendParameter)
        float blendFrom = 0, blendTo = 1;
        std::vector<Key> blendKeys;
    };
    std::vector<Pose> poses;
    std::vector<std::string> bones;  // every bone some pose moves
    std::size_t keyCount = 0;
    // The states of every pose by name (the first pose naming one), and those ending in '*'
    // without it, in order: a cabin standing up looks up hundreds of states at once.
    AnimatorLayer::ByName byState;
    std::vector<std::pair<std::string, int>> machines;

    // Null and one error line naming the file and the problem.
    static std::shared_ptr<const BonePoses> Load(std::string_view resourcePath);
    static std::shared_ptr<const BonePoses> Parse(std::string_view text, const std::string& source);
    // The pose of a state, given its full path ("Seated.IdleSeated"); -1 for none.
    int Find(std::string_view fullPath) const;
};

// Sets the bones of its character (found by name below its object) after the animator
// of that object has updated, blending from one state's pose to the next's while a
// transition runs. It writes only when the pose changes, so a seated cabin costs next to nothing.
//
// In scene files: {"type": "BonePoser", "poses": "Animation/Poses/Person"}.
class BonePoser : public Component {
public:
    template <class F>
    static void Reflect(F& f) {
        f("poses", &BonePoser::posesPath_);
    }

    // The pose shown, -1 for the rig at rest (tests).
    int currentPose() const { return shownFrom_.pose; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Follow(Animator& animator);  // once it has moved on
    struct Bone {
        Handle<GameObject> object;
        Vector3 restPosition;
        Quaternion restRotation;
    };
    // Per rig (a pose file and the rest placements of its bones), by key serial and bone: the
    // bone's rotation at the key and the way to the next key's, which every frame of a walk
    // blends between; made once and shared by everyone of that rig.
    struct Turns {
        std::size_t bones = 0;
        std::vector<SlerpPath> toNext;
        // By pose and bone: every key of the pose (and of its blend) turns, or places, the bone
        // alike to the bit, so every moment of the pose that finds its keys the same way shows
        // the bone the same.
        std::vector<char> stillTurn, stillPlace;
        // By pose (and after the last pose, the rig at rest) and bone: the value that every key
        // of the pose gives the bone, where it is one that every slerp or blend of it with
        // itself gives back to the bit. The bone shows it at every moment of the pose, and
        // all through a transition between two poses that both hold it.
        struct Fixed {
            Quaternion turn;
            Vector3 place;
            bool turns = false, places = false;
        };
        std::size_t poses = 0;
        std::vector<Fixed> fixed;
        const SlerpPath& At(const BonePoses::Key& key, std::size_t bone) const { return toNext[key.serial * bones + bone]; }
        const SlerpPath* From(const BonePoses::Key& key) const { return toNext.data() + key.serial * bones; }
        const Fixed* FixedIn(int pose) const { return fixed.data() + (pose < 0 ? poses : std::size_t(pose)) * bones; }
        // The rig at rest holds every bone's rest placement.
        const Fixed& Rest(std::size_t bone) const { return fixed[poses * bones + bone]; }
    };
    static std::shared_ptr<const Turns> TurnsFor(const std::shared_ptr<const BonePoses>& poses,
                                                 const std::vector<Bone>& bones);
    // A pose as shown at one moment: its time in a pass and its share of the blend keys.
    struct Moment {
        int pose = -1;
        float time = 0, blend = 0;
        bool loop = false;
        bool operator==(const Moment&) const = default;
    };
    // The key or two keys shown at a moment of a pose and the share between them; `b` null
    // holds `a`, else it is the key after `a`.
    struct Keys {
        const BonePoses::Key* a = nullptr;
        const BonePoses::Key* b = nullptr;
        float t = 0;
        const SlerpPath* paths = nullptr;  // the rig's from `a`, by bone
    };
    static Keys KeysAt(const std::vector<BonePoses::Key>& keys, float time, bool loop);
    // A moment with its keys found, for every bone of a frame.
    struct Shown {
        Moment moment;
        Keys keys, blendKeys;
    };
    // What, besides the pose, decides how a still bone shows: whether the keys (and the blend's)
    // were found as a pair or one held key, and the share of the blend.
    struct Shape {
        int pose = -2;  // -2: no such shape (a transition was written)
        bool paired = false, blendPaired = false;
        std::uint32_t blend = 0;  // the bits of Moment::blend
        bool operator==(const Shape&) const = default;
    };
    static Shape ShapeOf(const Shown& s);
    Moment MomentOf(int pose, const AnimatorStateInfo& state, const Animator& animator) const;
    Shown ShownAt(const Moment& m) const;
    Quaternion RotationOf(const Shown& s, std::size_t bone) const;
    Vector3 PositionOf(const Shown& s, std::size_t bone) const;

    // What a frame's posing reads comes first, together: the rigs of a walking cabin pose every
    // frame, and each line of a poser they touch is one more miss.
    Handle<Animator> animator_;
    std::uint64_t animatorRevision_ = ~std::uint64_t(0);  // when it was last followed
    std::shared_ptr<const BonePoses> poses_;
    std::shared_ptr<const Turns> turns_;
    // The bones' transforms (as poses_->bones), all a frame's posing reads of them: null for a
    // bone missing or gone, which the handles in bones_ tell only as of the world's names at
    // rigCheckedAt_.
    std::vector<Transform*> rig_;
    std::uint64_t rigCheckedAt_ = 0;
    // What each bone without a fixed value held after the last frame that posed it, and the
    // shape it was posed in.
    struct Posed {
        Quaternion rotation;
        Vector3 position;
    };
    std::vector<Posed> posed_;  // as rig_
    Shape posedShape_;
    int lastState_ = -1, lastPose_ = -1;  // the last one asked for
    // What was written last.
    Moment shownFrom_{-2}, shownTo_{-2};
    float shownBlend_ = -1;
    // The base layer's state while what was written last is its pose, a pose without time
    // or blend: the same while the state stays and no transition starts (a seated cabin).
    int heldState_ = -1;
    const AnimatorController* heldController_ = nullptr;

    std::vector<int> poseOfState_;  // by the base layer's state index; -2 not yet looked up
    std::string posesPath_;
    std::vector<Bone> bones_;  // as rig_
};

}  // namespace engine
