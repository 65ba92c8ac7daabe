#include "engine/animation/BonePoser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

CABINDRILL_COMPONENT(BonePoser);

namespace {

// Pose files read once per world.
struct PoseLibrary {
    explicit PoseLibrary(World&) {}
    std::map<std::string, std::shared_ptr<const BonePoses>, std::less<>> loaded;
    // BonePoser::Turns (private to it) by pose file and the bytes of its bones' rest placements.
    std::map<std::pair<const BonePoses*, std::string>, std::shared_ptr<const void>> turns;
};

bool ReadVector(const Json& j, Vector3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (const Json& v : j)
        if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

Transform* FindBelow(Transform& root, std::string_view name) {
    for (Transform* c : root.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* hit = FindBelow(*c, name)) return hit;
    }
    return nullptr;
}

// The key before and after a time of a pass, and the share between them; a pass wraps
// from its last key back to its first.
struct Between {
    std::size_t a = 0, b = 0;
    float t = 0;
};
Between Around(const std::vector<BonePoses::Key>& keys, float time) {
    if (keys.size() < 2) return {};
    std::size_t next = 0;
    while (next < keys.size() && keys[next].time <= time) ++next;
    std::size_t a = next == 0 ? keys.size() - 1 : next - 1, b = next % keys.size();
    float from = keys[a].time, to = keys[b].time;
    if (to <= from) to += 1;
    float at = time < from ? time + 1 : time;
    return {a, b, to > from ? (at - from) / (to - from) : 0};
}

template <class Keys, class Value, class Mix>
[[gnu::always_inline]] inline auto Sample(const Keys& k, Value value, Mix mix) {
    return k.b ? mix(value(*k.a), value(*k.b), k.t) : value(*k.a);
}

// The "keys" of a pose (or of its blend) in time order; the problem found, or empty.
std::string ReadKeys(const Json& p, std::vector<BonePoses::Key>& out, std::vector<std::string>& bonesMoved) {
    auto keys = p.find("keys");
    if (keys == p.end() || !keys->is_array() || keys->empty()) return "'keys' must list keys";
    for (const Json& k : *keys) {
        if (!k.is_object()) return "a key must be an object";
        BonePoses::Key key;
        if (auto t = k.find("time"); t != k.end()) {
            if (!t->is_number() || !(t->get<double>() >= 0 && t->get<double>() < 1))
                return "a key's time runs from 0 to below 1";
            key.time = t->get<float>();
        }
        for (const char* field : {"rotations", "positions"}) {
            auto bones = k.find(field);
            if (bones == k.end()) continue;
            if (!bones->is_object()) return std::string("'") + field + "' must map bones to [x, y, z]";
            for (auto& [bone, value] : bones->items()) {
                Vector3 v;
                if (!ReadVector(value, v)) return "bone '" + bone + "' needs [x, y, z]";
                if (field[0] == 'r') key.rotations[bone] = Quaternion::Euler(v);
                else key.positions[bone] = v;
                if (std::find(bonesMoved.begin(), bonesMoved.end(), bone) == bonesMoved.end())
                    bonesMoved.push_back(bone);
            }
        }
        out.push_back(std::move(key));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const BonePoses::Key& a, const BonePoses::Key& b) { return a.time < b.time; });
    return {};
}

}  // namespace

