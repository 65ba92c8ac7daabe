/*
 * Checks how clothes colours are dealt out to passengers: the chooser keeps running counts of what
 * it has handed out, in static tables, and picks the allowed colour that lags most behind its
 * expected share. The top comes first, the pants are limited by it, and the shoes by both. The
 * tests read the counts back to learn which base colour was picked, since the returned colours
 * already vary in hue, saturation and brightness. The counts outlive a test, so the fixture clears
 * them before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "game/effects/GarmentManager.h"

using engine::Color;
using engine::HSBColor;
using GM = GarmentManager;
using BC = GarmentManager::BaseColor;

namespace {

class GarmentManagerTest : public ::testing::Test {
protected:
    // Counts left from an earlier test would shift which colour lags most, and the first-choice
    // test would then fail.
    void SetUp() override { GM::ResetCounts(); }
    void TearDown() override { GM::ResetCounts(); }
    engine::World world{11};
};

int Total(const std::array<int, GM::kBaseColors>& counts) {
    int n = 0;
    for (int c : counts) n += c;
    return n;
}

}  // namespace

TEST_F(GarmentManagerTest, FirstPassengersOfARunWearTheLargestShares) {
    // Female: Black top (26.27 %); pants among those that go with black: Blue (32.8 %);
    // shoes from {Black, Blue, Black}: Black. Male: Blue top, then Black pants (Blue is
    // not allowed with a blue top), then Black shoes.
    struct Case {
        GM::Gender gender;
        BC top, pants, shoes;
    } cases[] = {{GM::Gender::Female, BC::Black, BC::Blue, BC::Black},
                 {GM::Gender::Male, BC::Blue, BC::Black, BC::Black}};
    for (auto& c : cases) {
        // Both genders run on one set of counters. Colour counts are kept per gender, while the
        // band counts are shared by the two.
        GM::CalculateClothesColors(c.gender);
        auto& counts = GM::colorObservedFrequencies[int(c.gender)];
        EXPECT_EQ(counts[0][int(c.top)], 1);
        EXPECT_EQ(counts[1][int(c.pants)], 1);
        EXPECT_EQ(counts[2][int(c.shoes)], 1);
    }
    // The first band of every garment is the softest and darkest (band 3); the black
    // garments counted none.
    EXPECT_EQ(GM::saturationAndBrightnessObservedFrequencies[0], (std::array<int, 4>{0, 0, 0, 1}));
    // The tops' one count came from the male's blue top; here it is the female's blue pants that
    // counted and the male's black ones that did not.
    EXPECT_EQ(GM::saturationAndBrightnessObservedFrequencies[1], (std::array<int, 4>{0, 0, 0, 1}));
    EXPECT_EQ(GM::saturationAndBrightnessObservedFrequencies[2], (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(GarmentManagerTest, TenThousandDrawsFollowTheTablesWithinTheCompatibilityLimits) {
    const int draws = 10000;
    // Finds the picked colour as the one whose count changed between two snapshots of a gender's
    // row for one garment; no change at all is a test failure.
    auto chosen = [](const std::array<int, GM::kBaseColors>& before, const std::array<int, GM::kBaseColors>& after) {
        for (int c = 0; c < GM::kBaseColors; ++c)
            if (after[c] != before[c]) return BC(c);
        ADD_FAILURE() << "no colour counted";
        return BC::Black;
    };
    for (int i = 0; i < draws; ++i)
        for (auto gender : {GM::Gender::Female, GM::Gender::Male}) {
            // This must be a copy: after is a reference to the live table, and a second reference
            // would show no difference.
            auto before = GM::colorObservedFrequencies[int(gender)];
            auto colours = GM::CalculateClothesColors(gender);
            auto& after = GM::colorObservedFrequencies[int(gender)];
            BC top = chosen(before[0], after[0]), pants = chosen(before[1], after[1]),
               shoes = chosen(before[2], after[2]);
            auto allowedPants = GM::FindPantsCompatibleColors(top);
            auto allowedShoes = GM::FindShoesCompatibleColors(top, pants);
            ASSERT_NE(std::find(allowedPants.begin(), allowedPants.end(), pants), allowedPants.end());
            ASSERT_NE(std::find(allowedShoes.begin(), allowedShoes.end(), shoes), allowedShoes.end());
            for (const Color& c : colours) ASSERT_EQ(c.a, 0.0f);
        }
    for (int g = 0; g < GM::kGenders; ++g)
        for (int garment = 0; garment < GM::kGarments; ++garment) {
            auto& counts = GM::colorObservedFrequencies[g][garment];
            ASSERT_EQ(Total(counts), draws);
            // One percentage point of 10000 draws is 100 passengers, so an expected share of 26.27
            // may come out between 2527 and 2727.
            for (int c = 0; c < GM::kBaseColors; ++c)
                EXPECT_NEAR(100.0 * counts[c] / draws, GM::colorExpectedFrequencies[g][garment][c], 1.0)
                    << "gender " << g << " garment " << garment << " colour " << c;
        }
    for (int garment = 0; garment < GM::kGarments; ++garment) {
        auto& bands = GM::saturationAndBrightnessObservedFrequencies[garment];
        // The total is summed from the bands because black and white garments add no band count,
        // so it is not 2 x draws.
        double n = bands[0] + bands[1] + bands[2] + bands[3];
        for (int b = 0; b < GM::kBands; ++b)
            EXPECT_NEAR(100.0 * bands[b] / n, GM::saturationAndBrightnessExpectedFrequencies[garment][b], 1.0)
                << "garment " << garment << " band " << b;
    }
}

TEST_F(GarmentManagerTest, ADisallowedColourIsNeverChosenHoweverFarItLags) {
    // Red lags most after these counts, but only Black and Grey are allowed.
    for (int i = 0; i < 50; ++i) GM::ChooseBaseColor(GM::Gender::Male, GM::Garment::Top, {BC::Black, BC::Grey});
    auto& counts = GM::colorObservedFrequencies[1][0];
    EXPECT_EQ(counts[int(BC::Red)], 0);
    EXPECT_EQ(counts[int(BC::Black)] + counts[int(BC::Grey)], 50);
    // Grey's share (14.34) is a touch above Black's (14.06): the two move in step.
    EXPECT_NEAR(counts[int(BC::Black)], 25, 1);
}

TEST_F(GarmentManagerTest, GarmentColoursKeepToTheirBaseColourRules) {
    struct Case {
        GM::Gender gender;
        GM::Garment garment;
        BC color;
    } cases[] = {
        {GM::Gender::Female, GM::Garment::Top, BC::Red},    {GM::Gender::Male, GM::Garment::Top, BC::Blue},
        {GM::Gender::Male, GM::Garment::Pants, BC::Blue},   {GM::Gender::Female, GM::Garment::Top, BC::Green},
        {GM::Gender::Male, GM::Garment::Shoes, BC::Green},  {GM::Gender::Male, GM::Garment::Top, BC::Purple},
        {GM::Gender::Female, GM::Garment::Top, BC::Purple}, {GM::Gender::Female, GM::Garment::Pants, BC::White},
    };
    for (auto& c : cases) {
        const int i = int(c.color), g = int(c.garment);
        // The upper end of the lowest quarter of the colour's range: a range of 0.2 to 1.0 would
        // give 0.4. Male purple must stay within it.
        const float sQ = GM::baseColorSMins[i] + (GM::baseColorSMaxs[i] - GM::baseColorSMins[i]) / 4;
        const float bQ = GM::baseColorBMins[i] + (GM::baseColorBMaxs[i] - GM::baseColorBMins[i]) / 4;
        bool strongPurpleSeen = false;
        for (int n = 0; n < 400; ++n) {
            auto bandsBefore = GM::saturationAndBrightnessObservedFrequencies[g];
            HSBColor h = GM::ChooseGarmentColor(c.gender, c.garment, c.color);
            ASSERT_GE(h.h, 0.0f);
            ASSERT_LT(h.h, 1.0f);
            EXPECT_EQ(h.a, 0.0f);
            switch (c.color) {
                case BC::Red:  // 0.97 .. 1.03, wrapped past 1
                    ASSERT_TRUE(h.h >= 0.97f || h.h <= 0.03f + 1e-6f) << h.h;
                    break;
                case BC::Blue:
                    ASSERT_GE(h.h, 0.51f);
                    ASSERT_LE(h.h, 0.66f + 1e-6f);
                    ASSERT_LE(h.s + h.b, GM::maxSBBlue[g] + 1e-5f);
                    break;
                case BC::Green:
                    ASSERT_LE(h.s + h.b, GM::maxSBGreen[g] + 1e-5f);
                    // Capping can lower saturation as well as brightness, and it must not push it
                    // below the colour's own minimum.
                    ASSERT_GE(h.s, GM::baseColorSMins[i] - 1e-6f);
                    break;
                case BC::Purple:
                    if (c.gender == GM::Gender::Male) {
                        ASSERT_LE(h.s, sQ + 1e-6f);
                        ASSERT_LE(h.b, bQ + 1e-6f);
                    } else {
                        // Female purple is free of that limit; one draw above the quarter in 400
                        // is enough to show it.
                        strongPurpleSeen = strongPurpleSeen || h.s > sQ;
                    }
                    break;
                case BC::White:
                    // White picks no saturation and brightness band, so the counts must be
                    // unchanged.
                    EXPECT_EQ(GM::saturationAndBrightnessObservedFrequencies[g], bandsBefore);
                    break;
                default:
                    break;
            }
        }
        if (c.color == BC::Purple && c.gender == GM::Gender::Female) {
            EXPECT_TRUE(strongPurpleSeen);
        }
    }
}

TEST(GarmentCapTest, SaturationAndBrightnessMeetTheCapExactly) {
    engine::World world(3);
    for (int n = 0; n < 200; ++n) {
        // The sum is 1.5, so 0.2 has to go. If saturation gives up all of it, it ends at 0.6; if
        // brightness does, saturation stays at 0.8.
        HSBColor c(0.3f, 0.8f, 0.7f, 0);
        GM::CapSaturationAndBrightness(c, 1.3f, 0.3f);
        ASSERT_NEAR(c.s + c.b, 1.3f, 1e-5f);
        ASSERT_GE(c.s, 0.6f - 1e-6f);
        ASSERT_LE(c.s, 0.8f);
    }
    // 0.4 + 0.5 = 0.9 lies under the cap, so the colour must come back untouched.
    HSBColor under(0.3f, 0.4f, 0.5f, 0);
    GM::CapSaturationAndBrightness(under, 1.3f, 0.3f);
    EXPECT_EQ(under.s, 0.4f);
    EXPECT_EQ(under.b, 0.5f);
}

TEST(GarmentCompatibilityTest, ShoesListStartsWithTopPantsAndBlack) {
    EXPECT_EQ(GM::FindShoesCompatibleColors(BC::Blue, BC::Grey), (std::vector<BC>{BC::Blue, BC::Grey, BC::Black}));
    EXPECT_EQ(GM::FindShoesCompatibleColors(BC::Purple, BC::Orange),
              (std::vector<BC>{BC::Purple, BC::Orange, BC::Black, BC::Brown, BC::Red}));
    // Black is appended without looking for duplicates, so a black top puts it in the list twice.
    EXPECT_EQ(GM::FindShoesCompatibleColors(BC::Black, BC::Yellow),
              (std::vector<BC>{BC::Black, BC::Yellow, BC::Black, BC::Brown}));
    for (int t = 0; t < GM::kBaseColors; ++t) {
        auto pants = GM::FindPantsCompatibleColors(BC(t));
        // An empty list would leave the pants choice with no candidate, so each base colour must
        // allow at least one.
        EXPECT_FALSE(pants.empty());
    }
}
