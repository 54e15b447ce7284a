/*
 * Exercises the helpers for time and text that the records share. Times are built with utc(), and
 * a ScopedClock fixes the current time that now_iso and days_since read, so results don't depend
 * on when the tests run. Writing and parsing are checked apart and then against each other. The
 * text half covers the normalizers, which map free input to a fixed set of words, and the
 * ASCII-only comparisons.
 */
#include "records/clock.hpp"
#include "records/preferences.hpp"
#include "records/text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace kivoro {
namespace {

using namespace std::chrono;

// The time of day is added as plain durations to midnight UTC, so no local time zone enters;
// `extra` carries the fraction of a second.
TimePoint utc(int y, unsigned mo, unsigned d, int h, int mi, int s, nanoseconds extra = {}) {
    return TimePoint(sys_days{year{y} / month{mo} / day{d}}) + hours(h) + minutes(mi) + seconds(s) +
           extra;
}

TEST(NowIso, FractionHasZeroThreeSixOrNineDigits) {
    struct Case {
        nanoseconds after_whole_second;
        const char* expected;
    };
    // The fraction grows in groups of three and keeps its trailing zeros: 250013us needs six
    // digits, and 120000100ns needs nine because its last 100 ns don't fit into six.
    const Case cases[] = {
        {0ns, "2026-03-01T09:05:07+00:00"},
        {120ms, "2026-03-01T09:05:07.120+00:00"},
        {250ms, "2026-03-01T09:05:07.250+00:00"},
        {250013us, "2026-03-01T09:05:07.250013+00:00"},
        {7us, "2026-03-01T09:05:07.000007+00:00"},
        {1ns, "2026-03-01T09:05:07.000000001+00:00"},
        {999999999ns, "2026-03-01T09:05:07.999999999+00:00"},
        {120000100ns, "2026-03-01T09:05:07.120000100+00:00"},
    };
    for (const Case& c : cases) {
        ScopedClock clock(utc(2026, 3, 1, 9, 5, 7, c.after_whole_second));
        EXPECT_EQ(now_iso(), c.expected) << c.after_whole_second.count() << " ns";
    }
}

TEST(NowIso, PadsEveryFieldAndSortsAsText) {
    ScopedClock clock(utc(2026, 1, 2, 3, 4, 5));
    const std::string early = now_iso();
    EXPECT_EQ(early, "2026-01-02T03:04:05+00:00");
    clock.set(utc(2026, 1, 2, 3, 4, 5, 1ms));
    const std::string later = now_iso();
    // The two texts first differ after the seconds, where "+" meets "."; "+" has the lower code,
    // so the whole second sorts first. A "Z" there would sort after "." and reverse the order,
    // which is why the next check rules it out.
    EXPECT_LT(early, later);
    EXPECT_NE(later.back(), 'Z');
}

TEST(FormatIso, TimesBefore1970UseTheCalendarDateBelow) {
    // Half a second before the epoch must round down to the previous second, with the fraction
    // counted forward from it. Rounding towards zero would land in 1970 with a negative fraction.
    EXPECT_EQ(format_iso(utc(1970, 1, 1, 0, 0, 0) - 500ms), "1969-12-31T23:59:59.500+00:00");
    EXPECT_EQ(format_iso(utc(1900, 2, 28, 12, 0, 0)), "1900-02-28T12:00:00+00:00");
}

TEST(ParseIso, AcceptsUtcAndNumericOffsetsWithOptionalFraction) {
    struct Case {
        const char* text;
        TimePoint expected;
    };
    // The offset is subtracted to reach UTC: 23:30 at -02:00 is 01:30 on the next day, and 01:30
    // at +05:45 is 19:45 on the day before. A leap second, written as 60, becomes the first second
    // of the following day.
    const Case cases[] = {
        {"2026-03-01T09:05:07+00:00", utc(2026, 3, 1, 9, 5, 7)},
        {"2026-03-01T09:05:07Z", utc(2026, 3, 1, 9, 5, 7)},
        {"2026-03-01t09:05:07z", utc(2026, 3, 1, 9, 5, 7)},
        {"2026-03-01T09:05:07.5Z", utc(2026, 3, 1, 9, 5, 7, 500ms)},
        {"2026-03-01T09:05:07.250013+00:00", utc(2026, 3, 1, 9, 5, 7, 250013us)},
        {"2026-03-01T09:05:07.000000001Z", utc(2026, 3, 1, 9, 5, 7, 1ns)},
        {"2026-03-01T23:30:00-02:00", utc(2026, 3, 2, 1, 30, 0)},
        {"2026-03-01T01:30:00+05:45", utc(2026, 2, 28, 19, 45, 0)},
        {"2024-02-29T00:00:00Z", utc(2024, 2, 29, 0, 0, 0)},
        {"2016-12-31T23:59:60Z", utc(2017, 1, 1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_iso(c.text);
        // Must be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(ParseIso, RejectsEverythingElse) {
    const char* cases[] = {
        "",
        "2026-03-01",
        "2026-03-01T09:05:07",    // no offset
        "2026-03-01T09:05Z",      // no seconds
        "2026-03-01 09:05:07Z",   // space separator
        " 2026-03-01T09:05:07Z",  // surrounding space
        "2026-03-01T09:05:07Z ",
        "2026-02-30T09:05:07Z",  // no such day
        "2025-02-29T09:05:07Z",
        "2026-13-01T09:05:07Z",
        "2026-00-01T09:05:07Z",
        "2026-03-01T24:00:00Z",
        "2026-03-01T09:60:00Z",
        "2026-03-01T09:05:07.Z",            // empty fraction
        "2026-03-01T09:05:07.1234567891Z",  // ten digits
        "2026-03-01T09:05:07+0200",
        "2026-03-01T09:05:07+02",
        "2026-03-01T09:05:07+24:00",
        "26-03-01T09:05:07Z",
        "1500-01-01T00:00:00Z",  // outside the clock's range
        "9999-12-31T23:59:59Z",
        "not a time",
    };
    for (const char* text : cases) EXPECT_FALSE(parse_iso(text).has_value()) << text;
}

TEST(ParseIso, ReadsBackWhatNowIsoWrites) {
    // The four values produce fractions of zero, three, six and nine digits, one for each length
    // the writer can choose.
    for (nanoseconds extra :
         {nanoseconds(0), nanoseconds(120ms), nanoseconds(7us), nanoseconds(3)}) {
        const TimePoint at = utc(2031, 7, 15, 18, 0, 59, extra);
        EXPECT_EQ(parse_iso(format_iso(at)), at);
    }
}

// The result is the difference between UTC dates plus one, not elapsed time divided by 24 hours:
// 23:59:00 to 00:00:30 is only 90 seconds but gives 2. Empty, unreadable and future times give 1.
TEST(DaysSince, CountsUtcCalendarDaysFromOne) {
    struct Case {
        TimePoint now;
        const char* time;
        std::uint32_t expected;
    };
    const TimePoint just_after_midnight = utc(2026, 3, 2, 0, 0, 30);
    const TimePoint fifth_noon = utc(2026, 3, 5, 12, 0, 0);
    // The offset is applied before the date is taken. 1 March 23:30 at -02:00 is 2 March in UTC,
    // so on the 5th it gives 5 - 2 + 1 = 4; 2 March 01:30 at +05:00 is still 1 March, which gives
    // 5.
    const Case cases[] = {
        {just_after_midnight, "", 1},
        {just_after_midnight, "garbage", 1},
        {just_after_midnight, "2026-03-02T00:00:00+00:00", 1},  // earlier the same UTC date
        {just_after_midnight, "2026-03-01T23:59:00+00:00", 2},  // a minute before midnight
        {just_after_midnight, "2026-03-01T00:00:00Z", 2},
        {just_after_midnight, "2026-03-09T00:00:00Z", 1},  // future
        {fifth_noon, "2026-03-01T23:30:00-02:00", 4},      // 2 March in UTC
        {fifth_noon, "2026-03-02T01:30:00+05:00", 5},      // 1 March in UTC
        {fifth_noon, "2025-03-05T12:00:00Z", 366},
        {fifth_noon, "2026-03-05T23:59:59.999Z", 1},
    };
    for (const Case& c : cases) {
        ScopedClock clock(c.now);
        EXPECT_EQ(days_since(c.time), c.expected) << c.time;
    }
}

TEST(Normalizers, MapTrimmedLowerCasedWordsThroughTheirTables) {
    struct Case {
        // The normalizers share one signature, so a single loop can run them all.
        std::string (*normalize)(std::string_view);
        const char* input;
        const char* expected;
    };
    // Only a whole word matches: "en-US" and "wor" aren't taken for "en" and "work". Anything
    // unknown or empty falls back to a default: "id", "robot_f1", "balance" or "casual".
    const Case cases[] = {
        {normalize_language, " EN ", "en"},
        {normalize_language, "En", "en"},
        {normalize_language, "\u00A0en\u3000", "en"},  // Unicode white space
        {normalize_language, "en-US", "id"},
        {normalize_language, "english", "id"},
        {normalize_language, "ID", "id"},
        {normalize_language, "", "id"},

        {normalize_voice_profile, " Calm ", "robot_f2"},
        {normalize_voice_profile, "ROBOT_M2", "robot_m2"},
        {normalize_voice_profile, "robot_x1", "robot_x1"},
        {normalize_voice_profile, "robot_f3", "robot_f1"},
        {normalize_voice_profile, "cute", "robot_f1"},
        {normalize_voice_profile, "robot", "robot_f1"},
        {normalize_voice_profile, "", "robot_f1"},

        {normalize_personality_style, "Supportive", "heart"},
        {normalize_personality_style, "playful", "heart"},
        {normalize_personality_style, " FOCUSED", "work"},
        {normalize_personality_style, "balanced", "balance"},
        {normalize_personality_style, "wor", "balance"},

        {normalize_communication_style, "Slang ", "slang"},
        {normalize_communication_style, "FORMAL", "formal"},
        {normalize_communication_style, "informal", "casual"},
        {normalize_communication_style, "natural", "casual"},
        {normalize_communication_style, "", "casual"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.normalize(c.input), c.expected) << '"' << c.input << '"';
}

TEST(Normalizers, LowerCaseWithTheFullUnicodeMapping) {
    // U+212A KELVIN SIGN lower-cases to an ASCII "k"; a partial mapping would miss it.
    EXPECT_EQ(normalize_personality_style("WOR\u212A"), "work");
    EXPECT_EQ(normalize_language("\xFF"), "id");  // invalid bytes are just another word
}

TEST(AsciiCase, FoldsOnlyAsciiLettersWhateverTheLocale) {
    EXPECT_EQ(lowercase_ascii("Content-TYPE \u00C9\u212A"), "content-type \u00C9\u212A");
    struct Case {
        std::string_view text, word;
        bool equal, prefix;
    };
    // "@" and "`", like "[" and "{", differ by the same single bit as an upper-case letter and its
    // lower-case form. Folding by that bit without checking for a letter would make them equal.
    const Case cases[] = {
        {"Bearer", "bearer", true, true},
        {"HTTPS://host", "https://", false, true},
        {"http", "https://", false, false},  // shorter than the prefix
        {"", "", true, true},
        {"\u212A", "k", false, false},  // the Kelvin sign is not an ASCII "k"
        {"@", "`", false, false},       // neighbours of the letters stay apart
        {"[", "{", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(equals_ascii_nocase(c.text, c.word), c.equal) << c.text;
        EXPECT_EQ(starts_with_ascii_nocase(c.text, c.word), c.prefix) << c.text;
    }
}

}  // namespace
}  // namespace kivoro