std::shared_ptr<const BonePoses> BonePoses::Parse(std::string_view text, const std::string& source) {
    auto fail = [&](const std::string& why) {
        Debug::LogError(source + ": " + why);
        return std::shared_ptr<const BonePoses>();
    };
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return fail("not a JSON document");
    auto list = doc.find("poses");
    if (!doc.is_object() || list == doc.end() || !list->is_array()) return fail("expected {\"poses\": [...]}");
    auto out = std::make_shared<BonePoses>();
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& p = (*list)[i];
        std::string where = "pose " + std::to_string(i);
        if (!p.is_object()) return fail(where + ": expected an object");
        Pose pose;
        auto states = p.find("states");
        if (states == p.end() || !states->is_array() || states->empty()) return fail(where + ": 'states' must list states");
        for (const Json& s : *states) {
            if (!s.is_string() || s.get<std::string>().empty()) return fail(where + ": a state must be a name");
            pose.states.push_back(s.get<std::string>());
        }
        if (std::string why = ReadKeys(p, pose.keys, out->bones); !why.empty()) return fail(where + ": " + why);
        if (auto blend = p.find("blend"); blend != p.end()) {
            auto parameter = blend->is_object() ? blend->find("parameter") : blend->end();
            auto from = blend->is_object() ? blend->find("from") : blend->end();
            auto to = blend->is_object() ? blend->find("to") : blend->end();
            if (parameter == blend->end() || !parameter->is_string() || from == blend->end() || !from->is_number() ||
                to == blend->end() || !to->is_number() || !(to->get<double>() > from->get<double>()))
                return fail(where + ": 'blend' needs a parameter, and 'from' below 'to'");
            pose.blendParameter = parameter->get<std::string>();
            pose.blendId = Animator::StringToHash(pose.blendParameter);
            pose.blendFrom = from->get<float>(), pose.blendTo = to->get<float>();
            if (std::string why = ReadKeys(*blend, pose.blendKeys, out->bones); !why.empty())
                return fail(where + " blend: " + why);
        }
        for (const std::string& s : pose.states) {
            out->byState.emplace(s, int(out->poses.size()));
            if (s.size() > 1 && s.back() == '*') out->machines.emplace_back(s.substr(0, s.size() - 1), int(out->poses.size()));
        }
        out->poses.push_back(std::move(pose));
    }
    // Bones are known only once every pose is read.
    for (Pose& pose : out->poses)
        for (auto* keys : {&pose.keys, &pose.blendKeys})
            for (Key& key : *keys) {
                key.serial = out->keyCount++;
                key.next = keys->front().serial + (std::size_t(&key - keys->data()) + 1) % keys->size();
                key.rotationOf.resize(out->bones.size());
                key.positionOf.resize(out->bones.size());
                for (std::size_t i = 0; i < out->bones.size(); ++i) {
                    if (auto r = key.rotations.find(out->bones[i]); r != key.rotations.end()) key.rotationOf[i] = r->second;
                    if (auto p = key.positions.find(out->bones[i]); p != key.positions.end()) key.positionOf[i] = p->second;
                }
            }
    return out;
}

std::shared_ptr<const BonePoses> BonePoses::Load(std::string_view resourcePath) {
    auto& library = World::Current().Service<PoseLibrary>().loaded;
    if (auto it = library.find(resourcePath); it != library.end()) return it->second;
    std::shared_ptr<const BonePoses> poses;
    if (auto text = Resources::LoadText(resourcePath)) poses = Parse(*text, std::string(resourcePath));
    else Debug::LogError("No poses '" + std::string(resourcePath) + "' under " + Resources::Root().string());
    library.emplace(std::string(resourcePath), poses);
    return poses;
}

int BonePoses::Find(std::string_view fullPath) const {
    if (auto it = byState.find(fullPath); it != byState.end()) return it->second;
    for (const auto& [machine, pose] : machines)
        if (fullPath.starts_with(machine)) return pose;
    return -1;
}

