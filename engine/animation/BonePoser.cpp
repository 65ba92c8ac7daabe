#include "engine/animation/BonePoser.h"

#include <algorithm>
#include <cmath>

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

// A bone's value at a time of a pass: held with one key, else between the keys around it.
template <class Value, class Mix>
auto Sample(const std::vector<BonePoses::Key>& keys, float time, Value value, Mix mix) {
    if (keys.size() < 2) return value(keys[0]);
    Between w = Around(keys, time);
    return mix(value(keys[w.a]), value(keys[w.b]), w.t);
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
        auto keys = p.find("keys");
        if (keys == p.end() || !keys->is_array() || keys->empty()) return fail(where + ": 'keys' must list keys");
        for (const Json& k : *keys) {
            if (!k.is_object()) return fail(where + ": a key must be an object");
            Key key;
            if (auto t = k.find("time"); t != k.end()) {
                if (!t->is_number() || !(t->get<double>() >= 0 && t->get<double>() < 1))
                    return fail(where + ": a key's time runs from 0 to below 1");
                key.time = t->get<float>();
            }
            for (const char* field : {"rotations", "positions"}) {
                auto bones = k.find(field);
                if (bones == k.end()) continue;
                if (!bones->is_object()) return fail(where + ": '" + field + "' must map bones to [x, y, z]");
                for (auto& [bone, value] : bones->items()) {
                    Vector3 v;
                    if (!ReadVector(value, v)) return fail(where + ": bone '" + bone + "' needs [x, y, z]");
                    if (field[0] == 'r') key.rotations[bone] = Quaternion::Euler(v);
                    else key.positions[bone] = v;
                    if (std::find(out->bones.begin(), out->bones.end(), bone) == out->bones.end())
                        out->bones.push_back(bone);
                }
            }
            pose.keys.push_back(std::move(key));
        }
        std::stable_sort(pose.keys.begin(), pose.keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
        out->poses.push_back(std::move(pose));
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
    int prefixed = -1;
    for (std::size_t i = 0; i < poses.size(); ++i)
        for (const std::string& s : poses[i].states) {
            if (s == fullPath) return int(i);
            if (prefixed < 0 && s.size() > 1 && s.back() == '*' &&
                fullPath.substr(0, s.size() - 1) == std::string_view(s).substr(0, s.size() - 1))
                prefixed = int(i);
        }
    return prefixed;
}

void BonePoser::Start() {
    animator_ = gameObject().GetComponent<Animator>();
    poses_ = posesPath_.empty() ? nullptr : BonePoses::Load(posesPath_);
    if (!poses_) return;
    for (const std::string& name : poses_->bones) {
        Transform* t = FindBelow(transform(), name);
        bones_.push_back(t ? Bone{&t->gameObject(), t->localPosition(), t->localRotation()} : Bone{});
    }
}

Quaternion BonePoser::RotationOf(int pose, float time, std::size_t bone) const {
    const Bone& b = bones_[bone];
    if (pose < 0) return b.restRotation;
    const std::string& name = poses_->bones[bone];
    return Sample(poses_->poses[std::size_t(pose)].keys, time, [&](const BonePoses::Key& k) {
        auto it = k.rotations.find(name);
        return it == k.rotations.end() ? b.restRotation : b.restRotation * it->second;
    }, [](Quaternion a, Quaternion c, float t) { return Quaternion::Slerp(a, c, t); });
}

Vector3 BonePoser::PositionOf(int pose, float time, std::size_t bone) const {
    const Bone& b = bones_[bone];
    if (pose < 0) return b.restPosition;
    const std::string& name = poses_->bones[bone];
    return Sample(poses_->poses[std::size_t(pose)].keys, time, [&](const BonePoses::Key& k) {
        auto it = k.positions.find(name);
        return it == k.positions.end() ? b.restPosition : it->second;
    }, [](Vector3 a, Vector3 c, float t) { return Vector3::Lerp(a, c, t); });
}

void BonePoser::LateUpdate() {
    Animator* animator = animator_.get();
    if (!poses_ || !animator || !animator->controller()) return;
    auto poseOf = [&](const AnimatorStateInfo& s) {
        if (s.state < 0) return -1;
        if (s.state == lastState_) return lastPose_;
        auto it = poseOfState_.find(s.state);
        if (it == poseOfState_.end()) it = poseOfState_.emplace(s.state, poses_->Find(s.fullPath())).first;
        lastState_ = s.state;
        return lastPose_ = it->second;
    };
    // A held pose has no time; a cycle runs through its keys once a pass.
    auto timeIn = [&](int pose, const AnimatorStateInfo& s) {
        if (pose < 0 || poses_->poses[std::size_t(pose)].keys.size() < 2) return 0.0f;
        return s.normalizedTime - std::floor(s.normalizedTime);
    };
    AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(0);
    int from = poseOf(current), to = from;
    float fromTime = timeIn(from, current), toTime = fromTime, blend = 0;
    if (animator->IsInTransition(0)) {
        AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(0);
        to = poseOf(next);
        toTime = timeIn(to, next);
        blend = animator->GetAnimatorTransitionInfo(0).normalizedTime;
    }
    if (from == to) blend = 0, toTime = fromTime;
    if (from == shownFrom_ && to == shownTo_ && blend == shownBlend_ && fromTime == shownFromTime_ &&
        toTime == shownToTime_)
        return;
    shownFrom_ = from, shownTo_ = to, shownBlend_ = blend, shownFromTime_ = fromTime, shownToTime_ = toTime;
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        GameObject* bone = bones_[i].object.get();
        if (!bone) continue;
        Quaternion r = RotationOf(from, fromTime, i);
        Vector3 p = PositionOf(from, fromTime, i);
        if (blend > 0) {
            r = Quaternion::Slerp(r, RotationOf(to, toTime, i), blend);
            p = Vector3::Lerp(p, PositionOf(to, toTime, i), blend);
        }
        bone->transform().SetLocalRotation(r);
        bone->transform().SetLocalPosition(p);
    }
}

}  // namespace engine
