#include "engine/crypto/Utf8.h"

namespace engine {
namespace {

// Length of the well-formed sequence at i, or 0; on 0, skip holds the length of its
// longest valid prefix (at least 1), which one replacement character stands for.
std::size_t SequenceAt(std::string_view s, std::size_t i, std::size_t& skip) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    skip = 1;
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) lo = 0xA0;  // overlong
        if (lead == 0xED) hi = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) lo = 0x90;  // overlong
        if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= s.size()) return 0;
        unsigned char c = byte(i + k);
        bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        if (!ok) return 0;
        skip = k + 1;
    }
    return length;
}

}  // namespace

bool Utf8::IsValid(std::string_view bytes) {
    std::size_t skip;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = SequenceAt(bytes, i, skip);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Utf8::Sanitize(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t skip;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = SequenceAt(bytes, i, skip);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i += skip;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace engine
