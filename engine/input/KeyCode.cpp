/*
 * Turns key names into KeyCode values by a linear search of a table generated from the same list
 * as the enum.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

constexpr std::array<std::string_view, KeyCodeCount> kNames = {
#define CABINDRILL_KEY_NAME(name) #name,
    CABINDRILL_KEY_CODES(CABINDRILL_KEY_NAME)
#undef CABINDRILL_KEY_NAME
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char is required because std::tolower is undefined for negative char
    // values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    // Starts at 1 to skip None, so the text "None" yields nullopt like an unknown name.
    for (int i = 1; i < KeyCodeCount; ++i)
        if (SameIgnoringCase(kNames[std::size_t(i)], name)) return KeyCode(i);
    return std::nullopt;
}

}  // namespace engine
