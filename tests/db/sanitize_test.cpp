/*
 * Runs optional user text through the clean-up functions and compares the results with fixed
 * tables. Text is trimmed first, Unicode spaces included, then cut to a length counted in
 * characters, and blank text becomes absent. The pet name has a table of its own because one old
 * name is also replaced.
 */
#include "db/sanitize.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kivoro {
namespace {

// Repeats a multi-byte character, which the std::string fill constructor cannot do because it
// repeats a single byte.
std::string repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

using Sanitizer = std::optional<std::string> (*)(const std::optional<std::string>&);

// Expected nullopt differs from an empty string, so blank input must come back as absent. Limits
// are 36 for names, 280 for the about text and 240 for device ids. Forty two-byte letters keep 36
// characters, or 72 bytes. Trimming comes before the cut and is not repeated: 35 letters, a space
// and "xyz" end in that space. The mixed about text has 280 characters once its outer spaces are
// gone.
TEST(Sanitize, TrimCutAndEmpty) {
    struct Case {
        const char* what;
        Sanitizer sanitize;
        std::optional<std::string> input;
        std::optional<std::string> expected;
    };
    const std::string e_acute = "\xc3\xa9";        // 2 bytes
    const std::string smile = "\xf0\x9f\x98\x80";  // 4 bytes
    const std::string nbsp = "\xc2\xa0";
    const std::string ideographic_space = "\xe3\x80\x80";
    const Case cases[] = {
        {"absent", sanitize_name, std::nullopt, std::nullopt},
        {"empty", sanitize_name, "", std::nullopt},
        {"only spaces", sanitize_name, "    ", std::nullopt},
        {"only unicode spaces", sanitize_name, nbsp + "\t\n" + ideographic_space, std::nullopt},
        {"trimmed both ends", sanitize_name, "  Ana Maria \t", "Ana Maria"},
        {"unicode spaces trimmed", sanitize_name, nbsp + "Ana" + ideographic_space, "Ana"},
        {"36 kept", sanitize_name, std::string(36, 'a'), std::string(36, 'a')},
        {"40 ASCII cut to 36", sanitize_name, std::string(40, 'a'), std::string(36, 'a')},
        {"40 two-byte cut to 36 characters", sanitize_name, repeat(e_acute, 40),
         repeat(e_acute, 36)},
        {"emoji counted as one each", sanitize_name, repeat(smile, 37), repeat(smile, 36)},
        {"no trim after the cut", sanitize_name, std::string(35, 'a') + " xyz",
         std::string(35, 'a') + " "},
        {"about 300 cut to 280", sanitize_user_about, std::string(300, 'b'), std::string(280, 'b')},
        {"about of 280 mixed", sanitize_user_about,
         std::string(" ").append(repeat(e_acute + "x", 140)).append(" "),
         repeat(e_acute + "x", 140)},
        {"about blank", sanitize_user_about, "  ", std::nullopt},
        {"device id 250 cut to 240", sanitize_audio_device_id, std::string(250, 'd'),
         std::string(240, 'd')},
        {"device id trimmed", sanitize_audio_device_id, " default ", "default"},
        {"device id blank", sanitize_audio_device_id, " ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.sanitize(c.input), c.expected) << c.what;
}

// The old name is replaced when it is the whole trimmed input, in any mix of ASCII case. Extra
// characters, as in "poddo!", or fullwidth letters keep the input as it is. Other names follow the
// usual trim and 36-character cut.
TEST(Sanitize, PetNameReplacesTheOldName) {
    struct Case {
        std::optional<std::string> input;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"poddo", "Kivoro"},
        {"  PODDO ", "Kivoro"},
        {"pOdDo", "Kivoro"},
        {"poddo!", "poddo!"},
        {"Poddo Jr", "Poddo Jr"},
        {"\xef\xbc\xb0\xef\xbc\xaf\xef\xbc\xa4\xef\xbc\xa4\xef\xbc\xaf",  // fullwidth PODDO
         "\xef\xbc\xb0\xef\xbc\xaf\xef\xbc\xa4\xef\xbc\xa4\xef\xbc\xaf"},
        {" Mochi ", "Mochi"},
        {std::string(40, 'm'), std::string(36, 'm')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sanitize_pet_name(c.input), c.expected) << c.input.value_or("<absent>");
    }
}

}  // namespace
}  // namespace kivoro
