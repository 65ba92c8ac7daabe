#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Two-key Triple DES (EDE: K1, K2, K1) in ECB mode with PKCS7 padding, the cipher of
// the record log. Bytes in, bytes out; no failure throws.
class TripleDes {
public:
    static constexpr std::size_t KeySize = 16;

    // Why the cipher refuses this key, nullopt when it takes it: the length, or halves
    // equal once each byte's parity bit is ignored (that is single DES).
    static std::optional<std::string> KeyProblem(std::string_view key);

    // Nullopt when the key is not 16 bytes, its halves are equal (that is single DES)
    // or the cipher is unavailable; error, when given, says which.
    static std::optional<std::string> EncryptEcb(std::string_view plain, std::string_view key,
                                                 std::string* error = nullptr);
    // Also nullopt when the input is not whole blocks or its padding is wrong.
    static std::optional<std::string> DecryptEcb(std::string_view cipher, std::string_view key,
                                                 std::string* error = nullptr);
};

}  // namespace engine
