/*
 * Picks clothes colours so that the crowd as a whole approaches fixed shares.
 * CalculateClothesColors goes from top to pants to shoes: ChooseBaseColor selects a base colour,
 * and ChooseGarmentColor turns it into a concrete hue, saturation and brightness. Both rely on
 * BalancedChoice, which adds to static counts that the choices for later passengers read. The
 * colours already chosen limit the next garment through the compatibility lists.
 */
#include "game/effects/GarmentManager.h"

#include <algorithm>
#include <limits>

#include "engine/core/Random.h"
#include "engine/core/RunState.h"

using engine::HSBColor;
using engine::Random;
using BaseColor = GarmentManager::BaseColor;

//                                               Red   Orange Yellow Green Blue  Purple Brown Black Grey White
const GarmentManager::Row<10> GarmentManager::baseColorHMins{0.97f, 0.03f, 0.11f, 0.17f, 0.51f, 0.66f, 0.02f, 0, 0, 0};
// Red runs past 1 so that its range crosses the end of the hue circle in one piece;
// ChooseGarmentColor brings 1.02 back to 0.02.
const GarmentManager::Row<10> GarmentManager::baseColorHMaxs{1.03f, 0.11f, 0.17f, 0.51f, 0.66f, 0.97f, 0.11f, 0.11f, 0, 0};
const GarmentManager::Row<10> GarmentManager::baseColorSMins{0.72f, 0.7f, 0.3f, 0.3f, 0.52f, 0.4f, 0.3f, 0, 0, 0};
const GarmentManager::Row<10> GarmentManager::baseColorSMaxs{1, 1, 1, 0.85f, 0.9f, 0.95f, 0.5f, 0, 0, 0};
const GarmentManager::Row<10> GarmentManager::baseColorBMins{0.3f, 0.65f, 0.75f, 0.25f, 0.35f, 0.3f, 0.25f, 0.01f, 0.2f, 0.99f};
const GarmentManager::Row<10> GarmentManager::baseColorBMaxs{0.8f, 0.95f, 1, 0.8f, 0.9f, 0.9f, 0.5f, 0.2f, 0.65f, 1};

//                                                        Top    Pants Shoes
const GarmentManager::Row<3> GarmentManager::lightBlueThreasold{0.57f, 0.6f, 0.6f};
const GarmentManager::Row<3> GarmentManager::maxSBGreen{1.3f, 0.8f, 0.6f};
const GarmentManager::Row<3> GarmentManager::maxSBBlue{1.5f, 0.9f, 0.8f};

// Each row adds up to 100. No entry may be 0, because BalancedChoice divides by every share,
// including those of colours that are not allowed.
const std::array<std::array<GarmentManager::Row<10>, 3>, 2> GarmentManager::colorExpectedFrequencies{{
    {{
        {7.43f, 1.13f, 4.98f, 5.72f, 14.23f, 12.68f, 10.3f, 26.27f, 8.08f, 9.18f},  // female top
        {2.18f, 0.25f, 0.73f, 1.66f, 32.8f, 2.68f, 9.1f, 36.8f, 11.52f, 2.28f},     // female pants
        {8.39f, 0.66f, 2.3f, 1.86f, 7.31f, 3.08f, 22.87f, 44.28f, 7.22f, 2.03f},    // female shoes
    }},
    {{
        {13.06f, 2.48f, 2.12f, 6.78f, 25.4f, 5.76f, 6.25f, 14.06f, 14.34f, 9.75f},  // male top
        {4.47f, 0.21f, 1.71f, 8.65f, 35.98f, 4.31f, 14.32f, 17.5f, 11.46f, 1.39f},  // male pants
        {4.01f, 0.08f, 0.19f, 1.56f, 6.08f, 0.65f, 40.4f, 40.86f, 4.57f, 1.6f},     // male shoes
    }},
}};

// Bands: strong and light, strong and dark, soft and light, soft and dark.
const std::array<GarmentManager::Row<4>, 3> GarmentManager::saturationAndBrightnessExpectedFrequencies{{
    {9.5f, 16.5f, 28, 46},
    {5, 24, 27, 44},
    {14, 15.6f, 21.9f, 48.5f},
}};

std::array<std::array<std::array<int, 10>, 3>, 2> GarmentManager::colorObservedFrequencies{};
std::array<std::array<int, 4>, 3> GarmentManager::saturationAndBrightnessObservedFrequencies{};

