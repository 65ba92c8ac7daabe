#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The 32 object layers by name, as scene files and layer masks use them.
class Layers {
public:
    static constexpr int Count = 32;
    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed layer.
    static const std::string& LayerToName(int layer);
    static void Define(int layer, std::string name);
    // Mask of the named layers (unknown names add nothing).
    template <class... Names>
    static std::uint32_t GetMask(Names... names) {
        std::uint32_t m = 0;
        ((m |= Bit(NameToLayer(names))), ...);
        return m;
    }
    static constexpr std::uint32_t Bit(int layer) { return layer < 0 || layer >= Count ? 0u : (1u << layer); }
    static constexpr std::uint32_t All = 0xFFFFFFFFu;

private:
    static std::array<std::string, Count>& Names();
};

}  // namespace engine
