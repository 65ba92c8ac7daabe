#pragma once
#include <iterator>
#include <string>
#include <string_view>

#include "engine/core/Registry.h"

namespace engine {

// The texts of an enumeration's values in scene files, in value order (0, 1, ...):
//   template <> struct EnumNames<LightType> { static constexpr std::string_view names[] = {"Directional", "Point"}; };
//   template <> struct FieldCodec<LightType> : NamedEnumCodec<LightType> {};
// Declare both next to the enumeration, so that every reader of it sees them.
template <class E>
struct EnumNames;

template <class E>
struct NamedEnumCodec {
    static constexpr std::size_t count = std::size(EnumNames<E>::names);

    // A name, or the value's number.
    static void Read(const Json& j, E& out, LoadContext& ctx) {
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            for (std::size_t i = 0; i < count; ++i)
                if (s == EnumNames<E>::names[i]) {
                    out = E(i);
                    return;
                }
            std::string expected;
            for (auto n : EnumNames<E>::names) {
                if (!expected.empty()) expected += ", ";
                expected += n;
            }
            ctx.Error("unknown value '" + s + "' (expected one of " + expected + ")");
        } else if (j.is_number_integer()) {
            long long v = j.get<long long>();
            if (v >= 0 && std::size_t(v) < count) out = E(v);
            else ctx.Error("value " + std::to_string(v) + " is out of range");
        } else {
            ctx.Error("expected a name");
        }
    }
    static Json Write(const E& v) {
        auto i = std::size_t(v);
        return i < count ? Json(std::string(EnumNames<E>::names[i])) : Json(int(v));
    }
    static void Copy(const E& src, E& dst, const CloneMap&) { dst = src; }
};

}  // namespace engine
