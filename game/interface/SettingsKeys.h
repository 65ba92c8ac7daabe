#pragma once
// Every key of the settings store that the game itself reads or writes, in one place.
// Each reader passes its own default for an absent key (one key may have different
// defaults at different readers); every writer saves the store at once.
namespace SettingsKeys {

inline constexpr const char* IntSensitivity = "IntSensitivity";              // int percent
inline constexpr const char* InvertVerticalAxis = "InvertVerticalAxis";      // "Yes" / "No"
inline constexpr const char* InvertHorizontalAxis = "InvertHorizontalAxis";  // "Yes" / "No"
inline constexpr const char* MobileQuality = "MobileQuality";                // "High" / "Low"
inline constexpr const char* UseSubtitles = "UseSubtitles";                  // 0 / 1
inline constexpr const char* Language = "Language";                          // "Italiano" or other
inline constexpr const char* InputDevice = "InputDevice";
inline constexpr const char* MobileMaxWidth = "MobileMaxWidth";
inline constexpr const char* MobileMaxHeight = "MobileMaxHeight";
inline constexpr const char* MobileMaxDPI = "MobileMaxDPI";
inline constexpr const char* GraphicsWarningShown = "GraphicsWarningShown";
inline constexpr const char* TermsAccepted = "TermsAccepted";
inline constexpr const char* RatingShown = "RatingShown";
inline constexpr const char* TutorialPlayed = "TutorialPlayed";
inline constexpr const char* DeviceID = "DeviceID";
inline constexpr const char* TotalAppUsage = "TotalAppUsage";
inline constexpr const char* FirstTestProposed = "FirstTestProposed";
inline constexpr const char* SecondTestProposed = "SecondTestProposed";
inline constexpr const char* FirstTestCompleted = "FirstTestCompleted";
inline constexpr const char* SocialAuthenticated = "SocialAuthenticated";  // 0 never, 1 ok, 2 failed

// Addresses the build leaves to the installation; empty means the link does nothing.
inline constexpr const char* MoreGamesUrl = "MoreGamesUrl";
inline constexpr const char* SiteUrl = "SiteUrl";
inline constexpr const char* FacebookUrl = "FacebookUrl";
inline constexpr const char* TwitterUrl = "TwitterUrl";
inline constexpr const char* YouTubeUrl = "YouTubeUrl";
inline constexpr const char* StoreUrl = "StoreUrl";            // the game's store page
inline constexpr const char* FeedbackMail = "FeedbackMail";    // the feedback address
inline constexpr const char* PromotionUrl = "PromotionUrl";    // the cross-promotion descriptor

}  // namespace SettingsKeys

// "LV" n "BestScoreWings" and "LV" n "BestTimeScore", n a level 0 to 8.
inline std::string BestScoreWingsKey(int level) { return "LV" + std::to_string(level) + "BestScoreWings"; }
inline std::string BestTimeScoreKey(int level) { return "LV" + std::to_string(level) + "BestTimeScore"; }
