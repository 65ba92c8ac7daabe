/*
 * Checks how passenger templates are chosen so that the mix of people follows given shares.
 * Templates fills the manager's parallel lists of shares, counts and models, and Choose then asks
 * for one template after another. The manager counts what it has handed out, so a choice depends
 * on those before it in the same test.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

using Schemas::AgeRangeType;
using Schemas::GenderType;
using Schemas::QualityType;

class Look : public PassengerPersonalizationManager {
protected:
    void ApplyHurt() override {}
};

class PassengerModelTest : public ::testing::Test {
protected:
    // The three lists share one index, so they must stay equally long. Each pair is (female,
    // highQuality); templates beyond the end of femaleHigh keep the defaults of Look.
    void Templates(std::vector<float> shares, std::vector<std::pair<bool, bool>> femaleHigh = {}) {
        w.manager->passengerModelExpectedFrequencies = shares;
        w.manager->passengerModelObservedFrequencies.assign(shares.size(), 0);
        for (std::size_t i = 0; i < shares.size(); ++i) {
            engine::GameObject* model = w.world.CreateGameObject("Model" + std::to_string(i));
            Look* look = model->AddComponent<Look>();
            if (i < femaleHigh.size()) std::tie(look->female, look->highQuality) = femaleHigh[i];
            w.manager->passengerModels.emplace_back(model);
        }
    }
    std::vector<int> Choose(int n, QualityType q = QualityType::Any, GenderType g = GenderType::Any) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(w.manager->ChoosePassengerModel(q, g, AgeRangeType::Any));
        return out;
    }
    RuntimeWorld w;
};

TEST_F(PassengerModelTest, EqualSharesAlternateAndTiesGoToTheLowerIndex) {
    Templates({50, 50});
    EXPECT_EQ(Choose(4), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(w.manager->passengerModelObservedFrequencies, (std::vector<int>{2, 2}));
}

// Template 1 is male, so asking for females leaves 0 and 2, with shares 60 and 20; 0 must come up
// more often. Asking for low quality as well leaves 2 alone.
TEST_F(PassengerModelTest, TheMixFollowsTheExpectedSharesWithinTheFilters) {
    Templates({60, 20, 20}, {{true, true}, {false, true}, {true, false}});
    std::vector<int> females = Choose(10, QualityType::Any, GenderType::Female);
    for (int i : females) EXPECT_TRUE(i == 0 || i == 2);
    EXPECT_GT(std::count(females.begin(), females.end(), 0), std::count(females.begin(), females.end(), 2));
    EXPECT_EQ(Choose(1, QualityType::Low, GenderType::Female), std::vector<int>{2});
}

// Both templates are male and of low quality, so nothing fits. The filters are then dropped and
// the shares decide among all, giving 0 and 1.
TEST_F(PassengerModelTest, WithoutAMatchingTemplateTheChoiceIsOpenedWithALogLine) {
    Templates({50, 50}, {{false, false}, {false, false}});
    engine::LogCapture log;
    std::vector<int> chosen = Choose(2, QualityType::High, GenderType::Female);
    EXPECT_EQ(chosen, (std::vector<int>{0, 1}));
    EXPECT_TRUE(log.Contains("No passenger template matches quality High, gender Female"));
}

}  // namespace
