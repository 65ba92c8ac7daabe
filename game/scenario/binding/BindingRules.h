/*
 * Value rules that tables attach to members: an empty result accepts the value, other text
 * completes a sentence about the member and ends with the value.
 */
#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "game/scenario/AircraftDefinitionType.h"
#include "game/scenario/binding/TypeBinding.h"

// Limits shared by several tables.
namespace Schemas::binding {

inline std::string Percentage(const double& v) {
    // Comes before the range test because NaN compares false with both bounds and would pass as a
    // percentage.
    if (!std::isfinite(v)) return "is not a finite number (" + Codec<double>::Format(v) + ")";
    if (v < 0 || v > 100) return "is outside 0..100 (" + Codec<double>::Format(v) + ")";
    return {};
}

inline std::string NonNegative(const double& v) {
    if (!std::isfinite(v)) return "is not a finite number (" + Codec<double>::Format(v) + ")";
    if (v < 0) return "is negative (" + Codec<double>::Format(v) + ")";
    return {};
}

// Zero passes; -1 gives "is negative (-1)".
inline std::string NonNegativeCount(const int& v) {
    return v < 0 ? "is negative (" + std::to_string(v) + ")" : std::string();
}

inline std::string RowNumber(const int& v) {
    if (v < 0 || v > SeatRowSetType::MaxRowNumber)
        return "is outside 0.." + std::to_string(SeatRowSetType::MaxRowNumber) + " (" + std::to_string(v) + ")";
    return {};
}

}  // namespace Schemas::binding