void GarmentManager::ResetCounts() {
    colorObservedFrequencies = {};
    saturationAndBrightnessObservedFrequencies = {};
}

// Initialising this constant registers ResetCounts with RunState before the game needs the counts.
static const bool countsResetPerRun = engine::RunState::OnNewRun(&GarmentManager::ResetCounts);

template <std::size_t N>
int GarmentManager::BalancedChoice(std::array<int, N>& counts, const std::array<float, N>& expectedPercent,
                                   const std::array<bool, N>& allowed) {
    // Starts at 1 for the choice about to be made, so the shares below are those after it and the
    // division works with empty counts.
    double n = 1;
    for (int c : counts) n += c;
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < N; ++k) {
        if (!allowed[k]) continue;
        double d = 0;
        for (std::size_t j = 0; j < N; ++j) {
            double e = expectedPercent[j] / 100.0;
            double q = (counts[j] + (j == k ? 1 : 0)) / n;
            // Dividing by the expected share makes a miss on a rare entry weigh more. With shares
            // 75 and 25 and counts 2 and 0, choosing the first again gives 0.33 and choosing the
            // second about 0.04, so the second wins.
            d += (q - e) * (q - e) / e;
        }
        if (d < bestDistance) {
            bestDistance = d;
            best = int(k);
        }
    }
    // With nothing allowed best is still -1, and no count moves.
    if (best >= 0) ++counts[std::size_t(best)];
    return best;
}

BaseColor GarmentManager::ChooseBaseColor(Gender gender, Garment garment, const std::vector<BaseColor>& allowed) {
    // A mask gives a colour that is listed twice, as the shoe lists may do, no extra weight.
    std::array<bool, kBaseColors> mask{};
    for (BaseColor c : allowed) mask[std::size_t(c)] = true;
    auto& counts = colorObservedFrequencies[std::size_t(gender)][std::size_t(garment)];
    auto& expected = colorExpectedFrequencies[std::size_t(gender)][std::size_t(garment)];
    // No random number is involved. From fresh counts the first woman's top is Black, which has
    // the largest share at 26.27.
    int k = BalancedChoice(counts, expected, mask);
    // Every caller allows at least one colour; Black is the neutral answer otherwise.
    return k < 0 ? BaseColor::Black : BaseColor(k);
}

void GarmentManager::CapSaturationAndBrightness(HSBColor& c, float limit, float sMin) {
    if (c.s + c.b <= limit) return;
    float excess = c.s + c.b - limit;
    float r = Random::Range(0.0f, 1.0f);
    // Splits the excess at random, but saturation stops at sMin and brightness takes the rest.
    // Blue pants with s 0.6 and b 0.7 are 0.4 over their limit of 0.9: a draw of 0.5 asks for 0.2,
    // only 0.08 is available, and the result is s 0.52 and b 0.38.
    float m = std::min(excess * r, c.s - sMin);
    c.s -= m;
    c.b -= excess - m;
}

HSBColor GarmentManager::ChooseGarmentColor(Gender gender, Garment garment, BaseColor color) {
    const std::size_t i = std::size_t(color);
    const float sMin = baseColorSMins[i], sMax = baseColorSMaxs[i];
    const float bMin = baseColorBMins[i], bMax = baseColorBMaxs[i];
    // The lowest quarter of each range counts as soft or dark, the rest as strong or light. For
    // Blue, saturation splits at 0.52 + 0.38 / 4 = 0.615.
    const float sQ = sMin + (sMax - sMin) / 4, bQ = bMin + (bMax - bMin) / 4;

    HSBColor c(Random::Range(baseColorHMins[i], baseColorHMaxs[i]), 0, 0, 0);
    // Black and White are drawn from their whole range and leave the band counts alone. Grey does
    // use a band, but only its brightness follows, since its saturation range is 0 to 0.
    if (color == BaseColor::Black || color == BaseColor::White) {
        c.s = Random::Range(sMin, sMax);
        c.b = Random::Range(bMin, bMax);
    } else {
        std::array<bool, kBands> all{true, true, true, true};
        int band = BalancedChoice(saturationAndBrightnessObservedFrequencies[std::size_t(garment)],
                                  saturationAndBrightnessExpectedFrequencies[std::size_t(garment)], all);
        bool strong = band == 0 || band == 1, light = band == 0 || band == 2;
        c.s = strong ? Random::Range(sQ, sMax) : Random::Range(sMin, sQ);
        c.b = light ? Random::Range(bQ, bMax) : Random::Range(bMin, bQ);
    }
    if (c.h >= 1) c.h -= 1;

    const std::size_t g = std::size_t(garment);
    switch (color) {
        case BaseColor::Purple:
            // Only a woman's top may be a strong purple.
            if (gender == Gender::Male || garment != Garment::Top) {
                // This replaces the values drawn for the band chosen above with soft and dark
                // ones.
                c.s = Random::Range(sMin, sQ);
                c.b = Random::Range(bMin, bQ);
            }
            break;
        case BaseColor::Blue:
            // The shift is random up to the end of the blue range. A top with hue 0.53 lands
            // between 0.53 and 0.66, so light blue becomes rarer but stays possible.
            if (c.h < lightBlueThreasold[g]) c.h += Random::Range(0.0f, baseColorHMaxs[i] - c.h);
            CapSaturationAndBrightness(c, maxSBBlue[g], sMin);
            break;
        case BaseColor::Green:
            CapSaturationAndBrightness(c, maxSBGreen[g], sMin);
            break;
        default:
            break;
    }
    return c;
}

