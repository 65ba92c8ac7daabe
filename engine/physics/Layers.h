#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The 32 object layers by name. The table is shared by every world (it is project data,
// like the scenes that use the numbers); the layer collision matrix is per world, in
// PhysicsWorld.
class Layers {
public:
    static constexpr int kCount = 32;

    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int Water = 4;
    static constexpr int UI = 5;
    // The game's own layers.
    static constexpr int Person = 8;
    static constexpr int Player = 9;
    static constexpr int BraceTarget = 10;
    static constexpr int Exit = 11;
    static constexpr int PlayerBlocker = 12;
    static constexpr int AudioZones = 13;

    // Query masks: every layer, and every layer but "Ignore Raycast" (the default of casts).
    static constexpr int AllLayers = ~0;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycast);

    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Names a free layer (8 to 31). False, with an error logged, when the index is out of
    // range or built in, or when another layer already has the name.
    static bool Define(int layer, std::string name);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    // A layer index (out-of-range ones count as Default) as a mask bit.
    static int Bit(int layer) { return int(1u << unsigned(InRange(layer) ? layer : Default)); }
    static bool InRange(int layer) { return layer >= 0 && layer < kCount; }
};

}  // namespace engine