std::shared_ptr<const BonePoser::Turns> BonePoser::TurnsFor(const std::shared_ptr<const BonePoses>& poses,
                                                           const std::vector<Bone>& bones) {
    constexpr std::size_t kRest = sizeof(Quaternion) + sizeof(Vector3);
    std::string rest(bones.size() * kRest, '\0');
    for (std::size_t i = 0; i < bones.size(); ++i) {
        std::memcpy(rest.data() + i * kRest, &bones[i].restRotation, sizeof(Quaternion));
        std::memcpy(rest.data() + i * kRest + sizeof(Quaternion), &bones[i].restPosition, sizeof(Vector3));
    }
    auto& made = World::Current().Service<PoseLibrary>().turns[{poses.get(), std::move(rest)}];
    if (made) return std::static_pointer_cast<const Turns>(made);
    auto turns = std::make_shared<Turns>();
    turns->bones = bones.size();
    turns->toNext.resize(poses->keyCount * bones.size());
    std::vector<const BonePoses::Key*> bySerial(poses->keyCount);
    for (const BonePoses::Pose& pose : poses->poses)
        for (const auto* keys : {&pose.keys, &pose.blendKeys})
            for (const BonePoses::Key& key : *keys) bySerial[key.serial] = &key;
    auto turned = [&](const BonePoses::Key& k, std::size_t bone) {
        const std::optional<Quaternion>& turn = k.rotationOf[bone];
        return turn ? bones[bone].restRotation * *turn : bones[bone].restRotation;
    };
    for (const BonePoses::Key* key : bySerial)
        for (std::size_t b = 0; b < bones.size(); ++b)
            turns->toNext[key->serial * bones.size() + b] =
                SlerpPath::Between(turned(*key, b), turned(*bySerial[key->next], b));
    // A path from a rotation to the same one blends linearly to a + 0 * t: the same at every t.
    turns->stillTurn.assign(poses->poses.size() * bones.size(), 1);
    turns->stillPlace.assign(poses->poses.size() * bones.size(), 1);
    for (std::size_t p = 0; p < poses->poses.size(); ++p)
        for (std::size_t b = 0; b < bones.size(); ++b) {
            const BonePoses::Pose& pose = poses->poses[p];
            const BonePoses::Key& first = pose.keys.front();
            const SlerpPath& from = turns->At(first, b);
            char& turn = turns->stillTurn[p * bones.size() + b];
            char& place = turns->stillPlace[p * bones.size() + b];
            for (const auto* keys : {&pose.keys, &pose.blendKeys})
                for (const BonePoses::Key& key : *keys) {
                    const SlerpPath& path = turns->At(key, b);
                    turn &= path.nearly && SameBits(path.a, from.a) && SameBits(path.b, from.a);
                    const std::optional<Vector3>& at = key.positionOf[b];
                    const std::optional<Vector3>& firstAt = first.positionOf[b];
                    place &= at.has_value() == firstAt.has_value() && (!at || SameBits(*at, *firstAt));
                }
        }
    // x + (x - x) * t is x for every t in [0, 1] unless x is -0 (or not finite); a unit
    // rotation that normalizing leaves alone also comes back from a slerp with itself.
    auto blendsToItself = [](float v) { return std::isfinite(v) && !(v == 0 && std::signbit(v)); };
    auto fixedTurn = [&](Quaternion q) {
        return blendsToItself(q.x) && blendsToItself(q.y) && blendsToItself(q.z) && blendsToItself(q.w) &&
               SameBits(q.normalized(), q) && SlerpPath::Between(q, q).nearly;
    };
    auto fixedPlace = [&](Vector3 v) { return blendsToItself(v.x) && blendsToItself(v.y) && blendsToItself(v.z); };
    turns->poses = poses->poses.size();
    turns->fixed.resize((turns->poses + 1) * bones.size());
    for (std::size_t p = 0; p <= turns->poses; ++p)
        for (std::size_t b = 0; b < bones.size(); ++b) {
            Turns::Fixed& f = turns->fixed[p * bones.size() + b];
            const BonePoses::Pose* pose = p < turns->poses ? &poses->poses[p] : nullptr;
            auto placed = [&](const BonePoses::Key& k) { return k.positionOf[b].value_or(bones[b].restPosition); };
            f.turn = pose ? turned(pose->keys.front(), b) : bones[b].restRotation;
            f.place = pose ? placed(pose->keys.front()) : bones[b].restPosition;
            f.turns = fixedTurn(f.turn), f.places = fixedPlace(f.place);
            if (pose)
                for (const auto* keys : {&pose->keys, &pose->blendKeys})
                    for (const BonePoses::Key& key : *keys) {
                        f.turns &= SameBits(turned(key, b), f.turn);
                        f.places &= SameBits(placed(key), f.place);
                    }
        }
    made = turns;
    return turns;
}

void BonePoser::Start() {
    animator_ = gameObject().GetComponent<Animator>();
    poses_ = posesPath_.empty() ? nullptr : BonePoses::Load(posesPath_);
    if (!poses_) return;
    for (const std::string& name : poses_->bones) {
        Transform* t = FindBelow(transform(), name);
        bones_.push_back(t ? Bone{&t->gameObject(), t->localPosition(), t->localRotation()} : Bone{});
        rig_.push_back(t);
    }
    rigCheckedAt_ = world().changes().names;
    turns_ = TurnsFor(poses_, bones_);
    posed_.resize(bones_.size());
}

// MomentOf and ShownAt are inline in Follow, their one caller, which calls them for every frame it poses.
[[gnu::always_inline]] inline BonePoser::Moment BonePoser::MomentOf(int pose, const AnimatorStateInfo& state, const Animator& animator) const {
    Moment m{pose};
    if (pose < 0) return m;
    const BonePoses::Pose& p = poses_->poses[std::size_t(pose)];
    m.loop = state.loop;
    // A held pose has no time; a cycle runs through its keys once a pass, a clip once.
    if (p.keys.size() > 1 || p.blendKeys.size() > 1)
        m.time = state.loop ? state.normalizedTime - std::floor(state.normalizedTime)
                            : std::clamp(state.normalizedTime, 0.0f, 1.0f);
    if (!p.blendParameter.empty())
        m.blend = std::clamp((animator.GetFloat(p.blendId, p.blendParameter) - p.blendFrom) / (p.blendTo - p.blendFrom), 0.0f, 1.0f);
    return m;
}

