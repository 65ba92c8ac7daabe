/*
 * Passes advert and toast requests straight to the publisher library, and builds rich-text tags by
 * joining strings. No state is kept apart from the constant digit table that ToHexString reads.
 */
#include "game/services/AdEventUtils.h"

#include "engine/services/PublisherLibrary.h"

using engine::PublisherLibrary;

const std::array<const char*, 16> AdEventUtils::Hex = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                       "8", "9", "A", "B", "C", "D", "E", "F"};

void AdEventUtils::ShowInterstitialAd() { PublisherLibrary::Instance().ShowInterstitialAd(); }
void AdEventUtils::BaoXiang() { PublisherLibrary::Instance().ShowTreasureChestAd(); }

void AdEventUtils::BaoXiangReward(std::vector<std::string> args) {
    if (args.empty()) args.push_back("");
    PublisherLibrary::Instance().ShowRewardedVideoAd(args);
}

void AdEventUtils::PostEvent(const std::string& eventId) {
    // Despite the name, this asks for a rewarded video, with the id as the single argument.
    PublisherLibrary::Instance().ShowRewardedVideoAd({eventId});
}

void AdEventUtils::Notify(const std::string& text, float seconds) {
    // No background is given, which leaves that choice to the library.
    PublisherLibrary::Instance().ShowToast(text, seconds, std::nullopt);
}

void AdEventUtils::Notify(const std::string& text, engine::Color background, float seconds) {
    PublisherLibrary::Instance().ShowToast(text, seconds, background);
}

std::string AdEventUtils::SetColor(const std::string& text, engine::Color colour) {
    // Opaque red around "Hi" gives <color=#FF0000FF>Hi</color>; the text goes in unchanged.
    return "<color=#" + ToHexString(colour) + ">" + text + "</color>";
}

std::string AdEventUtils::ToHexString(engine::Color colour) {
    std::string out;
    for (float c : {colour.r, colour.g, colour.b, colour.a}) {
        // The mask keeps v within 0 to 255, so both digit indexes stay inside Hex. A channel of
        // 0.5 gives 127.5, truncated to 127, which is 7 and 15 and so "7F".
        int v = int(c * 255.0f) & 0xFF;
        out += Hex[std::size_t(v >> 4)];
        out += Hex[std::size_t(v & 15)];
    }
    return out;
}

std::string AdEventUtils::SetSize(const std::string& text, int size) {
    return "<size=" + std::to_string(size) + ">" + text + "</size>";
}
