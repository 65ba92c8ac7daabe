#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Standard-alphabet Base64 with padding, on one line.
class Base64 {
public:
    static std::string Encode(std::string_view bytes);
    // Nullopt for anything but well-formed padded text (no line breaks or spaces).
    static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace engine
