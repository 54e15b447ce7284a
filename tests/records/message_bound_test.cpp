/*
 * Checks how a message text is held to kMaxMessageChars while embedded picture addresses stay
 * whole. Each case runs through bound_message_text, and the loop then derives from the result
 * whether it was cut, whether the picture survived and how many characters remain. Uncut texts
 * must come back unchanged, and cut ones must be a prefix of the input plus an ellipsis.
 */
#include "records/message_bound.hpp"

#include <gtest/gtest.h>

#include <string>

#include "records/text.hpp"

namespace kivoro {
namespace {

std::string repeat(std::string_view chunk, std::size_t times) {
    std::string out;
    out.reserve(chunk.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += chunk;
    return out;
}

TEST(BoundMessageText, CutsLongTextsAndKeepsPictureAddressesWhole) {
    const std::string picture = "data:image/png;base64," + std::string(20'000'000 / 2, 'A');
    // The prefix comes on top of the maximum, so this address is 22 bytes too long to be kept
    // whole.
    const std::string huge_picture =
        "data:image/png;base64," + std::string(kMaxPictureAddressBytes, 'B');
    struct Case {
        const char* name;
        std::string text;
        std::size_t chars;   // scalar values of the result
        bool cut;            // ends with the ellipsis
        bool keeps_picture;  // the address of `picture` is in the result
    };
    // The ellipsis counts towards the bound: a text one over it keeps kMaxMessageChars - 1
    // characters and gains "…", which makes kMaxMessageChars again.
    const Case cases[] = {
        {"short", "halo", 4, false, false},
        {"exactly at the bound", std::string(kMaxMessageChars, 'x'), kMaxMessageChars, false,
         false},
        {"one over", std::string(kMaxMessageChars + 1, 'x'), kMaxMessageChars, true, false},
        {"five million", std::string(5'000'000, 'x'), kMaxMessageChars, true, false},
        {"multi-byte characters are counted, not bytes", repeat("é", kMaxMessageChars),
         kMaxMessageChars, false, false},
        {"multi-byte over the bound", repeat("日本", kMaxMessageChars), kMaxMessageChars, true,
         false},
        {"a picture does not count", "Here it is ![p](" + picture + ")", 0, false, true},
        {"text before a picture is cut, the picture is kept",
         "![p](" + picture + ") " + std::string(40'000, 'y'), 0, true, true},
        {"a picture over 16 MiB counts as text", huge_picture, kMaxMessageChars, true, false},
    };
    for (const Case& c : cases) {
        const std::string out = bound_message_text(c.text);
        // "…" takes three bytes in UTF-8, hence the 3 here and in the prefix check; the size test
        // keeps the subtraction from wrapping on shorter results.
        const bool cut = out.size() >= 3 && out.compare(out.size() - 3, 3, "…") == 0;
        EXPECT_EQ(cut, c.cut) << c.name;
        const bool keeps = out.find(picture) != std::string::npos;
        EXPECT_EQ(keeps, c.keeps_picture) << c.name;
        // With a picture, `chars` isn't read. The address is taken out first, and only the rest
        // must fit the bound.
        if (c.keeps_picture) {
            std::string rest = out;
            rest.erase(rest.find(picture), picture.size());
            EXPECT_LE(char_count(rest), kMaxMessageChars) << c.name;
        } else {
            EXPECT_EQ(char_count(out), c.chars) << c.name;
        }
        if (!c.cut) {
            EXPECT_EQ(out, c.text) << c.name;
        } else {
            const std::string kept = out.substr(0, out.size() - 3);
            EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << c.name << ": not a prefix";
        }
    }
}

}  // namespace
}  // namespace kivoro
