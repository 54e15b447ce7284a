/*
 * Pins the exact JSON text that the record writers produce, since readers may depend on key order,
 * on nulls and on how numbers are spelled. Most tests fill a record, call to_json and compare the
 * whole string; the long profile is checked through its key list, which keys_of reads back in
 * order. The lower-level writers for doubles, strings and lists append to a caller's string, so
 * each case starts from an empty one. nlohmann::json serves as an independent reader that confirms
 * the output is valid.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "records/json.hpp"

namespace kivoro {
namespace {

// Parses into ordered_json because it keeps members in the order they stand in the text; plain
// nlohmann::json sorts them by key and would hide a wrong order. Text that isn't valid JSON throws
// here and fails the calling test.
std::vector<std::string> keys_of(const std::string& text) {
    std::vector<std::string> keys;
    const nlohmann::ordered_json object = nlohmann::ordered_json::parse(text);
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// Gives every field a fixed value, with no spaces or line breaks in them. The profile test relies
// on that, and on these milestones and wake_pending, when it searches the text.
BexoProfile sample_profile() {
    BexoProfile p;
    p.created_at = "2026-03-01T09:05:07+00:00";
    p.days_alive = 3;
    p.bond_level = 42;
    p.level = 2;
    p.level_xp = 17;
    p.level_xp_required = 148;
    p.conversation_count = 9;
    p.active_days = 2;
    p.last_seen_at = "2026-03-03T10:00:00.250+00:00";
    p.milestone_data = {"alive_1d", "story_offer_done"};
    p.mood = "happy";
    p.hunger = 70;
    p.energy = 64;
    p.growth_stage = "infant";
    p.last_nudge_at = "2026-03-03T09:00:00+00:00";
    p.activity_state = "resting";
    p.activity_until = "2026-03-03T10:02:20+00:00";
    p.feed_cooldown_until = "";
    p.rest_cooldown_until = "2026-03-03T10:05:00+00:00";
    p.wake_pending = true;
    p.last_hunger_at = "2026-03-03T10:00:00+00:00";
    p.last_energy_at = "2026-03-03T10:00:00+00:00";
    p.active_session_started_at = "2026-03-03T08:00:00+00:00";
    p.last_level_decay_at = "2026-03-03T07:00:00+00:00";
    p.last_wellness_nudge_at = "";
    return p;
}

// Only two fields are set, so the rest of the expected text pins the defaults of AppConfig:
// changing a default must change this string too. An unset optional keeps its key and becomes
// null. A whole double keeps its point, so the volume reads 1.0 and not 1.
TEST(JsonWrite, AppConfigHasFifteenKeysInOrderWithNullsForAbsentValues) {
    AppConfig config;
    config.user_about = "likes tea";
    config.speech_rate = 0.75;
    EXPECT_EQ(to_json(config),
              R"({"language":"id","muted":false,"sound_effects_enabled":true,"user_name":null,)"
              R"("user_about":"likes tea","poddo_name":"Kivoro","voice_profile":"robot_f1",)"
              R"("personality_style":"balance","communication_style":"casual",)"
              R"("mic_input_device_id":null,"speaker_output_device_id":null,)"
              R"("output_volume":1.0,"speech_rate":0.75,"auto_start":false,)"
              R"("onboarding_completed":false})");
}

// Takes the integer fields to their limits. A width of 4294967295 would come out as -1 if it
// passed through a signed 32-bit type, and the lowest position has no positive counterpart in 32
// bits. The height, always_on_top and the null pet position are defaults.
TEST(JsonWrite, WindowSettingsWithNegativePosition) {
    WindowSettings s;
    s.position_x = -15;
    s.position_y = std::numeric_limits<std::int32_t>::min();
    s.width = std::numeric_limits<std::uint32_t>::max();
    s.scale = 1.25;
    s.opacity = 0.9;
    s.updated_at = "2026-03-01T09:05:07+00:00";
    EXPECT_EQ(to_json(s),
              R"({"position_x":-15,"position_y":-2147483648,"width":4294967295,"height":240,)"
              R"("always_on_top":true,"scale":1.25,"opacity":0.9,)"
              R"("updated_at":"2026-03-01T09:05:07+00:00","pet_x":null,"pet_y":null})");
}

TEST(JsonWrite, ProfileKeysFollowDeclarationOrderAndMilestonesAreAnArray) {
    BexoProfile p = sample_profile();
    const std::string text = to_json(p);
    const std::vector<std::string> expected_keys = {"created_at",
                                                    "days_alive",
                                                    "bond_level",
                                                    "level",
                                                    "level_xp",
                                                    "level_xp_required",
                                                    "conversation_count",
                                                    "active_days",
                                                    "last_seen_at",
                                                    "milestone_data",
                                                    "mood",
                                                    "hunger",
                                                    "energy",
                                                    "growth_stage",
                                                    "last_nudge_at",
                                                    "activity_state",
                                                    "activity_until",
                                                    "feed_cooldown_until",
                                                    "rest_cooldown_until",
                                                    "wake_pending",
                                                    "last_hunger_at",
                                                    "last_energy_at",
                                                    "active_session_started_at",
                                                    "last_level_decay_at",
                                                    "last_wellness_nudge_at"};
    // Comparing the whole vectors catches a missing, extra or moved key in one check.
    EXPECT_EQ(keys_of(text), expected_keys);
    // The comma at the end of the searched text shows that the array closes there and another
    // member follows at once.
    EXPECT_NE(text.find(R"("milestone_data":["alive_1d","story_offer_done"],)"), std::string::npos);
    EXPECT_NE(text.find(R"("wake_pending":true,)"), std::string::npos);
    // No sample value holds a space or a newline, so one found here could only come from the
    // writer's own layout.
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);

    // An empty list still writes its key, with [] rather than null.
    p.milestone_data.clear();
    EXPECT_NE(to_json(p).find(R"("milestone_data":[],)"), std::string::npos);
}

// The magnitude of the smallest 64-bit integer doesn't fit in the signed type, so a writer that
// negated the id before printing its digits would overflow.
TEST(JsonWrite, ChatMessageWithExtremeId) {
    ChatMessage m{std::numeric_limits<std::int64_t>::min(), "user", "hi", "thinking", "t"};
    EXPECT_EQ(to_json(m),
              R"({"id":-9223372036854775808,"role":"user","content":"hi","emotion":"thinking",)"
              R"("created_at":"t"})");
}

// The text must be the shortest that reads back as the same double: 0.1 gives "0.1", not a long
// expansion, while one third needs sixteen digits. Whole values get ".0" so that a reader still
// sees a floating-point number.
TEST(JsonWrite, DoublesAreShortestRoundTripWithADecimalPoint) {
    struct Case {
        double value;
        const char* expected;  // nullptr: only the round trip is checked
    };
    // JSON has no spelling for NaN or the infinities, so they become null. The rows with nullptr
    // leave the notation open, with or without an exponent, and include the smallest subnormal and
    // the largest finite double.
    const Case cases[] = {
        {1.0, "1.0"},
        {0.75, "0.75"},
        {0.1, "0.1"},
        {2.4, "2.4"},
        {100.0, "100.0"},
        {-3.0, "-3.0"},
        {-0.0, "-0.0"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
        {1e300, nullptr},
        {1e21, nullptr},
        {5e-324, nullptr},
        {std::numeric_limits<double>::max(), nullptr},
        {123456789.125, nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        write_json_double(out, c.value);
        if (c.expected != nullptr) {
            EXPECT_EQ(out, c.expected);
        }
        // The non-finite cases wrote null, and asking nlohmann for a double from null would throw.
        if (std::isfinite(c.value)) {
            // Valid JSON that reads back as the same double.
            const auto parsed = nlohmann::json::parse(out);
            // Fails if the point was lost: "100" would parse as an integer, even though its value
            // compares equal.
            ASSERT_TRUE(parsed.is_number_float()) << out;
            EXPECT_EQ(parsed.get<double>(), c.value) << out;
            // Since -0.0 == 0.0, the equality above can't notice a lost minus sign.
            EXPECT_EQ(std::signbit(parsed.get<double>()), std::signbit(c.value)) << out;
        }
    }
}

TEST(JsonWrite, StringEscapes) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\path", R"("C:\\path")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"\x01\x1f\x0b", R"("\u0001\u001f\u000b")"},
        {"\x7f", "\"\x7f\""},
        {"</script>", R"("</script>")"},
        {"caf\u00e9 \U0001F600 \u2028", "\"caf\u00e9 \U0001F600 \u2028\""},
    };
    for (const Case& c : cases) {
        std::string out;
        write_json_string(out, c.input);
        EXPECT_EQ(out, c.expected);
    }
}

// One U+FFFD replaces each longest piece that could have begun a valid character. E2 82 is a good
// start cut short, so it gives one mark. C0 can never start a character, and ED can't be followed
// by A0, so those bytes are replaced one by one: two marks and three.
TEST(JsonWrite, InvalidUtf8BecomesReplacementCharacter) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // The first literal is split after \xFF because a "b" directly behind it would be read as
    // another hex digit of the escape.
    const Case cases[] = {
        {"a\xFF"
         "b",
         "\"a" + fffd + "b\""},
        {"\xE2\x82", "\"" + fffd + "\""},                    // truncated sequence at the end
        {"\xC0\xAF", "\"" + fffd + fffd + "\""},             // overlong form
        {"\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\""},  // encoded surrogate
    };
    for (const Case& c : cases) {
        std::string out;
        write_json_string(out, c.input);
        EXPECT_EQ(out, c.expected);
        // The nlohmann parser rejects malformed UTF-8 inside strings, so this confirms the repair
        // independently of the expected text.
        EXPECT_NO_THROW(nlohmann::json::parse(out));
    }
    ChatMessage m{1, "user", "bad \xFF byte", "thinking", ""};
    EXPECT_NO_THROW(nlohmann::json::parse(to_json(m)));
}

// Each writer adds to what the string already holds, which lets callers build arrays by placing
// brackets and commas themselves. A writer that cleared its output would lose the "[" here.
TEST(JsonWrite, WritersAppendToTheOutput) {
    std::string out = "[";
    json_write_value(out, TranscriptionReply{"halo"});
    out += ",";
    json_write_value(out, SpeechAudioPayload{"AAAA"});
    out += "]";
    EXPECT_EQ(out, R"([{"text":"halo"},{"audio_base64":"AAAA","mime_type":"audio/mpeg"}])");
}

TEST(JsonWrite, PayloadsNestRecordsUnderTheirKeys) {
    const BexoProfile profile = sample_profile();
    const ChatMessage reply{7, "assistant", "Halo!", "happy", "2026-03-03T10:00:00+00:00"};
    // The expected strings are built from the records' own output, so this test pins only the
    // nesting, the key names and their order. The layout of the records is pinned by the tests
    // above.
    const std::string p = to_json(profile);
    const std::string m = to_json(reply);

    EXPECT_EQ(to_json(ChatReplyPayload{reply, profile, true}),
              R"({"reply":)" + m + R"(,"profile":)" + p + R"(,"remembered":true})");
    EXPECT_EQ(to_json(PetActionPayload{"feed", reply, profile}),
              R"({"action":"feed","event":)" + m + R"(,"profile":)" + p + "}");
    // An absent event keeps its key and becomes null, so readers find the same members either way.
    EXPECT_EQ(to_json(ProactiveEventPayload{std::nullopt, profile}),
              R"({"event":null,"profile":)" + p + "}");
    EXPECT_EQ(to_json(ProactiveEventPayload{reply, profile}),
              R"({"event":)" + m + R"(,"profile":)" + p + "}");

    BootstrapPayload boot;
    boot.profile = profile;
    boot.onboarding_needed = false;
    // Both expectations share this beginning, because only the message list differs between them.
    const std::string head = R"({"settings":)" + to_json(boot.settings) + R"(,"config":)" +
                             to_json(boot.config) + R"(,"profile":)" + p;
    EXPECT_EQ(to_json(boot), head + R"(,"recent_messages":[],"onboarding_needed":false})");
    // Two equal messages show the comma between items and that repeats are kept.
    boot.recent_messages = {reply, reply};
    EXPECT_EQ(to_json(boot),
              head + R"(,"recent_messages":[)" + m + "," + m + R"(],"onboarding_needed":false})");
}

TEST(JsonWrite, StringListIsCompact) {
    std::string out;
    write_string_list_json(out, {});
    EXPECT_EQ(out, "[]");
    // Without this the second list would be appended after the first "[]".
    out.clear();
    write_string_list_json(out, {"alive_1d", "a\"b"});
    EXPECT_EQ(out, R"(["alive_1d","a\"b"])");
}

}  // namespace
}  // namespace kivoro
