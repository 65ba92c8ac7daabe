#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

// A JSON number as an M, or none where it is no number or does not fit M (1e60 or 3e9
// for an int, 1e60 for a float), where a plain conversion would be undefined. Integers
// drop a fraction, as a cast does.
template <class M>
std::optional<M> JsonNumber(const nlohmann::json& j) {
    static_assert(std::is_arithmetic_v<M> && !std::is_same_v<M, bool>);
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if constexpr (std::is_integral_v<M>) {
            if (!std::in_range<M>(v)) return std::nullopt;
        }
        return M(v);
    }
    if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if constexpr (std::is_integral_v<M>) {
            if (!std::in_range<M>(v)) return std::nullopt;
        }
        return M(v);
    }
    if (!j.is_number_float()) return std::nullopt;
    double v = j.get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    if constexpr (std::is_integral_v<M>) {
        double t = std::trunc(v);
        // The limits of M are powers of two (less one) and so exact as doubles, but for
        // the top of a 64-bit type, which rounds up to the first value beyond it.
        if (t < double(std::numeric_limits<M>::lowest()) || t >= double(std::numeric_limits<M>::max()) + 1.0)
            return std::nullopt;
        return M(t);
    } else {
        if (std::fabs(v) > double(std::numeric_limits<M>::max())) return std::nullopt;
        return M(v);
    }
}

}  // namespace engine
