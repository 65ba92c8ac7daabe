/*
 * Keeps one shared table of layer names, built with its defaults on first use, which lookups scan
 * by name or index by number and Define overwrites in place. No lock guards it, so Define must not
 * overlap a lookup on another thread.
 */
#include "engine/core/Layers.h"

namespace engine {

std::array<std::string, Layers::Count>& Layers::Names() {
    static std::array<std::string, Count> names = [] {
        std::array<std::string, Count> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "Person";
        n[9] = "Player";
        n[10] = "BraceTarget";
        n[11] = "Exit";
        n[12] = "PlayerBlocker";
        n[13] = "AudioZones";
        return n;
    }();
    return names;
}

int Layers::NameToLayer(std::string_view name) {
    auto& n = Names();
    // The lowest matching index wins, and unnamed slots are skipped so that an empty name gives
    // -1.
    for (int i = 0; i < Count; ++i)
        if (!n[std::size_t(i)].empty() && n[std::size_t(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= Count) return empty;
    return Names()[std::size_t(layer)];
}

void Layers::Define(int layer, std::string name) {
    if (layer >= 0 && layer < Count) Names()[std::size_t(layer)] = std::move(name);
}

}  // namespace engine