// The same for every bone: held with one key, else between the keys around the time; a
// pass that does not loop holds its first key before it and its last after it.
BonePoser::Keys BonePoser::KeysAt(const std::vector<BonePoses::Key>& keys, float time, bool loop) {
    if (keys.size() < 2) return {&keys[0]};
    if (!loop && time <= keys.front().time) return {&keys.front()};
    if (!loop && time >= keys.back().time) return {&keys.back()};
    Between w = Around(keys, time);
    return {&keys[w.a], &keys[w.b], w.t};
}

[[gnu::always_inline]] inline BonePoser::Shown BonePoser::ShownAt(const Moment& m) const {
    Shown s{m, {}, {}};
    if (m.pose < 0) return s;
    const BonePoses::Pose& p = poses_->poses[std::size_t(m.pose)];
    s.keys = KeysAt(p.keys, m.time, m.loop);
    s.keys.paths = turns_->From(*s.keys.a);
    if (m.blend > 0) {
        s.blendKeys = KeysAt(p.blendKeys, m.time, m.loop);
        s.blendKeys.paths = turns_->From(*s.blendKeys.a);
    }
    return s;
}

BonePoser::Shape BonePoser::ShapeOf(const Shown& s) {
    return {s.moment.pose, s.keys.b != nullptr, s.blendKeys.b != nullptr, std::bit_cast<std::uint32_t>(s.moment.blend)};
}

// Inline in the loop over a rig's bones, which calls them for every bone that moves.
[[gnu::always_inline]] inline Quaternion BonePoser::RotationOf(const Shown& s, std::size_t bone) const {
    const Moment& m = s.moment;
    if (m.pose < 0) return turns_->Rest(bone).turn;
    auto sample = [bone](const Keys& k) {
        const SlerpPath& path = k.paths[bone];
        return k.b ? path.At(k.t) : path.a;
    };
    Quaternion r = sample(s.keys);
    return m.blend > 0 ? Quaternion::Slerp(r, sample(s.blendKeys), m.blend) : r;
}

[[gnu::always_inline]] inline Vector3 BonePoser::PositionOf(const Shown& s, std::size_t bone) const {
    const Vector3 rest = turns_->Rest(bone).place;
    const Moment& m = s.moment;
    if (m.pose < 0) return rest;
    auto value = [&](const BonePoses::Key& k) { return k.positionOf[bone].value_or(rest); };
    auto mix = [](Vector3 a, Vector3 c, float t) { return Vector3::Lerp(a, c, t); };
    Vector3 v = Sample(s.keys, value, mix);
    return m.blend > 0 ? mix(v, Sample(s.blendKeys, value, mix), m.blend) : v;
}

void BonePoser::LateUpdate() {
    // An animator that has neither updated nor changed a parameter (one switched off) shows
    // what it showed, and goes on showing it until it does: the rigs of a seated cabin sit
    // out the late steps.
    Animator* animator = animator_.get();
    if (animator && animator->revision() != animatorRevision_) return Follow(*animator);
    if (animator) animator->RejoinOnChange(*this);
    SitOutLateUpdate();
}

