/*
 * Enciphers and deciphers whole strings in memory with OpenSSL's EVP interface. Both public
 * directions go through Run, which checks the key and the input length, borrows the shared cipher,
 * then sets up, updates and finishes a context of its own. Failures come back as nullopt, with the
 * reason written to the caller's string if there is one. Only the fetched cipher is shared between
 * calls.
 */
#include "engine/crypto/TripleDes.h"

#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

namespace engine {
namespace {

struct CipherFree {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
struct ContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Reports the oldest error in this thread's OpenSSL queue and empties the rest, so that a later
// failure is not blamed on leftovers.
std::string LastOpenSslError(const char* what) {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

// OpenSSL 3 keeps two-key Triple DES in its default provider; a build configured to
// move it to the legacy one still finds it there. Fetched once, shared by all threads.
const EVP_CIPHER* Cipher() {
    static const std::unique_ptr<EVP_CIPHER, CipherFree> cipher = [] {
        EVP_CIPHER* c = EVP_CIPHER_fetch(nullptr, "DES-EDE-ECB", nullptr);
        if (!c) {
            ERR_clear_error();
            // Loading a provider by hand turns off OpenSSL's automatic loading of the default one,
            // so both are loaded here.
            OSSL_PROVIDER_load(nullptr, "default");
            OSSL_PROVIDER_load(nullptr, "legacy");
            c = EVP_CIPHER_fetch(nullptr, "DES-EDE-ECB", nullptr);
        }
        ERR_clear_error();
        // A null result is kept as well: the fetch is not tried again, and later calls to Run
        // report the cipher as unavailable.
        return std::unique_ptr<EVP_CIPHER, CipherFree>(c);
    }();
    return cipher.get();
}

std::optional<std::string> Run(bool encrypt, std::string_view input, std::string_view key, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Must come before the cipher setup, which gets a bare pointer and reads 16 bytes from it
    // without knowing the length.
    if (auto why = TripleDes::KeyProblem(key)) return fail(std::move(*why));
    if (!encrypt && input.size() % 8 != 0)
        return fail("enciphered data is not a whole number of 8-byte blocks");
    const EVP_CIPHER* cipher = Cipher();
    if (!cipher) return fail("Triple DES (DES-EDE-ECB) is not available from OpenSSL");

    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return fail(LastOpenSslError("cannot make a cipher context"));
    auto keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex2(ctx.get(), cipher, keyBytes, nullptr, encrypt ? 1 : 0, nullptr) != 1)
        return fail(LastOpenSslError("cannot set up Triple DES"));

    // Padding adds 1 to 8 bytes, so 16 bytes of plain text fill 24; the extra block covers the
    // worst case.
    std::string out(input.size() + 8, '\0');
    int written = 0, tail = 0;
    auto outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         int(input.size())) != 1)
        return fail(LastOpenSslError("Triple DES failed"));
    // Enciphering writes the padded last block here; deciphering holds the last block back until
    // now to check and strip its padding.
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &tail) != 1)
        return fail(LastOpenSslError(encrypt ? "Triple DES failed" : "wrong key or damaged data (bad padding)"));
    out.resize(std::size_t(written + tail));
    return out;
}

}  // namespace

std::optional<std::string> TripleDes::KeyProblem(std::string_view key) {
    if (key.size() != KeySize) return "a two-key Triple DES key is 16 bytes, not " + std::to_string(key.size());
    // DES ignores each byte's lowest bit, so halves differing only there are equal too.
    bool sameHalves = true;
    // Bytes 0x40 and 0x41 differ by 1, which the mask clears, so they count as equal. The length
    // check above keeps i + 8 in range.
    for (std::size_t i = 0; i < 8; ++i) sameHalves = sameHalves && ((key[i] ^ key[i + 8]) & 0xFE) == 0;
    if (sameHalves) return std::string("the two halves of the Triple DES key are equal");
    return std::nullopt;
}

std::optional<std::string> TripleDes::EncryptEcb(std::string_view plain, std::string_view key, std::string* error) {
    return Run(true, plain, key, error);
}

std::optional<std::string> TripleDes::DecryptEcb(std::string_view cipher, std::string_view key, std::string* error) {
    return Run(false, cipher, key, error);
}

}  // namespace engine
