/*
 * Checks request signing from the header set to the final HMAC, first with fixed headers and known
 * results, then with freshly made ones. Headers are joined in name order into one text, and that
 * text is signed with the static secret. Since timestamp and nonce change with each call, the
 * second test checks their form rather than exact values.
 */
#include <gtest/gtest.h>

#include <regex>

#include "engine/Digest.h"
#include "live/SignUtility.h"

using Cantrel::Runtime::Utilities::SignUtility;

namespace {

// Restores the process-wide signing key after a test.
struct KeyScope {
    // The initialisers copy the current key when the scope opens, so it has to be created before a
    // test changes either value; the destructor puts both back however the test ends.
    std::string secret = SignUtility::accessKeySecret, id = SignUtility::accessKeyId;
    ~KeyScope() {
        SignUtility::accessKeySecret = secret;
        SignUtility::accessKeyId = id;
    }
};

// Timestamp and nonce are constants here, which makes the signature repeatable. The entries are
// deliberately not in name order, so the signing text must show the sorting.
SignUtility::Headers FixedHeaders(const std::string& keyId) {
    return {{"x-bili-content-md5", SignUtility::Md5(R"({"game_id":"g-1"})")},
            {"x-bili-timestamp", "1767000000"},
            {"x-bili-signature-method", "HMAC-SHA256"},
            {"x-bili-signature-nonce", "0f8e2b1c-3d4a-4b5c-9d6e-7f8091a2b3c4"},
            {"x-bili-accesskeyid", keyId},
            {"x-bili-signature-version", "1.0"}};
}

}  // namespace

// Expected values were computed separately with python3's hashlib and hmac modules.
TEST(SignUtility, SignatureMatchesIndependentHmacForEmptyAndNonEmptyKey) {
    KeyScope scope;
    EXPECT_EQ(SignUtility::Md5(R"({"game_id":"g-1"})"), "d0f6d6f80592148f3cfa354fb856d0e5");
    EXPECT_EQ(SignUtility::Md5(""), "d41d8cd98f00b204e9800998ecf8427e");

    struct Case {
        std::string key, keyId, signature;
    };
    // The second secret contains a character of two UTF-8 bytes, so the key must go into the HMAC
    // as raw bytes.
    const Case cases[] = {
        {"", "", "2cd5d7f79c8919eccbf323e22d14fde155a3327642421157f3a99709f678be85"},
        {"s3cr\xC3\xA9t", "AK-1", "cec5ed38ac6b9b29553e244af6a02294c2d32172df1da68d4696ec3a11273c02"},
    };
    for (const auto& c : cases) {
        SignUtility::accessKeySecret = c.key;
        const auto headers = FixedHeaders(c.keyId);
        // Each header becomes name:value, joined by line feeds with none after the last; one extra
        // byte would change the whole signature.
        EXPECT_EQ(SignUtility::SigningText(headers),
                  "x-bili-accesskeyid:" + c.keyId +
                      "\nx-bili-content-md5:d0f6d6f80592148f3cfa354fb856d0e5"
                      "\nx-bili-signature-method:HMAC-SHA256"
                      "\nx-bili-signature-nonce:0f8e2b1c-3d4a-4b5c-9d6e-7f8091a2b3c4"
                      "\nx-bili-signature-version:1.0"
                      "\nx-bili-timestamp:1767000000");
        EXPECT_EQ(SignUtility::CalculateSignature(headers), c.signature) << "key '" << c.key << "'";
    }
    // An absent secret signs like an empty one.
    EXPECT_EQ(SignUtility::HmacSHA256("abc", std::nullopt),
              "fd7adb152c05ef80dccf50a1fa4c05d5a3ec6da95575fc312ae7c5d091836351");
    EXPECT_EQ(engine::Digest::HmacSha256Hex("abc", ""), SignUtility::HmacSHA256("abc", ""));
}

TEST(SignUtility, OrderAndMd5BuildsSixOrderedHeaders) {
    KeyScope scope;
    SignUtility::accessKeyId = "";
    const auto before = std::chrono::system_clock::now();
    const auto headers = SignUtility::OrderAndMd5("");
    std::vector<std::string> names;
    for (const auto& [name, value] : headers) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"x-bili-accesskeyid", "x-bili-content-md5", "x-bili-signature-method",
                                               "x-bili-signature-nonce", "x-bili-signature-version",
                                               "x-bili-timestamp"}));
    EXPECT_EQ(headers.at("x-bili-accesskeyid"), "");
    EXPECT_EQ(headers.at("x-bili-content-md5"), "d41d8cd98f00b204e9800998ecf8427e");
    // The pattern is a random (version 4) UUID in lower case: the third group starts with 4, the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(headers.at("x-bili-signature-nonce"),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    // A second call must give a new nonce, even for the same body.
    EXPECT_NE(SignUtility::OrderAndMd5("").at("x-bili-signature-nonce"), headers.at("x-bili-signature-nonce"));
    const long long stamp = std::stoll(headers.at("x-bili-timestamp"));
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count();
    // The clock was read before the call, so the stamp may already be a second further on.
    EXPECT_LE(std::llabs(stamp - now), 2);
    // HMAC-SHA256 gives 32 bytes, hence 64 hex digits.
    EXPECT_TRUE(std::regex_match(SignUtility::CalculateSignature(headers), std::regex("[0-9a-f]{64}")));
}
