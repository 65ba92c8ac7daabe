#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace engine {

// Writes RGBA rows (top first) as an opaque PNG; false with the reason in `error`.
bool WritePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba,
              std::string& error);

}  // namespace engine
