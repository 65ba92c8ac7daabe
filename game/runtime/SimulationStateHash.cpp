/*
 * Folds the state of a run into one 64-bit number through a single Fnv object that Of creates and
 * passes along. Each value is mixed into the hash left by the one before, so the order of the
 * calls is part of the result: adding, dropping or moving one changes the fingerprint. Without a
 * SimulationManager the hash ends after the frame, the time and the random source.
 */
#include "game/runtime/SimulationStateHash.h"

#include <initializer_list>
#include <random>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserPassenger.h"

namespace {

// FNV-1a over the bytes of each value: floats by their bits, so that any difference shows.
class Fnv {
public:
    void Bytes(const void* data, std::size_t size) {
        auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ull;
    }
    template <class T>
    void Value(const T& v) {
        // Refuses types such as std::string, whose own bytes may hold a pointer that differs from
        // run to run; Text hashes the characters instead.
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Text(const std::string& s) {
        // The length goes first so that "ab" then "c" does not hash like "a" then "bc".
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    void Place(const engine::Transform& t) {
        engine::Vector3 p = t.position();
        engine::Quaternion q = t.rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) Value(f);
    }
    std::uint64_t hash() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// The first entry becomes bit 0: {true, false, true} gives 1 + 4 = 5.
unsigned Flags(std::initializer_list<bool> bits) {
    unsigned out = 0, bit = 1;
    for (bool b : bits) {
        if (b) out |= bit;
        bit <<= 1;
    }
    return out;
}

void AddPerson(Fnv& h, const Person* p) {
    if (!p) {
        // An empty slot still mixes in one byte, so a missing person shows in the hash.
        h.Value(std::uint8_t(0));
        return;
    }
    h.Text(p->gameObject().name());
    h.Place(p->transform());
    h.Text(p->MainBehaviorName());
    h.Text(p->CurrentLeafName());
}

}  // namespace

std::uint64_t SimulationStateHash::Of(engine::World& world) {
    Fnv h;
    h.Value(world.time().frameCount);
    h.Value(world.time().time);
    // Where the shared random source stands: a draw more or less changes every later one.
    std::mt19937 random = engine::Random::Engine();
    // The draw comes from a copy of the engine, so taking a fingerprint does not move the shared
    // sequence on.
    h.Value(random());
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    if (!sm) return h.hash();
    h.Value(sm->currentTime.ticks);
    h.Value(sm->simulationClockSpeed);
    h.Value(sm->simulationStarted);
    for (const auto& p : sm->passengers) AddPerson(h, p.get());
    AddPerson(h, sm->userPassenger.get());
    for (const auto& c : sm->crew) AddPerson(h, c.get());
    for (const auto& d : sm->doors) {
        const Door* door = d.get();
        // The leading true keeps a door with all its flags off (1) apart from a missing door (0).
        h.Value(door ? Flags({true, door->openable, door->opening, door->open, door->free}) : 0u);
    }
    for (const auto& s : sm->slides) {
        const Slide* slide = s.get();
        h.Value(slide ? Flags({true, slide->deployable, slide->deployingRequested, slide->isDeploying, slide->deployed,
                               slide->free})
                      : 0u);
    }
    return h.hash();
}

std::string SimulationStateHash::Text(std::uint64_t hash) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the right, lowest four bits first, so small values keep their leading zeros: 0x2f
    // ends in "002f".
    for (int i = 15; i >= 0; --i, hash >>= 4) out[std::size_t(i)] = digits[hash & 15];
    return out;
}
