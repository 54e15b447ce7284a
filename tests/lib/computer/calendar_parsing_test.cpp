#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "computer_fixture.hpp"
#include "lib/computer/calendar_parsing.hpp"
#include "lib/computer/computer_detector.hpp"
#include "records/clock.hpp"

namespace kivoro {
namespace {

using namespace std::chrono;
using test::ScopedEnv;

TimePoint utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi};
}

// Local wall clock in UTC+7 (no clock changes).
TimePoint wib(int y, unsigned mo, unsigned d, int h, int mi) {
    return utc(y, mo, d, h, mi) - hours{7};
}

std::string event(const std::string& title, TimePoint at, std::int64_t minutes) {
    return describe_action(computer::CreateCalendarEvent{title, at, minutes});
}

// Monday 2026-04-06, 10:00 on the local clock.
struct CalendarTest : ::testing::Test {
    ScopedEnv zone{"TZ", "WIB-7"};
    ScopedClock clock{wib(2026, 4, 6, 10, 0)};

    std::string detected(std::string_view message) {
        auto action = detect_computer_control_action(message, {});
        return action ? describe_action(*action) : "none";
    }
};

TEST_F(CalendarTest, CalendarRuleTable) {
    struct Case {
        const char* message;
        std::string expected;
    };
    const Case cases[] = {
        {"buka kalender", "OpenCalendarApp"},
        {"open google calendar", "OpenCalendarApp"},
        {"kalender", "CalendarNeedsTime"},
        {"ingatkan aku besok", "CalendarNeedsTime"},
        // "7pm" is no clock time. With "at " (a time hint) the create intent makes it a calendar
        // wish without a time; without a time hint, a day word or a calendar word it is no
        // calendar request at all.
        {"schedule study at 7pm", "CalendarNeedsTime"},
        {"schedule study 7pm", "none"},
        {"schedule study 7pm tomorrow", "CalendarNeedsTime"},
        {"schedule study 7pm in my calendar", "CalendarNeedsTime"},
        {"meeting jam 9 malam", "none"},
        {"bikin jadwal rapat besok jam 9 selama 2 jam", event("Rapat", wib(2026, 4, 7, 9, 0), 120)},
        {"buat meeting jam 9 malam", event("Meeting", wib(2026, 4, 6, 21, 0), 60)},
        {"buat call 1 siang", event("Call", wib(2026, 4, 6, 13, 0), 60)},
        {"buat call 12 siang", event("Call", wib(2026, 4, 6, 12, 0), 60)},
        {"buat jadwal gym 12 am", event("Olahraga", wib(2026, 4, 7, 0, 0), 60)},
        {"schedule study at 7 pm", event("Belajar", wib(2026, 4, 6, 19, 0), 60)},
        {"buat janji dokter jam 4 sore", event("Janji Dokter", wib(2026, 4, 6, 16, 0), 60)},
        // Past or within five minutes: moved to tomorrow, also with "today".
        {"buat jadwal jam 9", event("Jadwal dari Kivoro", wib(2026, 4, 7, 9, 0), 60)},
        {"buat jadwal hari ini jam 9", event("Jadwal dari Kivoro", wib(2026, 4, 7, 9, 0), 60)},
        {"buat jadwal jam 10:04", event("Jadwal dari Kivoro", wib(2026, 4, 7, 10, 4), 60)},
        {"buat jadwal jam 10:06", event("Jadwal dari Kivoro", wib(2026, 4, 6, 10, 6), 60)},
        {"buat jadwal besok jam 8", event("Jadwal dari Kivoro", wib(2026, 4, 7, 8, 0), 60)},
        {"buat jadwal lusa jam 8", event("Jadwal dari Kivoro", wib(2026, 4, 8, 8, 0), 60)},
        {"buat jadwal \"Review Q3\" 2026-04-07 14:30 selama 45 menit",
         event("Review Q3", wib(2026, 4, 7, 14, 30), 45)},
        {"buat jadwal 05/04/2026 jam 8", event("Jadwal dari Kivoro", wib(2026, 4, 5, 8, 0), 60)},
        // Durations: the unit must follow the number; clamped to 5..1440.
        {"buat jadwal 30 menit lagi jam 8", event("Jadwal dari Kivoro", wib(2026, 4, 7, 8, 0), 30)},
        {"buat jadwal jam 8 selama 3", event("Jadwal dari Kivoro", wib(2026, 4, 7, 8, 0), 60)},
        {"buat jadwal jam 11 selama 1 menit",
         event("Jadwal dari Kivoro", wib(2026, 4, 6, 11, 0), 5)},
        {"buat jadwal jam 11 selama 48 jam",
         event("Jadwal dari Kivoro", wib(2026, 4, 6, 11, 0), 1440)},
        // "add" inside "address" is create intent.
        {"kirim address jam 11", event("Jadwal dari Kivoro", wib(2026, 4, 6, 11, 0), 60)},
        // Midnight, and a full stop at the end of the sentence.
        {"buat jadwal jam 12 malam", event("Jadwal dari Kivoro", wib(2026, 4, 7, 0, 0), 60)},
        {"buat jadwal jam 11.", event("Jadwal dari Kivoro", wib(2026, 4, 6, 11, 0), 60)},
        {"buat jadwal jam 11:30.", event("Jadwal dari Kivoro", wib(2026, 4, 6, 11, 30), 60)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detected(c.message), c.expected) << "message: " << c.message;
    }
}

