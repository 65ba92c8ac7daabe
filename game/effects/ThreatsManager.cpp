/*
 * Collects fires and smokes in one pair of lists while the scene loads, then moves them to a
 * second pair that the queries read. Each kind freezes on its own, at Start or at its first query,
 * whichever comes first. The static calls go through instance(), which creates the registry on
 * demand, so objects may register from Awake in any order. Distance queries share one search over
 * handles, which skips entries that no longer exist.
 */
#include "game/effects/ThreatsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/common/Utility.h"
#include "game/effects/Fire.h"
#include "game/effects/Smoke.h"

using engine::Vector3;

CABINDRILL_COMPONENT(ThreatsManager);

engine::Handle<ThreatsManager> ThreatsManager::_instance;

namespace {
constexpr const char* kTemplate = "Prefabs/ThreatsManager";
}

ThreatsManager* ThreatsManager::instance() {
    // A registry already marked for destruction counts as absent, so new registrations go to a
    // fresh one rather than vanish with the old.
    if (_instance && !_instance->destroyRequested()) return _instance.get();
    ThreatsManager* made = nullptr;
    if (engine::GameObject* go = Utility::Instantiate(kTemplate)) made = go->GetComponent<ThreatsManager>();
    if (!made) {
        // The registry must exist for the queries to answer; make a bare one.
        engine::Debug::LogError(std::string(kTemplate) + ": no object template carrying a ThreatsManager");
        made = engine::World::Current().CreateGameObject("ThreatsManager")->AddComponent<ThreatsManager>();
    }
    // Stored for the fallback too, so the failed template is not tried again on each call.
    _instance = made;
    return made;
}

void ThreatsManager::AddFire(Fire* fire) {
    ThreatsManager* tm = instance();
    // Adding to the open list after the freeze would be pointless, as queries read only the frozen
    // one.
    if (!tm->convertedFire) tm->allFireArray.emplace_back(fire);
}

void ThreatsManager::AddSmoke(Smoke* smoke) {
    ThreatsManager* tm = instance();
    if (!tm->convertedSmoke) tm->allSmokeArray.emplace_back(smoke);
}

void ThreatsManager::ConvertFireArray() {
    ThreatsManager* tm = instance();
    tm->convertedFire = true;
    tm->allFire = std::move(tm->allFireArray);
    // A moved-from vector has an unspecified content, so it is emptied explicitly.
    tm->allFireArray = {};
}

void ThreatsManager::ConvertSmokeArray() {
    ThreatsManager* tm = instance();
    tm->convertedSmoke = true;
    tm->allSmoke = std::move(tm->allSmokeArray);
    tm->allSmokeArray = {};
}

// Every object of the scene exists and has registered by now.
void ThreatsManager::Start() {
    // The check matters: an earlier query may have frozen the list already, and a second
    // conversion would replace it with the now empty open list.
    if (!convertedFire) ConvertFireArray();
    if (!convertedSmoke) ConvertSmokeArray();
}

const std::vector<engine::Handle<Fire>>& ThreatsManager::Fires() {
    // A query made before Start sees the fires registered so far and closes the list to later
    // ones.
    if (!convertedFire) ConvertFireArray();
    return allFire;
}

const std::vector<engine::Handle<Smoke>>& ThreatsManager::Smokes() {
    if (!convertedSmoke) ConvertSmokeArray();
    return allSmoke;
}

namespace {
// The nearest live entry that passes the filter; strictly nearer replaces, so the
// earlier registered one wins ties.
template <class T, class Pass>
T* Closest(const std::vector<engine::Handle<T>>& list, Vector3 p, float& distance, Pass pass) {
    T* best = nullptr;
    for (auto& h : list) {
        T* t = h.get();
        if (!t || !pass(*t)) continue;
        float d = Vector3::Distance(p, t->transform().position());
        // Testing best first lets callers pass in any starting distance. For distances 4, 2 and 2
        // the second entry wins.
        if (!best || d < distance) {
            best = t;
            distance = d;
        }
    }
    return best;
}
}  // namespace

Fire* ThreatsManager::GetClosestFire(Vector3 position) {
    float d = 0;
    return Closest(instance()->Fires(), position, d, [](const Fire&) { return true; });
}

float ThreatsManager::GetDistanceClosestFire(Vector3 position, float& intensity) {
    intensity = 0;
    float d = -1;
    Fire* f = Closest(instance()->Fires(), position, d, [](const Fire&) { return true; });
    // The distance alone could not be confused with a real one, but intensity has already been set
    // to 0 for this case.
    if (!f) return -1;
    intensity = f->GetUsedIntensity();
    return d;
}

float ThreatsManager::GetDistanceClosestSmoke(Vector3 position, float& intensity) {
    intensity = 0;
    float d = -1;
    // Smokes with no visible strength are filtered out, so a faint distant smoke wins over a
    // nearer one that is off or has yet to fade in.
    Smoke* s = Closest(instance()->Smokes(), position, d, [](const Smoke& s) { return s.GetUsedIntensity() > 0; });
    if (!s) return -1;
    intensity = s->GetUsedIntensity();
    return d;
}

void ThreatsManager::Reset() {
    ThreatsManager* tm = instance();
    // Only frozen lists are walked; objects still waiting in an open list are left as they are.
    if (tm->convertedFire)
        for (auto& f : tm->allFire)
            if (f) f->SetActive(false);
    if (tm->convertedSmoke)
        for (auto& s : tm->allSmoke)
            if (s) s->SetActive(false);
}
