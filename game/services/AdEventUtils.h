#pragma once
#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"

// The game's hooks into the publisher's advertising library, plus the rich-text colour
// and size helpers its notices use.
class AdEventUtils {
public:
    static const std::array<const char*, 16> Hex;

    static void ShowInterstitialAd();
    static void BaoXiang();
    // A missing or empty list becomes a list of one empty text.
    static void BaoXiangReward(std::vector<std::string> args = {});
    static void PostEvent(const std::string& eventId);
    static void Notify(const std::string& text, float seconds);
    static void Notify(const std::string& text, engine::Color background, float seconds);

    static std::string SetColor(const std::string& text, engine::Color colour);
    // Eight upper-case digits: each channel x 255, truncated, low 8 bits.
    static std::string ToHexString(engine::Color colour);
    static std::string SetSize(const std::string& text, int size);

    template <class T>
    static const T& Log(const T& value) {
        std::ostringstream out;
        out << value;
        engine::Debug::Log(out.str());
        return value;
    }
};
