/*
 * Checks the lookup of safety tips and error descriptions by cause in the Chinese and Italian
 * sets, and the choice of set from the Language setting. The lookups take the language as an
 * argument, so only the last part touches the stored settings, which it clears before and after.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Settings.h"
#include "game/levels/ErrorTexts.h"

using Lang = ErrorTexts::Language;

// Causes are made by casting 0 up to the count, which needs the enum values to be contiguous from
// zero.
TEST(ErrorTextsTest, EveryCauseHasTextsInBothSetsAndSharedEntriesMatch) {
    for (int i = 0; i < kFatalErrorCauseCount; ++i) {
        auto c = FatalErrorCause(i);
        for (Lang l : {Lang::Chinese, Lang::Italian}) {
            EXPECT_FALSE(ErrorTexts::SafetyTip(c, l).empty()) << i;
            EXPECT_FALSE(ErrorTexts::FatalErrorDescription(c, l).empty()) << i;
        }
    }
    for (int i = 0; i < kNonFatalErrorCauseCount; ++i)
        for (Lang l : {Lang::Chinese, Lang::Italian})
            EXPECT_FALSE(ErrorTexts::NonFatalErrorDescription(NonFatalErrorCause(i), l).empty()) << i;

    using F = FatalErrorCause;
    for (Lang l : {Lang::Chinese, Lang::Italian}) {
        EXPECT_EQ(ErrorTexts::SafetyTip(F::DrownOnSeats, l), ErrorTexts::SafetyTip(F::BurstOnSeats, l));
        EXPECT_EQ(ErrorTexts::SafetyTip(F::DrownOnAisle, l), ErrorTexts::SafetyTip(F::BurstOnAisle, l));
        EXPECT_EQ(ErrorTexts::FatalErrorDescription(F::FallFromWings, l),
                  ErrorTexts::FatalErrorDescription(F::FallFromWingsWrongPlace, l));
    }
    // One past the last cause and -1 are both outside the enum; such values give an empty text
    // instead of reading beyond the table.
    EXPECT_TRUE(ErrorTexts::SafetyTip(FatalErrorCause(kFatalErrorCauseCount), Lang::Chinese).empty());
    EXPECT_TRUE(ErrorTexts::NonFatalErrorDescription(NonFatalErrorCause(-1), Lang::Italian).empty());
}

TEST(ErrorTextsTest, TextsKeepTheirLineBreaksAndTheSettingChoosesTheSet) {
    EXPECT_EQ(ErrorTexts::SafetyTip(FatalErrorCause::KeepLuggage, Lang::Italian), "Lascia i bagagli\nsull'aereo");
    EXPECT_EQ(ErrorTexts::SafetyTip(FatalErrorCause::LongInsideSmoke, Lang::Chinese), "你没有朝着最近的出口走\n改变方向");
    EXPECT_EQ(ErrorTexts::NonFatalErrorDescription(NonFatalErrorCause::SitOnRaftBlocking, Lang::Italian),
              "Non seduto alla fine del gommone");
    // The taxi, brace and wing texts say what the Italian ones say.
    EXPECT_EQ(std::string(ErrorTexts::SafetyTip(FatalErrorCause::NoSeatBeltTaxi, Lang::Chinese)).find("出租车"),
              std::string::npos);
    // The word searched for is an animal's wing, as the one above is a taxi cab; neither fits an
    // aircraft.
    EXPECT_EQ(std::string(ErrorTexts::FatalErrorDescription(FatalErrorCause::FallFromWings, Lang::Chinese)).find("翅膀"),
              std::string::npos);

    engine::Settings::DeleteAll();
    EXPECT_EQ(ErrorTexts::CurrentLanguage(), Lang::Chinese);
    engine::Settings::SetString("Language", "Italiano");
    EXPECT_EQ(ErrorTexts::CurrentLanguage(), Lang::Italian);
    // A value with no set of its own falls back to Chinese, like a missing setting.
    engine::Settings::SetString("Language", "English");
    EXPECT_EQ(ErrorTexts::CurrentLanguage(), Lang::Chinese);
    engine::Settings::DeleteAll();
}
