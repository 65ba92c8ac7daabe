/*
 * Converts bytes to padded Base64 and back through OpenSSL's EVP block coder, checking text
 * strictly before it is decoded.
 */
#include "engine/crypto/Base64.h"

#include <openssl/evp.h>

namespace engine {

std::string Base64::Encode(std::string_view bytes) {
    // Each started group of 3 bytes takes 4 characters, so 4 bytes give 8. The encoder also writes
    // a closing NUL, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(std::size_t(n));
    return out;
}

std::optional<std::string> Base64::Decode(std::string_view text) {
    // OpenSSL's block decoder forgives surrounding spaces and does not drop the padding
    // bytes, so the form is checked here and the padding subtracted.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/';
        if (c == '=') {
            // Padding may stand only in the last two places: in "QQ==" index 2 passes, while a '='
            // at index 1 is refused.
            if (i + 2 < text.size()) return std::nullopt;
            ++padding;
        } else if (!alphabet || padding > 0) {
            return std::nullopt;
        }
    }
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return std::nullopt;
    // "QQ==" decodes to 3 bytes, and taking off its 2 padding characters leaves the 1 real byte.
    out.resize(std::size_t(n) - padding);
    return out;
}

}  // namespace engine
