/*
 * Pins the exact bytes and the failure behaviour of the TripleDes, Base64 and Utf8 helpers. One
 * fixed record, enciphered with one fixed key and written as Base64, ties the first two together:
 * the tests take it forwards, backwards and from several threads at once. The rejection tests look
 * for an empty result, and for the cipher also for an error text that names the cause.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/crypto/Base64.h"
#include "engine/crypto/TripleDes.h"
#include "engine/crypto/Utf8.h"

using namespace engine;

namespace {

const std::string Key = "0123456789ABCDEF";
const std::string Record = R"({"type":"DeviceProfile","data":{}})";
// The record is 34 bytes, padded to 40, which Base64 turns into 56 characters ending in "==".
// Changing Key or Record means working this line out again.
const std::string RecordLine = "7e/8sRWiKgOZv0WsKDbJtisOHAuNZEj69yoXrJ1lQDld7ZJRnnSgZg==";

}  // namespace

TEST(TripleDes, KnownAnswerBothWays) {
    auto cipher = TripleDes::EncryptEcb(Record, Key);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(Base64::Encode(*cipher), RecordLine);

    auto bytes = Base64::Decode(RecordLine);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(TripleDes::DecryptEcb(*bytes, Key), Record);
}

// The inputs sit on both sides of a block edge: 0 and 7 bytes give 8, 8 bytes give 16. The binary
// one passes its length because a plain C string would stop at the leading zero byte.
TEST(TripleDes, RoundTripPadsToWholeBlocks) {
    for (std::string plain : {std::string(), std::string("1234567"), std::string("12345678"),
                              std::string("\x00\xff\x00", 3), std::string("乘客请系好安全带")}) {
        SCOPED_TRACE(plain.size());
        auto cipher = TripleDes::EncryptEcb(plain, Key);
        ASSERT_TRUE(cipher);
        // PKCS7 always adds 1 to 8 bytes, so a whole block of input gains a block.
        EXPECT_EQ(cipher->size(), (plain.size() / 8 + 1) * 8);
        EXPECT_EQ(TripleDes::DecryptEcb(*cipher, Key), plain);
    }
}

TEST(TripleDes, RejectsBadKeysAndDamagedInput) {
    // `why` is a piece of the expected error text as well as the trace label. Equal halves are
    // refused because the encrypt and decrypt passes under the same key cancel out, leaving single
    // DES. DES ignores the lowest bit of each key byte, so '0' and '1' count as the same there.
    struct Case {
        std::string key, input;
        bool decrypt;
        std::string why;
    } cases[] = {
        {"0123456789ABCDE", Record, false, "16 bytes, not 15"},
        {"0123456789ABCDEF0", Record, false, "16 bytes, not 17"},
        {"01234567" "01234567", Record, false, "halves"},
        {"01234567" "10325476", Record, false, "halves"},  // the same but for the parity bits
        {Key, "1234567", true, "8-byte blocks"},
        // The known line under another key: the padding does not check out.
        {"FEDCBA9876543210", *Base64::Decode(RecordLine), true, "padding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string error;
        auto out = c.decrypt ? TripleDes::DecryptEcb(c.input, c.key, &error) : TripleDes::EncryptEcb(c.input, c.key, &error);
        EXPECT_FALSE(out);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// Records are enciphered on worker threads, several at once.
TEST(TripleDes, SafeFromManyThreads) {
    std::vector<std::thread> threads;
    // One counter per thread, sized before the threads start, so no two threads write the same
    // element and nothing is reallocated under them. The counters are read only after the joins.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                auto cipher = TripleDes::EncryptEcb(Record, Key);
                if (!cipher || Base64::Encode(*cipher) != RecordLine) ++wrong[t];
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(Base64, StandardVectorsAndBinary) {
    std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xfb\xff", 3), "APv/"},
    };
    for (auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64::Encode(bytes), text);
        EXPECT_EQ(Base64::Decode(text), bytes) << text;
    }
    // 1000 bytes become 1336 characters, far past the length at which MIME encoders wrap, and the
    // text must still be one line.
    std::string long_(1000, 'x');
    EXPECT_EQ(Base64::Encode(long_).find('\n'), std::string::npos);
}

TEST(Base64, RejectsMalformedText) {
    // In turn: a length that is no multiple of four, data after padding, a lone character that
    // carries only six bits, blanks and newlines that must not be skipped, and characters outside
    // the alphabet.
    for (const char* bad : {"Zg=", "Zg=a", "Z===", "Zm 9v", "Zm9v\n", " Zm9v", "Zm9$", "{\"type\":1}"})
        EXPECT_FALSE(Base64::Decode(bad)) << bad;
}

TEST(Utf8, ValidatesAndReplacesIllFormedSequences) {
    struct Case {
        std::string in, sanitized;
    } cases[] = {
        {"plain", "plain"},
        {"安全带 è", "安全带 è"},
        {"\xF0\x9F\x9B\xAB", "\xF0\x9F\x9B\xAB"},
        {"a\xC0\xAF" "b", "a\uFFFD\uFFFDb"},      // overlong slash
        {"\xE4\xB8", "\uFFFD"},                   // cut short: one replacement
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},   // surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE4\xB8z", "\uFFFDz"},
        {"\xFF", "\uFFFD"},
    };
    for (const Case& c : cases) {
        // Text is valid exactly when sanitizing leaves it alone, so one column serves both checks.
        // A cut-off but well-begun sequence gives one U+FFFD, while bytes that can't continue the
        // one before them are replaced one by one.
        EXPECT_EQ(Utf8::IsValid(c.in), c.in == c.sanitized) << c.in;
        EXPECT_EQ(Utf8::Sanitize(c.in), c.sanitized) << c.in;
    }
}
