#pragma once
#include <array>
#include <vector>

#include "engine/core/Math.h"

// Clothes colours for the detailed passenger looks. Each choice of a base colour, and of
// a saturation-brightness band, is the one that keeps the crowd handed out so far closest
// to a table of expected shares; trousers and shoes must also go with what is already
// worn. All of it is static: the counts last for the whole run, across levels.
class GarmentManager {
public:
    enum class Gender { Female = 0, Male = 1 };
    enum class Garment { Top = 0, Pants = 1, Shoes = 2 };
    enum class BaseColor { Red = 0, Orange, Yellow, Green, Blue, Purple, Brown, Black, Grey, White };

    static constexpr int kGenders = 2;
    static constexpr int kGarments = 3;
    static constexpr int kBaseColors = 10;
    static constexpr int kBands = 4;

    template <int N>
    using Row = std::array<float, N>;

    // By base colour.
    static const Row<kBaseColors> baseColorHMins, baseColorHMaxs, baseColorSMins, baseColorSMaxs, baseColorBMins,
        baseColorBMaxs;
    // By garment.
    static const Row<kGarments> lightBlueThreasold, maxSBGreen, maxSBBlue;
    // Percent, [gender][garment][base colour] and [garment][band].
    static const std::array<std::array<Row<kBaseColors>, kGarments>, kGenders> colorExpectedFrequencies;
    static const std::array<Row<kBands>, kGarments> saturationAndBrightnessExpectedFrequencies;

    // Counts handed out so far; they only grow.
    static std::array<std::array<std::array<int, kBaseColors>, kGarments>, kGenders> colorObservedFrequencies;
    static std::array<std::array<int, kBands>, kGarments> saturationAndBrightnessObservedFrequencies;

    // Top, pants and shoes colours (red, green, blue; alpha 0) for one passenger.
    static std::array<engine::Color, 3> CalculateClothesColors(Gender gender);
    // A colour of that base colour for that garment; counts the band it uses.
    static engine::HSBColor ChooseGarmentColor(Gender gender, Garment garment, BaseColor color);
    // The allowed base colour that keeps the mix closest to the table; counts it.
    static BaseColor ChooseBaseColor(Gender gender, Garment garment, const std::vector<BaseColor>& allowed);
    static std::vector<BaseColor> FindPantsCompatibleColors(BaseColor top);
    // May hold a colour twice.
    static std::vector<BaseColor> FindShoesCompatibleColors(BaseColor top, BaseColor pants);

    // Takes saturation off (at most down to sMin) and the rest off brightness so that
    // s + b is exactly the limit when it was above it.
    static void CapSaturationAndBrightness(engine::HSBColor& c, float limit, float sMin);

    // Back to the counts of a fresh run (tests).
    static void ResetCounts();

private:
    // The candidate (among the allowed ones, in index order) whose choice leaves the
    // chi-square distance to the expected mix smallest; ties go to the lower index.
    template <std::size_t N>
    static int BalancedChoice(std::array<int, N>& counts, const std::array<float, N>& expectedPercent,
                              const std::array<bool, N>& allowed);
};
