/*
 * Holds one table of 32 layer names for the whole process and looks it up both ways. The built-in
 * names are filled in on first use, and Define writes to the same table. Lookup by name scans
 * upwards from layer 0, so Define refuses a name that another layer holds, which keeps a name tied
 * to one number.
 */
#include "engine/physics/Layers.h"

#include <array>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kFirstUserLayer = 8;

std::array<std::string, Layers::kCount>& Table() {
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> t;
        t[Layers::Default] = "Default";
        t[Layers::TransparentFX] = "TransparentFX";
        t[Layers::IgnoreRaycast] = "Ignore Raycast";
        t[Layers::Water] = "Water";
        t[Layers::UI] = "UI";
        t[Layers::Person] = "Person";
        t[Layers::Player] = "Player";
        t[Layers::BraceTarget] = "BraceTarget";
        t[Layers::Exit] = "Exit";
        t[Layers::PlayerBlocker] = "PlayerBlocker";
        t[Layers::AudioZones] = "AudioZones";
        return t;
    }();
    return names;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots are empty strings, so an empty name would otherwise match layer 3, the first
    // slot without a name.
    if (name.empty()) return -1;
    auto& t = Table();
    for (int i = 0; i < kCount; ++i)
        if (t[std::size_t(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    return InRange(layer) ? Table()[std::size_t(layer)] : std::string();
}

bool Layers::Define(int layer, std::string name) {
    if (layer < kFirstUserLayer || layer >= kCount) {
        Debug::LogError("Layers: cannot name layer " + std::to_string(layer) + " '" + name +
                        "': only layers 8 to 31 can be named");
        return false;
    }
    // Repeating a layer's own name passes, while naming layer 14 "Person" fails as long as layer 8
    // has it.
    int existing = NameToLayer(name);
    if (name.empty() || (existing >= 0 && existing != layer)) {
        Debug::LogError("Layers: cannot name layer " + std::to_string(layer) + " '" + name +
                        (name.empty() ? "': the name is empty" : "': layer " + std::to_string(existing) + " has it"));
        return false;
    }
    Table()[std::size_t(layer)] = std::move(name);
    return true;
}

int Layers::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    // With the built-in names, "Person" and "Exit" give 256 | 2048 = 2304.
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= Bit(l);
    return mask;
}

}  // namespace engine