std::vector<BaseColor> GarmentManager::FindPantsCompatibleColors(BaseColor top) {
    using enum BaseColor;
    switch (top) {
        case Red: return {Yellow, Green, Blue, Brown, Black, Grey, White};
        case Orange: return {Orange, Yellow, Green, Blue, Purple, Brown, Black, Grey, White};
        case Yellow: return {Red, Orange, Green, Blue, Purple, Brown, Black, Grey, White};
        case Green: return {Red, Orange, Brown, Black, Grey, White};
        case Blue: return {Orange, Brown, Black, Grey, White};
        case Purple: return {Orange, Yellow, Brown, Black, Grey, White};
        case Brown: return {Orange, Yellow, Blue, Brown, Grey, White};
        case Black: return {Red, Orange, Yellow, Green, Blue, Purple, Brown, White};
        case Grey: return {Red, Orange, Yellow, Green, Blue, Purple, Brown, White};
        case White: return {Red, Orange, Yellow, Green, Blue, Purple, Brown, Black};
    }
    // Reached only with a value outside the enum: every base colour has a list of at least five.
    return {};
}

std::vector<BaseColor> GarmentManager::FindShoesCompatibleColors(BaseColor top, BaseColor pants) {
    using enum BaseColor;
    auto in = [](BaseColor c, std::initializer_list<BaseColor> set) {
        return std::find(set.begin(), set.end(), c) != set.end();
    };
    // Shoes may repeat the top or the pants, and Black is always possible. A red top with yellow
    // pants gives Red, Yellow, Black and Brown.
    std::vector<BaseColor> list{top, pants, Black};
    if (in(pants, {Purple, Red, Orange, Yellow}) || in(top, {Red, Orange, Yellow, Purple})) list.push_back(Brown);
    if (in(pants, {Orange, Purple}) || in(top, {Orange, Purple})) list.push_back(Red);
    return list;
}

std::array<engine::Color, 3> GarmentManager::CalculateClothesColors(Gender gender) {
    // Every call moves the counts, so the order is fixed: top, then pants, then shoes.
    BaseColor top = ChooseBaseColor(gender, Garment::Top,
                                    {BaseColor::Red, BaseColor::Orange, BaseColor::Yellow, BaseColor::Green,
                                     BaseColor::Blue, BaseColor::Purple, BaseColor::Brown, BaseColor::Black,
                                     BaseColor::Grey, BaseColor::White});
    HSBColor topColor = ChooseGarmentColor(gender, Garment::Top, top);
    BaseColor pants = ChooseBaseColor(gender, Garment::Pants, FindPantsCompatibleColors(top));
    HSBColor pantsColor = ChooseGarmentColor(gender, Garment::Pants, pants);
    BaseColor shoes = ChooseBaseColor(gender, Garment::Shoes, FindShoesCompatibleColors(top, pants));
    HSBColor shoesColor = ChooseGarmentColor(gender, Garment::Shoes, shoes);
    return {topColor.ToColor(), pantsColor.ToColor(), shoesColor.ToColor()};
}
