#pragma once
#include <string>
#include <string_view>

namespace engine {

// Texts are UTF-8 in std::string; these guard the places where bytes of unknown
// origin (a deciphered record, a server answer) become text.
class Utf8 {
public:
    static bool IsValid(std::string_view bytes);
    // Each ill-formed sequence becomes U+FFFD, as a decoder that never fails reads it.
    static std::string Sanitize(std::string_view bytes);
};

}  // namespace engine
