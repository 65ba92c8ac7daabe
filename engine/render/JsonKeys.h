#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// The first key of a description object that is none of the known ones, or empty: a
// misspelt key is reported instead of being dropped without a word.
inline std::string UnknownKey(const nlohmann::json& object, std::initializer_list<std::string_view> known) {
    for (auto& [key, value] : object.items()) {
        bool found = false;
        for (auto k : known) found = found || key == k;
        if (!found) return key;
    }
    return {};
}

}  // namespace engine