TEST_F(CalendarTest, StructuredForm) {
    auto ok = parse_structured_calendar_event(" \"Meeting\" | 2026-04-07T09:00 | 0 ");
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(describe_action(*ok), event("Meeting", wib(2026, 4, 7, 9, 0), 60));

    auto dmy = parse_structured_calendar_event("'Rapat' | 07/04/2026 9:05 | 90 | extra");
    ASSERT_TRUE(dmy.ok()) << dmy.error();
    EXPECT_EQ(describe_action(*dmy), event("Rapat", wib(2026, 4, 7, 9, 5), 90));

    EXPECT_EQ(parse_structured_calendar_event("X | 2026-04-07 09:00 | 5000")->duration_minutes,
              1440);
    EXPECT_EQ(parse_structured_calendar_event("X | 2026-04-07 09:00 | -5")->duration_minutes, 60);
    EXPECT_EQ(parse_structured_calendar_event("X | 2026-04-07 09:00 | abc")->duration_minutes, 60);

    EXPECT_EQ(parse_structured_calendar_event("Meeting").error(), "missing title/date");
    EXPECT_EQ(parse_structured_calendar_event("Meeting | | ").error(), "missing title/date");
    EXPECT_EQ(parse_structured_calendar_event("\"\" | 2026-04-07 09:00").error(), "missing title");
    EXPECT_EQ(parse_structured_calendar_event("X | tomorrow 9").error(), "invalid datetime");
    EXPECT_EQ(parse_structured_calendar_event("X | 2026-02-30 09:00").error(), "invalid datetime");
    EXPECT_EQ(parse_structured_calendar_event("X | 2026-04-07 24:00").error(), "invalid datetime");

    EXPECT_EQ(detected("/control create_calendar_event \"\" | 2026-04-07 09:00"),
              "CalendarNeedsTime");
    EXPECT_EQ(detected("/control create_calendar_event Standup | 2026-04-07 09:00 | 15"),
              event("Standup", wib(2026, 4, 7, 9, 0), 15));
}

TEST(CalendarClockChange, SkippedTimeFailsAndRepeatedTimeTakesTheEarlierInstant) {
    ScopedEnv zone{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"};
    EXPECT_EQ(parse_structured_calendar_event("X | 2026-03-29 02:30").error(),
              "invalid local datetime");
    auto repeated = parse_structured_calendar_event("X | 2026-10-25 02:30");
    ASSERT_TRUE(repeated.ok()) << repeated.error();
    EXPECT_EQ(repeated->starts_at, utc(2026, 10, 25, 0, 30));

    // The chat form asks for a time instead.
    ScopedClock clock{utc(2026, 3, 28, 9, 0)};
    auto action = detect_computer_control_action("buat jadwal besok jam 2:30", {});
    ASSERT_TRUE(action);
    EXPECT_EQ(describe_action(*action), "CalendarNeedsTime");
}

TEST(CalendarTokens, HourMinuteTokens) {
    struct Case {
        const char* word;
        std::optional<ClockTime> expected;
    };
    const Case cases[] = {
        {"9", ClockTime{9, 0}},       {"09", ClockTime{9, 0}},    {"0930", ClockTime{9, 30}},
        {"9:30", ClockTime{9, 30}},   {"9.30", ClockTime{9, 30}}, {"+9:+30", ClockTime{9, 30}},
        {"23:59", ClockTime{23, 59}}, {"24", std::nullopt},       {"9:60", std::nullopt},
        {"9:", std::nullopt},         {":30", std::nullopt},      {"930", std::nullopt},
        {"12345", std::nullopt},      {"1:2:3", std::nullopt},    {"7pm", std::nullopt},
        {"+9", std::nullopt},         {"9:3a", std::nullopt},     {"99999999999:1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_hour_minute_token(c.word), c.expected) << "word: " << c.word;
    }
    EXPECT_EQ(parse_time_from_text("selama 2 jam"), (ClockTime{2, 0}));
    EXPECT_EQ(parse_time_from_text("(14:30), ok"), (ClockTime{14, 30}));
    EXPECT_EQ(parse_time_from_text("nothing here"), std::nullopt);
}

TEST(CalendarTokens, Dates) {
    EXPECT_EQ(parse_date_from_text("on 2026/04/07."), year_month_day{year{2026} / 4 / 7});
    EXPECT_EQ(parse_date_from_text("tgl 7-4-2026"), year_month_day{year{2026} / 4 / 7});
    EXPECT_EQ(parse_date_from_text("31-02-2026 lalu 01/03/2026"),
              year_month_day{year{2026} / 3 / 1});
    EXPECT_EQ(parse_date_from_text("2026-4-7"), year_month_day{year{2026} / 4 / 7});
    EXPECT_EQ(parse_date_from_text("7-4-26 2026-13-01"), std::nullopt);
}

}  // namespace
}  // namespace kivoro
