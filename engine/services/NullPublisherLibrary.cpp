/*
 * Turns toast requests into log entries made of texts, and passes a new store identity on to the
 * registered handler.
 */
#include "engine/services/NullPublisherLibrary.h"

#include <charconv>

namespace engine {
namespace {

std::string Hex(Color c) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (float v : {c.r, c.g, c.b, c.a}) {
        // Rounds to the nearest byte: 0.5 gives 128, written "80". Clamping keeps both digit
        // indexes within 0 to 15.
        int byte = int(Mathf::Clamp01(v) * 255.0f + 0.5f);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

}  // namespace

void NullPublisherLibrary::ShowToast(const std::string& text, float seconds, std::optional<Color> background) {
    char number[32];
    auto end = std::to_chars(number, number + sizeof number, seconds).ptr;
    std::vector<std::string> args{text, std::string(number, end)};
    if (background) args.push_back(Hex(*background));
    log_.Add("ShowToast", std::move(args));
}

void NullPublisherLibrary::SetStoreIdentity(StoreIdentity identity) {
    // Stored before notifying, so a handler that calls storeIdentity gets the new value.
    identity_ = std::move(identity);
    NotifyStoreSettled();
}

}  // namespace engine
