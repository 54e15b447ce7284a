/*
 * Pins the building blocks of a backup one at a time: keystream, nonce, nonce counter, checksum,
 * Base64, end trim and the JSON readers. Fixed vectors hold the byte formats still, while round
 * trips and comparisons cover inputs for which no vector is written down. The helpers at the top
 * show raw bytes as hex and build a nonce of known bytes. The nonce counter is state of the whole
 * process, so one test measures from the value it finds and another starts a new process to see
 * the first value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/backup/backup_format.hpp"
#include "lib/backup/backup_scramble.hpp"
#include "lib/backup/backup_trim.hpp"
#include "records/base64.hpp"
#include "records/text.hpp"

namespace kivoro {
namespace {

// Reading each byte as unsigned char keeps c >> 4 within 0..15; a signed 0xfb would be negative
// and index outside kHex. 0xfb gives the digits 15 and 11, so "fb".
std::string to_hex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    return out;
}

// Bytes 00 to 0f. The first is a zero byte, so the nonce is built by appending; a string made from
// a plain C literal would end there.
std::string nonce_0_to_15() {
    std::string nonce;
    for (int i = 0; i < 16; ++i) nonce += static_cast<char>(i);
    return nonce;
}

// Expected values computed outside the code from the algorithm: SHA-256 over the 26-byte label,
// the nonce and the block index as 8 bytes little-endian, XORed onto the data.
TEST(BackupKeystream, MatchesAVectorWorkedOutFromTheAlgorithm) {
    const std::string data = "The pet remembers 33 bytes here!!";
    ASSERT_EQ(data.size(), 33u);  // block 0 whole, one byte of block 1
    // Two hex digits a byte make 66 digits: the first 64 belong to block 0, the final "df" to the
    // single byte of block 1.
    const std::string expected =
        "4ba6626b6d0403edad579a437930b099d87bc1c7d9dd5ed4d20769e19b3bd539df";

    EXPECT_EQ(to_hex(xor_with_backup_keystream(data, nonce_0_to_15())), expected);
    // 32 bytes use block 0 only: the same first 32 output bytes.
    EXPECT_EQ(to_hex(xor_with_backup_keystream(data.substr(0, 32), nonce_0_to_15())),
              expected.substr(0, 64));
    EXPECT_EQ(xor_with_backup_keystream("", nonce_0_to_15()), "");
}

TEST(BackupKeystream, AppliedTwiceGivesTheDataBack) {
    std::string data;
    // 1,000 bytes need 32 blocks, the last for 8 bytes only (31 * 32 = 992). As 7 is odd, i * 7
    // cut to a char runs through all 256 byte values, zero included.
    for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 7);
    // Nonces of 16, 1 and 0 bytes: the keystream takes them as they come. The fixed length is a
    // rule of the import, not of this function.
    for (const std::string& nonce : {nonce_0_to_15(), std::string("x"), std::string()}) {
        const std::string scrambled = xor_with_backup_keystream(data, nonce);
        EXPECT_EQ(scrambled.size(), data.size());
        EXPECT_NE(scrambled, data);
        EXPECT_EQ(xor_with_backup_keystream(scrambled, nonce), data);
    }
    EXPECT_NE(xor_with_backup_keystream(data, "a"), xor_with_backup_keystream(data, "b"));
}

TEST(BackupNonce, DerivedFromLabelCounterAndTime) {
    struct Case {
        std::uint64_t counter;
        std::int64_t unix_nanos;
        std::string_view nonce_hex;
    };
    // The nonce depends on nothing but the two arguments, which is why it can be pinned by
    // vectors.
    const Case cases[] = {
        {1, 1'700'000'000'123'456'789, "1799a8601437dc6ac53896e2ca0cc9aa"},
        {7, -5, "98eeb1108f27b3e48e05e8d098a09561"},  // time before 1970: two's complement
    };
    for (const Case& c : cases) {
        const std::string nonce = derive_backup_nonce(c.counter, c.unix_nanos);
        EXPECT_EQ(nonce.size(), kBackupNonceBytes);
        EXPECT_EQ(to_hex(nonce), c.nonce_hex) << c.counter;
    }
}

TEST(BackupChecksum, Sha256AsLowerCaseHex) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(BackupNonceCounter, EveryTakeGetsItsOwnValueAcrossThreads) {
    // Other tests in the same run may have taken values already, so the test counts from here and
    // asks only for at least 1. Peeking uses nothing up: the next take returns the peeked value.
    const std::uint64_t first = peek_backup_nonce_counter();
    EXPECT_GE(first, 1u);
    EXPECT_EQ(take_backup_nonce_counter(), first);
    EXPECT_EQ(peek_backup_nonce_counter(), first + 1);

    constexpr int kThreads = 8;
    constexpr int kTakes = 2000;
    // Sized before the threads start, and each thread appends to its own inner vector, so the
    // counter is the one thing they compete for.
    std::vector<std::vector<std::uint64_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the other captures are
        // references, which the join below keeps valid for as long as the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTakes; ++i) taken[t].push_back(take_backup_nonce_counter());
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<std::uint64_t> all;
    for (const auto& values : taken) all.insert(values.begin(), values.end());
    // 16,000 different values between first + 1 and first + 16,000 leave no room for a gap, so the
    // three checks together show that none is repeated or skipped.
    EXPECT_EQ(all.size(), std::size_t{kThreads * kTakes});
    EXPECT_EQ(*all.begin(), first + 1);
    EXPECT_EQ(*all.rbegin(), first + kThreads * kTakes);
}

// "threadsafe" runs the statement in a newly started copy of this program, where no export
// has taken a value yet.
TEST(BackupNonceCounterDeathTest, StartsAtOneInEveryProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's variables cannot be seen from here, so its exit code carries the verdict: 0 only
    // for 1 followed by 2. The empty pattern accepts whatever it prints.
    EXPECT_EXIT(
        {
            const std::uint64_t first = take_backup_nonce_counter();
            const std::uint64_t second = take_backup_nonce_counter();
            std::exit(first == 1 && second == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(BackupBase64, EncodesTheStandardVectors) {
    // The text vectors go through the three padding lengths. The last one reaches the two symbols
    // of the alphabet: fb ff splits into 62, 63 and 60, which are +, / and 8.
    const std::pair<std::string_view, std::string_view> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(base64_encode(bytes), text);
        // Equality with an optional also demands a value, so the empty text must decode to an
        // empty string and not to nullopt.
        EXPECT_EQ(base64_decode(text), std::string(bytes)) << text;
    }
}

TEST(BackupBase64, DecodingIsStrict) {
    // In "Zh==" the h is 33 (100001): its top two bits complete the byte f and the other four,
    // 0001, are left over. Were they ignored, "Zg==" and "Zh==" would decode to the same byte.
    const std::string_view rejected[] = {
        "Zg",          // padding missing
        "Zg=",         // padding short
        "Zg===",       // padding long
        "Zm9v====",    // padding after a full group
        "Zh==",        // leftover bits not zero
        "Zm9=",        // leftover bits not zero
        "Zg==Zm9v",    // padding inside
        "Zm9v\nYg==",  // line break inside
        " Zm9v",       // white space
        "Zm9v ",       //
        "-_8=",        // URL-safe alphabet
        "Zm9v*A==",    // other character
        "=",           //
    };
    for (std::string_view text : rejected) {
        EXPECT_EQ(base64_decode(text), std::nullopt) << '"' << text << '"';
    }
}

// The end-only trim must agree with the scanning trim of the records module.
TEST(BackupTrim, AgreesWithTrimUnicode) {
    // The last case is hard for a trim that steps back from the end: f0 announces four bytes and
    // exactly four are left, yet e3 80 80 is a U+3000 of its own.
    const std::string_view cases[] = {
        "",
        " \t\r\n",
        "  abc  ",
        "\u3000\u00a0KIVORO_BACKUP::QUJD\u2029\u0085",  // ideographic, no-break, separators
        "a b",
        "\u200bzero width is no white space\u200b",
        "\xff \xff",          // invalid bytes stay
        " \xe3\x80 ",         // a cut-off character stays
        "\xe3\x80\x80",       // only white space
        "x\xf0\xe3\x80\x80",  // white space after an invalid lead byte
    };
    for (std::string_view text : cases) {
        EXPECT_EQ(std::string(trim_ends(text)), trim_unicode(text)) << '"' << text << '"';
    }
}

TEST(BackupRecords, BlobRoundTripsWithKeysInFieldOrder) {
    BackupBlob blob;
    blob.format = std::string(kBackupFormatTag);
    blob.created_at = "2024-05-01T10:00:00.000+00:00";
    blob.config.user_name = "Çiğdem";
    blob.profile.milestone_data = {"alive_1d", "level_5"};
    blob.messages = {{3, "user", "halo \"kamu\"\n", "thinking", "2024-05-01T09:00:00+00:00"}};
    blob.memories = {{"identity", "Nama: Çiğdem", 0.95, "a", "b"}};

    const std::string json = to_json(blob);
    const std::vector<std::string_view> keys = {"\"format\"",   "\"created_at\"", "\"config\"",
                                                "\"settings\"", "\"profile\"",    "\"messages\"",
                                                "\"memories\""};
    // Each search starts where the previous key was found, so a key written too early is missed.
    // The assertion stops there, as npos must not become the next start.
    std::size_t at = 0;
    for (std::string_view key : keys) {
        const std::size_t found = json.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
    EXPECT_NE(json.find(R"("memories":[{"memory_type":"identity","content":"Nama: Çiğdem",)"
                        R"("importance_score":0.95,"created_at":"a","updated_at":"b"}]})"),
              std::string::npos)
        << json;

    auto read = read_backup_blob_json(json);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), blob);
}

TEST(BackupRecords, ReadersAreStrict) {
    struct Case {
        std::string_view text;
        std::string_view message;
    };
    // Only the start of each message is compared, so whatever a reader adds after it does not
    // matter.
    const Case envelopes[] = {
        {R"({"format":"f","nonce_b64":"n","cipher_b64":"c"})", "missing field `checksum_hex`"},
        {R"({"format":"f","format":"g","nonce_b64":"n","checksum_hex":"h","cipher_b64":"c"})",
         "duplicate field `format`"},
        {R"(["f","n","h"])", "invalid length 3, expected struct BackupEnvelope with 4 elements"},
        {R"({"format":1,"nonce_b64":"n","checksum_hex":"h","cipher_b64":"c"})",
         "invalid type: integer `1`, expected a string"},
    };
    for (const Case& c : envelopes) {
        auto read = read_backup_envelope_json(c.text);
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_TRUE(read.error().starts_with(c.message)) << read.error();
    }

    // Array form and skipped unknown keys are accepted.
    auto array = read_backup_envelope_json(R"(["f","n","h","c"])");
    ASSERT_TRUE(array.ok()) << array.error();
    EXPECT_EQ(array->cipher_b64, "c");
    // The unknown key holds a nested value that must be skipped whole, and the integer 1 is
    // accepted for a floating-point score.
    auto extra = read_backup_memory_row_json(
        R"({"memory_type":"t","note":[1,{"x":2}],"content":"c","importance_score":1,)"
        R"("created_at":"","updated_at":""})");
    ASSERT_TRUE(extra.ok()) << extra.error();
    EXPECT_EQ(extra->importance_score, 1.0);

    auto short_row = read_backup_memory_row_json(R"(["t","c",0.5,""])");
    ASSERT_FALSE(short_row.ok());
    EXPECT_TRUE(short_row.error().starts_with(
        "invalid length 4, expected struct BackupMemoryRow with 5 elements"))
        << short_row.error();

    // Nesting far beyond the limit fails instead of exhausting the stack.
    const std::string deep =
        R"({"format":"f","x":)" + std::string(200'000, '[') + std::string(200'000, ']') + "}";
    // The brackets stand under the unknown key x, so the depth limit has to hold while a value is
    // being skipped, too.
    auto nested = read_backup_envelope_json(deep);
    ASSERT_FALSE(nested.ok());
    EXPECT_TRUE(nested.error().starts_with("recursion limit exceeded")) << nested.error();
}

}  // namespace
}  // namespace kivoro