void BonePoser::Follow(Animator& animator) {
    if (!poses_ || !animator.controller()) return;
    animatorRevision_ = animator.revision();
    // Nothing but a new state or controller moves a held pose: till then it sits out.
    if (const LayerPlayer* base = animator.player(0); base && base->current() == heldState_ &&
                                                       !base->inTransition() && animator.controller() == heldController_) {
        animator.RejoinOnStateChange(*this);
        SitOutLateUpdate();
        return;
    }
    auto poseOf = [&](const AnimatorStateInfo& s) __attribute__((always_inline)) {
        if (s.state < 0) return -1;
        if (s.state == lastState_) return lastPose_;
        if (std::size_t(s.state) >= poseOfState_.size()) poseOfState_.resize(std::size_t(s.state) + 1, -2);
        int& pose = poseOfState_[std::size_t(s.state)];
        if (pose == -2) pose = poses_->Find(s.fullPath());
        lastState_ = s.state;
        return lastPose_ = pose;
    };
    AnimatorStateInfo current = animator.GetCurrentAnimatorStateInfo(0);
    Moment from = MomentOf(poseOf(current), current, animator), to = from;
    float blend = 0;
    if (animator.IsInTransition(0)) {
        AnimatorStateInfo next = animator.GetNextAnimatorStateInfo(0);
        to = MomentOf(poseOf(next), next, animator);
        blend = animator.GetAnimatorTransitionInfo(0).normalizedTime;
    }
    if (from.pose == to.pose) blend = 0, to = from;
    auto timeless = [](const BonePoses::Pose& p) {
        return p.keys.size() < 2 && p.blendKeys.size() < 2 && p.blendParameter.empty();
    };
    const bool held = from.pose < 0 || timeless(poses_->poses[std::size_t(from.pose)]);
    heldState_ = held && !animator.IsInTransition(0) ? current.state : -1;
    heldController_ = animator.controller();
    if (from == shownFrom_ && to == shownTo_ && blend == shownBlend_) return;
    shownFrom_ = from, shownTo_ = to, shownBlend_ = blend;
    const Shown a = ShownAt(from), c = blend > 0 ? ShownAt(to) : a;
    // Only a destroyed object ends a bone, and destroying one moves the names: till they move,
    // the bones live that lived at the last look.
    if (const std::uint64_t names = world().changes().names; names != rigCheckedAt_) {
        rigCheckedAt_ = names;
        for (std::size_t i = 0; i < bones_.size(); ++i)
            if (!bones_[i].object) rig_[i] = nullptr;
    }
    // A bone that the pose holds still is left as the last frame of the same shape posed it,
    // unless something else moved it since. A value a bone already holds is not written
    // again, so nothing below it reads as moved.
    const Shape shape = blend > 0 ? Shape{} : ShapeOf(a);
    const bool sameShape = shape.pose != -2 && shape == posedShape_;
    posedShape_ = shape;
    const std::size_t still = std::size_t(std::max(from.pose, 0)) * rig_.size();
    const char* stillTurn = turns_->stillTurn.data() + still;
    const char* stillPlace = turns_->stillPlace.data() + still;
    const Turns::Fixed* fixedFrom = turns_->FixedIn(from.pose);
    // The walk twice over: most frames show one pose, a transition's blend two.
    auto poseBones = [&](auto blending) {
        constexpr bool kBlend = decltype(blending)::value;
        const Turns::Fixed* fixedTo = kBlend ? turns_->FixedIn(to.pose) : nullptr;
        const bool atRest = from.pose < 0;
        for (std::size_t i = 0; i < rig_.size(); ++i) {
            if (!rig_[i]) continue;
            Transform& t = *rig_[i];
            Posed& posed = posed_[i];
            // A fixed value is what the sums below would come to.
            const Turns::Fixed& x = fixedFrom[i];
            bool fixedTurn = x.turns, fixedPlace = x.places;
            if constexpr (kBlend) {
                const Turns::Fixed& y = fixedTo[i];
                fixedTurn = fixedTurn && y.turns && SameBits(x.turn, y.turn);
                fixedPlace = fixedPlace && y.places && SameBits(x.place, y.place);
            }
            // Whether the last frame's value stands (a blend is never the same shape); asked only
            // of a bone without a fixed value, which it had in the last posing of the same shape
            // too: a fixed bone's posed_ entry is never read, and not kept.
            auto still = [&](const char* stillIn) { return !kBlend && sameShape && (atRest || stillIn[i]); };
            if (fixedTurn) {
                if (!SameBits(x.turn, t.localRotation())) t.SetLocalRotation(x.turn);
            } else if (!still(stillTurn) || !SameBits(t.localRotation(), posed.rotation)) {
                Quaternion r = RotationOf(a, i);
                if constexpr (kBlend) r = Quaternion::Slerp(r, RotationOf(c, i), blend);
                t.SetLocalRotationIfChanged(r);
                posed.rotation = t.localRotation();
            }
            if (fixedPlace) {
                if (!SameBits(x.place, t.localPosition())) t.SetLocalPosition(x.place);
            } else if (!still(stillPlace) || !SameBits(t.localPosition(), posed.position)) {
                Vector3 p = PositionOf(a, i);
                if constexpr (kBlend) p = Vector3::Lerp(p, PositionOf(c, i), blend);
                if (!SameBits(p, t.localPosition())) t.SetLocalPosition(p);
                posed.position = t.localPosition();
            }
        }
    };
    if (blend > 0) poseBones(std::true_type{});
    else poseBones(std::false_type{});
}

}  // namespace engine
