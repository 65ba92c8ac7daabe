#pragma once
#include <string_view>

#include "game/levels/ErrorCauses.h"

// The safety tips and the short descriptions of the scripted levels' errors, in the two
// text sets. They live in static storage, so the debriefing can read them after the level
// scene (and its DunmereErrorManager) is gone.
class ErrorTexts {
public:
    enum class Language { Chinese, Italian };

    // "Italiano" selects Italian; any other value, or none, the default (Chinese) set.
    static Language LanguageOfSetting(std::string_view languageSetting);
    // The set the "Language" setting chooses now.
    static Language CurrentLanguage();

    // Tips of several lines hold one newline character per line break. A value outside
    // its enumeration reads as the empty text.
    static std::string_view SafetyTip(FatalErrorCause cause, Language language);
    static std::string_view FatalErrorDescription(FatalErrorCause cause, Language language);
    static std::string_view NonFatalErrorDescription(NonFatalErrorCause cause, Language language);
};
