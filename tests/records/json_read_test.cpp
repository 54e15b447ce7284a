/*
 * Pins down the JSON readers: which texts they accept, what values come out, and the exact error
 * text and position for the rest. The helpers at the top build filled records, turn them into JSON
 * with to_json, and then edit that text, so a test changes one detail of an otherwise valid
 * record. Record readers take an object or an array of values in field order, skip unknown keys,
 * and stop at the first error. The attachment tests expect messages without a position, while the
 * other readers add line and column. The last tests cover the functions that cut raw member text
 * out of an object.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "records/json.hpp"

namespace kivoro {
namespace {

using ordered_json = nlohmann::ordered_json;

// Position suffix for an error noticed at the last byte, such as a missing field, which is known
// only once the closing bracket is read. It holds only for text without raw line breaks, since the
// column is simply the byte count.
std::string at_end_of(const std::string& text) {
    return " at line 1 column " + std::to_string(text.size());
}

// Fills all 15 fields, so a field lost in writing or reading breaks the comparison.
AppConfig full_config() {
    AppConfig c;
    c.language = "en";
    c.muted = true;
    c.sound_effects_enabled = false;
    c.user_name = "Sari";
    // Non-ASCII text, quotes and a line break make the round trip pass through escaping.
    c.user_about = "suka kopi \u2615 dan \"jazz\"\n";
    c.poddo_name = "Kivoro";
    c.voice_profile = "robot_m2";
    c.personality_style = "heart";
    c.communication_style = "slang";
    c.mic_input_device_id = "mic-1";
    c.speaker_output_device_id = "spk/2";
    c.output_volume = 0.35;
    c.speech_rate = 2.4;
    c.auto_start = true;
    c.onboarding_completed = true;
    return c;
}

// The numbers include the edges 0 and 100, and the less important time fields hold the distinct
// letters "a" to "i", so two fields swapped by a reader would show up as unequal. The letters also
// show that the reader does not check the form of a time.
BexoProfile full_profile() {
    BexoProfile p;
    p.created_at = "2026-03-01T09:05:07+00:00";
    p.days_alive = 12;
    p.bond_level = 100;
    p.level = 7;
    p.level_xp = 33;
    p.level_xp_required = 288;
    // Above 2147483647, so reading it through a signed 32-bit integer would fail.
    p.conversation_count = 4000000000u;
    p.active_days = 11;
    p.last_seen_at = "2026-03-12T10:00:00.000001+00:00";
    p.milestone_data = {"alive_1d", "alive_7d"};
    p.mood = "proud";
    p.hunger = 0;
    p.energy = 100;
    p.growth_stage = "growing";
    p.last_nudge_at = "a";
    p.activity_state = "forced_sleep";
    p.activity_until = "b";
    p.feed_cooldown_until = "c";
    p.rest_cooldown_until = "d";
    p.wake_pending = true;
    p.last_hunger_at = "e";
    p.last_energy_at = "f";
    p.active_session_started_at = "g";
    p.last_level_decay_at = "h";
    p.last_wellness_nudge_at = "i";
    return p;
}

ChatAttachmentInput full_attachment() {
    ChatAttachmentInput a;
    a.id = "1767000000000-ab12cd3";
    a.name = "clip.mp4";
    a.kind = "video";
    a.mime_type = "video/mp4";
    // The largest 64-bit unsigned value, 2^64 - 1; a detour through a double would lose its last
    // digits.
    a.size_bytes = 18446744073709551615ull;
    a.text_excerpt = "first lines";
    a.preview_image_data_url = "data:image/png;base64,AAAA";
    a.video_duration_sec = 12.5;
    a.video_width = 1920;
    a.video_height = 1080;
    return a;
}

// A record's JSON with some keys removed and others set to raw JSON values.
std::string edited(const std::string& json, const std::vector<std::string>& remove,
                   const std::vector<std::pair<std::string, std::string>>& set = {}) {
    // The ordered type keeps the keys in written order, where plain nlohmann::json would sort
    // them. Parsing also means that raw values must be valid JSON and that repeated keys cannot be
    // kept, so the duplicate tests join strings instead.
    ordered_json object = ordered_json::parse(json);
    for (const std::string& key : remove) object.erase(key);
    // An existing key keeps its place and a new one goes to the end. The value is parsed and
    // printed again, so "1e2" reaches the reader as 100.0.
    for (const auto& [key, raw] : set) object[key] = ordered_json::parse(raw);
    return object.dump();
}

// The record's values as a JSON array in field order.
std::string as_array(const std::string& json, std::size_t drop_last = 0) {
    ordered_json array = ordered_json::array();
    const ordered_json object = ordered_json::parse(json);
    for (const auto& item : object.items()) array.push_back(item.value());
    // Shortens from the end: with 15 values and drop_last 1, 14 remain. drop_last must not exceed
    // the number of values, because erasing from an empty array throws.
    for (std::size_t i = 0; i < drop_last; ++i) array.erase(array.size() - 1);
    return array.dump();
}

TEST(JsonRead, RecordsRoundTrip) {
    const AppConfig config = full_config();
    EXPECT_EQ(read_app_config_json(to_json(config)).value(), config);
    EXPECT_EQ(read_app_config_json(to_json(AppConfig{})).value(), AppConfig{});

    const BexoProfile profile = full_profile();
    EXPECT_EQ(read_bexo_profile_json(to_json(profile)).value(), profile);

    WindowSettings settings;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the minus sign
    // would apply to a wider type. The 64-bit id below uses the same form.
    settings.position_x = -2147483647 - 1;
    settings.width = 4294967295u;
    settings.scale = 0.1;
    settings.opacity = 1e-300;
    EXPECT_EQ(read_window_settings_json(to_json(settings)).value(), settings);

    const std::vector<ChatMessage> messages = {
        {-9223372036854775807 - 1, "user", "a\u0000b\x01 \U0001F600", "thinking", ""},
        {9223372036854775807, "assistant", "</ok>", "happy", "2026-03-01T09:05:07+00:00"},
    };
    std::string list = "[";
    // json_write_value appends to the string, so the brackets and the comma are added by hand
    // around the two calls.
    json_write_value(list, messages[0]);
    list += ",";
    json_write_value(list, messages[1]);
    list += "]";
    EXPECT_EQ(read_chat_messages_json(list).value(), messages);
    EXPECT_EQ(read_chat_message_json(to_json(messages[1])).value(), messages[1]);
    EXPECT_TRUE(read_chat_messages_json("[]").value().empty());
}

TEST(JsonRead, AppConfigOptionalAndRequiredKeys) {
    const std::string full = to_json(full_config());

    // full_config sets auto_start to true, so the false seen here can only come from the default
    // for a missing key.
    const auto no_auto_start = read_app_config_json(edited(full, {"auto_start"}));
    ASSERT_TRUE(no_auto_start.ok()) << no_auto_start.error();
    EXPECT_FALSE(no_auto_start.value().auto_start);

    const auto no_about = read_app_config_json(edited(full, {"user_about", "user_name"}));
    ASSERT_TRUE(no_about.ok()) << no_about.error();
    EXPECT_FALSE(no_about.value().user_about.has_value());
    EXPECT_FALSE(no_about.value().user_name.has_value());

    // An explicit null reads the same as a missing key for an optional field.
    const auto null_about = read_app_config_json(edited(full, {}, {{"user_about", "null"}}));
    ASSERT_TRUE(null_about.ok()) << null_about.error();
    EXPECT_FALSE(null_about.value().user_about.has_value());

    struct Case {
        std::vector<std::string> removed;
        std::string message;
    };
    // With several keys gone, the message names the first one in field order, whatever order they
    // were removed in: "muted" comes before "speech_rate", and "language" before
    // "onboarding_completed".
    const Case failing[] = {
        {{"speech_rate"}, "missing field `speech_rate`"},
        {{"speech_rate", "muted"}, "missing field `muted`"},
        {{"onboarding_completed", "language"}, "missing field `language`"},
    };
    for (const Case& c : failing) {
        const std::string text = edited(full, c.removed);
        const auto result = read_app_config_json(text);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.message + at_end_of(text));
    }
}

TEST(JsonRead, UnknownKeysAreSkippedWhateverTheyHold) {
    const AppConfig config = full_config();
    const std::string text =
        edited(to_json(config), {},
               {{"theme", R"("dark")"},
                {"nested", R"({"language":"fr","muted":[1,{"x":null}],"deep":[[[[true]]]]})"},
                {"n", "-1.5e-7"}});
    const auto result = read_app_config_json(text);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), config);

    // Repeating an unknown key is fine; only field names count.
    const std::string twice = R"({"theme":1,"theme":2,)" + to_json(config).substr(1);
    EXPECT_TRUE(read_app_config_json(twice).ok());
}

TEST(JsonRead, DuplicateFieldFailsJustAfterTheRepeatedKey) {
    const std::string text = R"({"language":"en",)" + to_json(AppConfig{}).substr(1);
    const auto result = read_app_config_json(text);
    ASSERT_FALSE(result.ok());
    // The opening brace takes column 1, the first key ends at 11, the colon is 12, "en" ends at 16
    // and the comma is 17. The second key's ten bytes then end at 27.
    EXPECT_EQ(result.error(), "duplicate field `language` at line 1 column 27");

    // The repeat fails even when the first value was null; the position is that of the repeat.
    const std::string nulls = R"({"user_name":null,)" + to_json(AppConfig{}).substr(1);
    // Searching from index 2 passes over the first key, which starts at index 1. Adding the 11
    // bytes of the quoted name to a zero-based index gives the one-based column of its closing
    // quote.
    const std::size_t repeat_end = nulls.find(R"("user_name")", 2) + 11;
    EXPECT_EQ(read_app_config_json(nulls).error(),
              "duplicate field `user_name` at line 1 column " + std::to_string(repeat_end));
}

TEST(JsonRead, KeysMatchByteForByteAfterUnescaping) {
    const AppConfig config = full_config();
    std::string text = to_json(config);
    text.replace(text.find(R"("language")"), 10, R"("\u006canguage")");
    EXPECT_EQ(read_app_config_json(text).value(), config);

    // A key with other letter case is just an unknown key: it is skipped, and the real field is
    // then reported as missing.
    const std::string upper = edited(to_json(config), {"language"}, {{"Language", R"("en")"}});
    EXPECT_EQ(read_app_config_json(upper).error(), "missing field `language`" + at_end_of(upper));
}

TEST(JsonRead, ProfileDefaultsAndValueChecks) {
    const std::string full = to_json(full_profile());
    // The filled profile holds 7, 33, 288 and "h" in these fields, so the values expected below
    // must be the reader's defaults. Other fields, such as mood, have no default and fail when
    // missing.
    const auto defaults = read_bexo_profile_json(
        edited(full, {"level", "level_xp", "level_xp_required", "last_level_decay_at"}));
    ASSERT_TRUE(defaults.ok()) << defaults.error();
    EXPECT_EQ(defaults.value().level, 1u);
    EXPECT_EQ(defaults.value().level_xp, 0u);
    EXPECT_EQ(defaults.value().level_xp_required, 100u);
    EXPECT_EQ(defaults.value().last_level_decay_at, "");

    const std::string no_mood = edited(full, {"mood"});
    EXPECT_EQ(read_bexo_profile_json(no_mood).error(), "missing field `mood`" + at_end_of(no_mood));

    struct Case {
        const char* key;
        const char* value;
        const char* message;
    };
    // "invalid value" means the right kind of number but out of range, as with -1 or 4294967296
    // for a u32. "invalid type" means another kind altogether, and a number with a fraction part
    // belongs there even when it is whole, like 85.0.
    const Case cases[] = {
        {"hunger", "-1", "invalid value: integer `-1`, expected u32"},
        {"hunger", "85.5", "invalid type: floating point `85.5`, expected u32"},
        {"hunger", "85.0", "invalid type: floating point `85.0`, expected u32"},
        {"hunger", "1e2", "invalid type: floating point `100.0`, expected u32"},
        {"hunger", "4294967296", "invalid value: integer `4294967296`, expected u32"},
        {"hunger", R"("85")", "invalid type: string \"85\", expected u32"},
        {"hunger", "null", "invalid type: null, expected u32"},
        {"wake_pending", "1", "invalid type: integer `1`, expected a boolean"},
        {"mood", "true", "invalid type: boolean `true`, expected a string"},
        {"milestone_data", R"({"a":1})", "invalid type: map, expected a sequence"},
        {"milestone_data", R"(["alive_1d",7])", "invalid type: integer `7`, expected a string"},
        {"milestone_data", R"("alive_1d")",
         "invalid type: string \"alive_1d\", expected a sequence"},
        {"created_at", "[]", "invalid type: sequence, expected a string"},
    };
    for (const Case& c : cases) {
        const auto result = read_bexo_profile_json(edited(full, {}, {{c.key, c.value}}));
        ASSERT_FALSE(result.ok()) << c.key << " " << c.value;
        // The position is cut off because the column differs from row to row.
        EXPECT_EQ(result.error().substr(0, result.error().find(" at line")), c.message);
    }
    // Ranges are not checked here.
    const auto zero_level = read_bexo_profile_json(edited(full, {}, {{"level", "0"}}));
    // Level 0 is below the default of 1 and still reads, so callers cannot take a successful read
    // as proof of a sensible value.
    ASSERT_TRUE(zero_level.ok());
    EXPECT_EQ(zero_level.value().level, 0u);
}

// WindowSettings with one field's JSON text replaced; exercises the value readers by type.
std::string settings_with(const std::string& key, const std::string& raw) {
    // The raw text goes in without being parsed, so malformed values such as 01 or NaN can be
    // tested, which edited could not carry. A key that is not in this table would leave the text
    // unchanged.
    const std::pair<std::string, std::string> base[] = {
        {"position_x", "1"},       {"position_y", "2"}, {"width", "240"},   {"height", "240"},
        {"always_on_top", "true"}, {"scale", "1.0"},    {"opacity", "1.0"}, {"updated_at", R"("")"},
    };
    std::string text = "{";
    for (const auto& [name, value] : base) {
        // A size above 1 means that a member already follows the opening brace, so a comma is due.
        if (text.size() > 1) text += ",";
        text += "\"" + name + "\":" + (name == key ? raw : value);
    }
    return text + "}";
}

TEST(JsonRead, NumbersByFieldType) {
    struct Case {
        const char* key;
        const char* raw;
        const char* message;  // nullptr: reads
    };
    // The integer rows sit on and just past the type limits, for example 2147483647 and 2147483648
    // for an i32. Text that begins like a number and then breaks off, such as "-" or "1.", is an
    // "invalid number", while "+1" and "NaN" cannot begin a value at all. For an f64, 1e-400 is
    // too small to represent and is still accepted, but 1e400 is too large and fails.
    const Case cases[] = {
        {"position_x", "-2147483648", nullptr},
        {"position_x", "2147483647", nullptr},
        {"position_x", "2147483648", "invalid value: integer `2147483648`, expected i32"},
        {"position_x", "-2147483649", "invalid value: integer `-2147483649`, expected i32"},
        {"width", "150", nullptr},  // the 200 floor belongs to the store
        {"width", "-0", nullptr},
        {"width", "0.0", "invalid type: floating point `0.0`, expected u32"},
        {"width", "99999999999999999999999",
         "invalid value: integer `99999999999999999999999`, expected u32"},
        {"width", "01", "invalid number"},
        {"width", "-", "invalid number"},
        {"width", "1.", "invalid number"},
        {"width", "+1", "expected value"},
        {"scale", "1", nullptr},
        {"scale", "-2.5E+3", nullptr},
        {"scale", "1e-400", nullptr},
        {"scale", "1e400", "number out of range"},
        {"scale", R"("1")", "invalid type: string \"1\", expected f64"},
        {"scale", "null", "invalid type: null, expected f64"},
        {"scale", "NaN", "expected value"},
        {"always_on_top", "tru", "expected ident"},
        {"updated_at", "null", "invalid type: null, expected a string"},
    };
    for (const Case& c : cases) {
        const auto result = read_window_settings_json(settings_with(c.key, c.raw));
        if (c.message == nullptr) {
            // The streamed text is evaluated only when the check fails, so error() is not called
            // on a successful result.
            EXPECT_TRUE(result.ok()) << c.key << " " << c.raw << ": " << result.error();
        } else {
            ASSERT_FALSE(result.ok()) << c.key << " " << c.raw;
            EXPECT_EQ(result.error().substr(0, result.error().find(" at line")), c.message)
                << c.key << " " << c.raw;
        }
    }
    EXPECT_EQ(read_window_settings_json(settings_with("width", "150")).value().width, 150u);
    EXPECT_EQ(read_window_settings_json(settings_with("scale", "-2.5E+3")).value().scale, -2500.0);
    EXPECT_EQ(read_window_settings_json(settings_with("scale", "1")).value().scale, 1.0);

    ChatMessage m{0, "user", "x", "thinking", ""};
    std::string text = to_json(m);
    // The first "0" in the text is the id, as it is written first and no key before it holds a
    // digit. The new value is 2^63, one above the largest i64. The 58 characters compared below
    // are the message without its position.
    text.replace(text.find("0"), 1, "9223372036854775808");
    EXPECT_EQ(read_chat_message_json(text).error().substr(0, 58),
              "invalid value: integer `9223372036854775808`, expected i64");
}

TEST(JsonRead, ArrayFormNeedsEveryValueInOrder) {
    const AppConfig config = full_config();
    const std::string object = to_json(config);
    EXPECT_EQ(read_app_config_json(as_array(object)).value(), config);

    // Fields that may be missing from an object are still needed in an array, where only the place
    // of a value tells which field it belongs to.
    const std::string short_array = as_array(object, 1);
    EXPECT_EQ(
        read_app_config_json(short_array).error(),
        "invalid length 14, expected struct AppConfig with 15 elements" + at_end_of(short_array));

    std::string long_array = as_array(object);
    // size() - 1 is the index of the closing bracket, so the extras land inside the array. The
    // inner [1,2] counts as one value, which makes 15 + 2 = 17: the surplus is counted to the end
    // before the error is raised.
    long_array.insert(long_array.size() - 1, R"(,"extra",[1,2])");
    EXPECT_EQ(
        read_app_config_json(long_array).error(),
        "invalid length 17, expected struct AppConfig with 15 elements" + at_end_of(long_array));

    EXPECT_EQ(read_chat_message_json("[]").error(),
              "invalid length 0, expected struct ChatMessage with 5 elements at line 1 column 2");
    EXPECT_EQ(read_transcription_reply_json(R"(["halo"])").value().text, "halo");
    EXPECT_EQ(
        read_transcription_reply_json("[]").error(),
        "invalid length 0, expected struct TranscriptionReply with 1 element at line 1 column 2");
}

TEST(JsonRead, OtherValuesInPlaceOfTheRecord) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"("abc")", "invalid type: string \"abc\", expected struct AppConfig at line 1 column 5"},
        {"null", "invalid type: null, expected struct AppConfig at line 1 column 4"},
        {" 12", "invalid type: integer `12`, expected struct AppConfig at line 1 column 3"},
        {"false", "invalid type: boolean `false`, expected struct AppConfig at line 1 column 5"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  \n ", "EOF while parsing a value at line 2 column 1"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {R"({"language")", "EOF while parsing an object at line 1 column 11"},
        {R"({"language" "en"})", "expected `:` at line 1 column 13"},
        {R"({"language":"en" "muted"})", "expected `,` or `}` at line 1 column 18"},
        {R"({"language":"en",})", "trailing comma at line 1 column 18"},
        {R"({language:"en"})", "key must be a string at line 1 column 2"},
        {R"({"language":"e)", "EOF while parsing a string at line 1 column 14"},
        {R"({"language":"\x"})", "invalid escape at line 1 column 15"},
        {"{\"language\":\"a\tb\"}",
         "control character (\\u0000-\\u001F) found while parsing a "
         "string at line 1 column 15"},
        {"{\"language\":\"\xFF\"}", "invalid unicode code point at line 1 column 14"},
        {R"({"language":"\ud83d"})", "lone leading surrogate in hex escape at line 1 column 20"},
        {R"({"language":"\ude00"})", "invalid unicode code point at line 1 column 19"},
    };
    for (const Case& c : cases) {
        const auto result = read_app_config_json(c.text);
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.error(), c.message) << c.text;
    }
    // A container of the wrong type is reported at its opening bracket, unlike a scalar, which is
    // read to its end first.
    EXPECT_EQ(read_chat_messages_json("{}").error(),
              "invalid type: map, expected a sequence at line 1 column 1");
}

TEST(JsonRead, PositionCountsLinesAndBytes) {
    // On the third line two spaces, the seven bytes of "muted" with quotes, the colon and a space
    // take 11 columns, so the 5 is at 12.
    const std::string text = "{\n  \"language\": \"id\",\n  \"muted\": 5\n}";
    EXPECT_EQ(read_app_config_json(text).error(),
              "invalid type: integer `5`, expected a boolean at line 3 column 12");

    // Only whitespace may follow the record; the x comes after one space on the second line.
    const std::string trailing = to_json(AppConfig{}) + " \n x";
    EXPECT_EQ(read_app_config_json(trailing).error(), "trailing characters at line 2 column 2");
    EXPECT_TRUE(read_app_config_json("\r\n\t " + to_json(AppConfig{}) + " \n").ok());
}

TEST(JsonRead, StringsDecodeEscapes) {
    ChatMessage m{1, "user", "", "thinking", ""};
    std::string text = to_json(m);
    // Adding 10 steps over "content": to the two quotes of the empty value, which the new literal
    // replaces.
    text.replace(text.find(R"("content":"")") + 10, 2,
                 R"("\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00\u0000")");
    const auto result = read_chat_message_json(text);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().content, std::string("\"\\/\b\f\n\r\t\u00e9\U0001F600\0", 15));
}

TEST(JsonRead, NestingDepthIsBounded) {
    // The brackets sit under an unknown key, so this measures the code that skips values. The
    // tests fix the limit only to somewhere between 100 and 200 levels.
    const auto nested = [](int depth) {
        return R"({"deep":)" + std::string(depth, '[') + std::string(depth, ']') + "," +
               to_json(AppConfig{}).substr(1);
    };
    EXPECT_TRUE(read_app_config_json(nested(100)).ok());
    const auto too_deep = read_app_config_json(nested(200));
    ASSERT_FALSE(too_deep.ok());
    EXPECT_EQ(too_deep.error().substr(0, 24), "recursion limit exceeded");

    // Hostile input far deeper than the stack could take.
    const std::string hostile(1'000'000, '[');
    // The first bracket opens the list, the second a message in array form, and the third stands
    // where the id belongs. The type error ends reading there, so depth plays no part.
    EXPECT_EQ(read_chat_messages_json(hostile).error(),
              "invalid type: sequence, expected i64 at line 1 column 3");
    // Under an unknown key no type is expected that could stop the reader early, so only the depth
    // limit ends the descent.
    EXPECT_EQ(read_app_config_json(R"({"x":)" + hostile).error().substr(0, 24),
              "recursion limit exceeded");
}

TEST(JsonRead, ListFailsAsAWholeOnTheFirstBadElement) {
    const ChatMessage m{1, "user", "a", "thinking", ""};
    // The second element lacks role and the third lacks content. Naming role shows that reading
    // stops at the first bad element, and the valid first element is not returned as a partial
    // list.
    const std::string text = "[" + to_json(m) + "," + edited(to_json(m), {"role"}) + "," +
                             edited(to_json(m), {"content"}) + "]";
    const auto result = read_chat_messages_json(text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().substr(0, 20), "missing field `role`");
}

TEST(JsonRead, StringList) {
    EXPECT_EQ(read_string_list_json(R"(["alive_1d","alive_7d"])").value(),
              (std::vector<std::string>{"alive_1d", "alive_7d"}));
    EXPECT_TRUE(read_string_list_json("[]").value().empty());
    // Unlike the attachment list, null is not taken as an empty list here.
    for (const char* bad : {"", "[1]", "{}", "[\"a\",]", "null", "[\"a\"] x"}) {
        EXPECT_FALSE(read_string_list_json(bad).ok()) << bad;
    }
}

TEST(JsonRead, TranscriptionReply) {
    // The surrounding spaces are kept, so trimming is left to the caller, and the unknown
    // "duration" is skipped.
    EXPECT_EQ(read_transcription_reply_json(R"({"text":" halo ","duration":1.5})").value().text,
              " halo ");
    EXPECT_EQ(read_transcription_reply_json("{}").error(),
              "missing field `text` at line 1 column 2");
    EXPECT_EQ(read_transcription_reply_json(R"({"text":null})").error(),
              "invalid type: null, expected a string at line 1 column 12");
    EXPECT_EQ(read_transcription_reply_json(R"({"text":"a","text":"b"})").error(),
              "duplicate field `text` at line 1 column 18");
}

TEST(AttachmentRead, ArrayAndObjectFormsAgree) {
    const ChatAttachmentInput attachment = full_attachment();
    // nlohmann builds an object from this list because each entry is a pair that starts with a
    // string. The order must follow the struct's fields, since as_array drops the keys. The
    // optional members are dereferenced, which relies on full_attachment setting them all.
    ordered_json object = {{"id", attachment.id},
                           {"name", attachment.name},
                           {"kind", attachment.kind},
                           {"mime_type", attachment.mime_type},
                           {"size_bytes", attachment.size_bytes},
                           {"text_excerpt", *attachment.text_excerpt},
                           {"preview_image_data_url", *attachment.preview_image_data_url},
                           {"video_duration_sec", *attachment.video_duration_sec},
                           {"video_width", *attachment.video_width},
                           {"video_height", *attachment.video_height}};
    EXPECT_EQ(read_chat_attachment_json(object.dump()).value(), attachment);
    EXPECT_EQ(read_chat_attachment_json(as_array(object.dump())).value(), attachment);

    EXPECT_EQ(read_chat_attachment_json(as_array(object.dump(), 1)).error(),
              "invalid length 9, expected struct ChatAttachmentInput with 10 elements");
}

TEST(AttachmentRead, OptionalKeysAndMessagesWithoutPosition) {
    const std::string minimal =
        R"({"id":"1","name":"a.txt","kind":"file","mime_type":"text/plain","size_bytes":5})";
    const auto read = read_chat_attachment_json(minimal);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_FALSE(read.value().text_excerpt || read.value().preview_image_data_url ||
                 read.value().video_duration_sec || read.value().video_width ||
                 read.value().video_height);

    const auto width_null = read_chat_attachment_json(
        edited(minimal, {}, {{"video_width", "null"}, {"video_duration_sec", "12"}}));
    ASSERT_TRUE(width_null.ok()) << width_null.error();
    EXPECT_FALSE(width_null.value().video_width.has_value());
    // An integer is accepted for a floating-point field, as with scale above.
    EXPECT_EQ(width_null.value().video_duration_sec, 12.0);

    // The readers check only the form: an unknown kind reads as it is.
    EXPECT_EQ(read_chat_attachment_json(edited(minimal, {}, {{"kind", R"("audio")"}})).value().kind,
              "audio");

    struct Case {
        // An owning string, because edited returns temporaries that a plain pointer would outlive.
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {edited(minimal, {"size_bytes"}), "missing field `size_bytes`"},
        {edited(minimal, {}, {{"size_bytes", "-1"}}), "invalid value: integer `-1`, expected u64"},
        {edited(minimal, {}, {{"video_height", "4294967296"}}),
         "invalid value: integer `4294967296`, expected u32"},
        {edited(minimal, {}, {{"text_excerpt", "5"}}),
         "invalid type: integer `5`, expected a string"},
        {R"({"name":"b",)" + minimal.substr(1), "duplicate field `name`"},
        {"[1]", "invalid type: integer `1`, expected a string"},
        {"\"x\"", "invalid type: string \"x\", expected struct ChatAttachmentInput"},
        {minimal + "]", "trailing characters"},
    };
    for (const Case& c : cases) {
        const auto result = read_chat_attachment_json(c.text);
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.error(), c.message) << c.text;
    }
}

TEST(AttachmentRead, TheOptionalList) {
    const std::string a =
        R"({"id":"1","name":"a.png","kind":"image","mime_type":"image/png","size_bytes":5})";
    const std::string no_kind = edited(a, {"kind"});

    // No text at all, a JSON null and an empty array all mean no attachments, so a caller can pass
    // on an argument that may be missing.
    EXPECT_TRUE(read_chat_attachments_json(std::nullopt).value().empty());
    EXPECT_TRUE(read_chat_attachments_json("null").value().empty());
    EXPECT_TRUE(read_chat_attachments_json(" [ ] ").value().empty());

    const auto two = read_chat_attachments_json("[" + a + "," + a + "]");
    ASSERT_TRUE(two.ok()) << two.error();
    EXPECT_EQ(two.value().size(), 2u);

    // The good element after the bad one does not rescue the list.
    EXPECT_EQ(read_chat_attachments_json("[" + a + "," + no_kind + "," + a + "]").error(),
              "missing field `kind`");
    EXPECT_EQ(read_chat_attachments_json(a).error(), "invalid type: map, expected a sequence");
    EXPECT_EQ(read_chat_attachments_json(R"("a")").error(),
              "invalid type: string \"a\", expected a sequence");
}

TEST(JsonMemberText, CutsTheRawValueOutOfAnObject) {
    const std::string args =
        R"({"message":"hi","attachments": [ {"id":"a","id":"b"} ] ,"languageOverride":null})";
    // The value is returned exactly as written, inner spaces and repeated id included, but without
    // the spaces around it.
    EXPECT_EQ(json_member_text(args, "attachments").value(), R"([ {"id":"a","id":"b"} ])");
    EXPECT_EQ(json_member_text(args, "languageOverride").value(), "null");
    // A missing member is a success that holds an empty optional, which keeps it apart from a text
    // that cannot be read.
    EXPECT_FALSE(json_member_text(args, "missing").value().has_value());
    // The last of several equal keys wins here, whereas the record readers reject a repeated
    // field.
    EXPECT_EQ(json_member_text(R"({"a":1,"a":[2]})", "a").value(), "[2]");

    // The repeated key inside the cut text still fails in the attachment reader.
    const auto attachments = json_member_text(args, "attachments").value();
    EXPECT_EQ(read_chat_attachments_json(attachments).error(), "duplicate field `id`");

    EXPECT_FALSE(json_member_text("[]", "a").ok());
    // The member itself is fine, yet the call fails, so text after the object counts against the
    // whole result.
    EXPECT_FALSE(json_member_text(R"({"a":1} x)", "a").ok());
    EXPECT_FALSE(json_member_text(R"({"a":})", "a").ok());
}

TEST(JsonObjectMembers, ABrokenValueNamesItsKey) {
    struct Case {
        const char* text;
        std::optional<std::string> key;  // of the broken member; none when no member is at fault
    };
    // A key is named once it has been read, even if the colon after it is missing, as in the third
    // row. After a trailing comma no new key has begun, so there is none to name.
    const Case cases[] = {
        {R"({"a":1,"b":"\q","c":2})", "b"}, {R"({"a":1,"b":[1,})", "b"},
        {R"({"a":1,"b" 2})", "b"},          {R"({"a":1,})", std::nullopt},
        {R"({"a":1} x)", std::nullopt},     {"not json", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto members = json_object_members(c.text);
        ASSERT_FALSE(members.ok()) << c.text;
        EXPECT_EQ(members.error().key, c.key) << c.text;
    }
    const auto ok = json_object_members(R"( {"a" : 1, "b":{"c":[2]}} )");
    ASSERT_TRUE(ok.ok());
    ASSERT_EQ(ok.value().size(), 2u);
    EXPECT_EQ(ok.value()[1].key, "b");
    // Offsets count from the start of the whole text, including the leading space. The value of
    // "b" starts at index 15 and is 9 bytes long.
    EXPECT_EQ(std::string_view(R"( {"a" : 1, "b":{"c":[2]}} )")
                  .substr(ok.value()[1].offset, ok.value()[1].length),
              R"({"c":[2]})");
}

}  // namespace
}  // namespace kivoro
