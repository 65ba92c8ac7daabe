#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// A JSON value whose object members keep the order in which they were added: the
// form of every play record.
using OrderedJson = nlohmann::ordered_json;

// The compact text of records and its reading.
class JsonText {
public:
    // No spaces or line breaks, members in insertion order. Floating-point numbers are
    // written with at most 7 significant digits and '.' whatever the locale, the
    // infinities and NaN as the strings "INFINITY", "NEGINFINITY" and "NaN"; text that is
    // not valid UTF-8 has its bad bytes replaced by U+FFFD.
    static std::string Write(const OrderedJson& value);

    // Nullopt for any text the reader refuses (malformed, a number out of range); error,
    // when given, says where and why.
    static std::optional<OrderedJson> Parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace engine
