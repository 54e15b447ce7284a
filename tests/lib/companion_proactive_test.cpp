// Unprompted remarks: the minute cool-down, the wellness reminder, and the poll command with its
// gates (onboarding, wake greeting, busy pet, two-minute spacing, celebrations, reminders).

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "companion_fixture.hpp"
#include "lib/companion/cooldown.hpp"
#include "lib/companion/wellness_reminder.hpp"

namespace kivoro {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using test::kCompanionStart;
using test::ScopedTimeZone;
using test::utc;

TEST(CooldownPassed, WholeMinutesSinceTheStamp) {
    ScopedClock clock(kCompanionStart);
    const auto ago = [](seconds s) { return format_iso(kCompanionStart - s); };
    struct Case {
        std::string stamp;
        std::int64_t minutes;
        bool passed;
    };
    const Case cases[] = {
        {"", 0, true},
        {"", 2, true},
        {"", 75, true},
        {"not a time", 2, true},
        {ago(seconds(119)), 2, false},
        {ago(seconds(120)), 2, true},
        {ago(seconds(75 * 60 - 1)), 75, false},
        {ago(seconds(75 * 60)), 75, true},
        {ago(seconds(0)), 0, true},
        {format_iso(kCompanionStart + seconds(30)), 0, false},
        {format_iso(kCompanionStart + minutes(10)), 2, false},
        {"2025-03-10T15:00:00+01:00", 0, true},  // the same instant in another offset
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cooldown_passed(c.stamp, c.minutes), c.passed) << c.stamp << " / " << c.minutes;
    }
}

// ---- The wellness reminder.

struct WellnessReminder : ::testing::Test {
    ScopedTimeZone zone{"UTC0"};
    ScopedClock clock{kCompanionStart};
    AppConfig config;
    BexoProfile profile;

    void SetUp() override {
        config.language = "en";
        config.user_name = "Rina";
        profile.activity_state = "idle";
    }
    // Pins the clock and starts the session `active` before it.
    void at(TimePoint now, minutes active) {
        clock.set(now);
        profile.active_session_started_at = format_iso(now - active);
        profile.last_seen_at = format_iso(now);
    }
    bool due() { return select_wellness_break_line(config, profile, {}).has_value(); }
};

TEST_F(WellnessReminder, NeedsTwoHoursTheRightMinuteAndSeventyFiveMinutesRest) {
    struct Case {
        const char* what;
        int local_minute;
        int active_minutes;
        int last_reminder_minutes_ago;  // negative: never
        bool due;
    };
    const Case cases[] = {
        {"119 active minutes", 10, 119, -1, false},
        {"120 active minutes at minute 10", 10, 120, -1, true},
        {"minute 11 of the step", 11, 120, -1, true},
        {"minute 12 of the step", 12, 120, -1, false},
        {"minute 0", 0, 300, -1, true},
        {"minute 59", 59, 300, -1, false},
        {"last reminder 74 minutes ago", 10, 200, 74, false},
        {"last reminder 75 minutes ago", 10, 200, 75, true},
    };
    for (const Case& c : cases) {
        const TimePoint now = utc(2025, 3, 10, 14, c.local_minute);
        at(now, minutes(c.active_minutes));
        profile.last_wellness_nudge_at =
            c.last_reminder_minutes_ago < 0
                ? ""
                : format_iso(now - minutes(c.last_reminder_minutes_ago));
        EXPECT_EQ(due(), c.due) << c.what;
    }
}

TEST_F(WellnessReminder, BusyPetAndSessionFallbacks) {
    const TimePoint now = utc(2025, 3, 10, 14, 10);
    at(now, minutes(180));
    profile.activity_state = "resting";
    EXPECT_FALSE(due());

    profile.activity_state = "idle";
    profile.active_session_started_at = "  ";
    profile.last_seen_at = format_iso(now - minutes(130));
    EXPECT_TRUE(due()) << "a blank session start falls back to last_seen_at";
    profile.active_session_started_at = "garbage";
    EXPECT_TRUE(due()) << "so does an unreadable one";
    profile.last_seen_at = "";
    EXPECT_FALSE(due()) << "neither: the session starts now";
}

// Collects the four lines by saying each in turn; with all four said, the first comes back.
std::vector<ProactiveCandidate> all_reminders(const AppConfig& config, const BexoProfile& profile) {
    std::vector<ProactiveCandidate> seen;
    std::vector<std::string> said;
    for (int i = 0; i < 4; ++i) {
        auto next = select_wellness_break_line(config, profile, said);
        if (!next) break;
        seen.push_back(*next);
        said.insert(said.begin(), next->line);
    }
    return seen;
}

TEST_F(WellnessReminder, FourLinesWithHoursAndLocalTime) {
    at(utc(2025, 3, 10, 14, 10), minutes(150));
    const auto en = all_reminders(config, profile);
    ASSERT_EQ(en.size(), 4u);
    std::set<std::string> lines;
    for (const auto& c : en) {
        lines.insert(c.line);
        EXPECT_EQ(c.emotion, c.mood);
    }
    EXPECT_TRUE(lines.contains(
        "You have been active for around 2 hours now, Rina. Let us do a tiny eye break: look out "
        "the window for 20 seconds, then we continue."));
    EXPECT_TRUE(
        lines.contains("It is 14:10, Rina. Quick care ping: sip water, roll your "
                       "shoulders, and blink slowly for half a minute."));
    EXPECT_TRUE(
        lines.contains("Friendly reminder after a long screen session, Rina: 2-minute "
                       "micro-break now will keep your focus sharper."));

    // Every line said recently: the one at the seed's start comes anyway.
    std::vector<std::string> said;
    for (const auto& c : en) said.push_back(c.line);
    EXPECT_EQ(select_wellness_break_line(config, profile, said), en.front());
}

TEST_F(WellnessReminder, UsesTheLocalZoneForMinuteAndTime) {
    // 07:10 UTC is 14:10 in a zone seven hours ahead.
    ScopedTimeZone ahead("WIB-7");
    config.language = "id";
    config.user_name.reset();
    at(utc(2025, 3, 10, 7, 10), minutes(130));
    const auto id = all_reminders(config, profile);
    ASSERT_EQ(id.size(), 4u);
    bool found = false;
    for (const auto& c : id) {
        found = found || c.line ==
                             "Sekarang jam 14.10, teman. Quick care dulu: minum air, putar "
                             "bahu, lalu kedip pelan setengah menit.";
    }
    EXPECT_TRUE(found);

    // 07:12 UTC is minute 12 locally as well; 07:40 in a zone of +05:30 is minute 10.
    at(utc(2025, 3, 10, 7, 12), minutes(130));
    EXPECT_FALSE(due());
    ScopedTimeZone half("IST-5:30");
    at(utc(2025, 3, 10, 7, 40), minutes(130));
    EXPECT_TRUE(due());
}

// ---- The poll command.

struct ProactivePoll : test::CompanionCommandTest {
    nlohmann::json poll(std::string_view args = "{}") {
        return ok_call("generate_proactive_event", args);
    }
    // Settled, with no remark made yet (a new store counts its creation as the last remark).
    void ready(std::uint32_t hunger = 80, std::uint32_t energy = 80) {
        settle(hunger, energy);
        edit([](BexoProfile& p) { p.last_nudge_at.clear(); });
    }
};

TEST_F(ProactivePoll, QuietBeforeOnboardingEvenWhenWaking) {
    ready();
    edit([](BexoProfile& p) { p.wake_pending = true; });
    const auto payload = poll();
    EXPECT_TRUE(payload["event"].is_null());
    EXPECT_EQ(payload["profile"]["wake_pending"], true);
    EXPECT_EQ(payload["profile"]["last_seen_at"], format_iso(now)) << "refreshed";
    EXPECT_TRUE(history().empty());
}

TEST_F(ProactivePoll, WakeGreetingIgnoresTheCooldownOnce) {
    onboard("en", "Rina");
    ready();
    edit([&](BexoProfile& p) {
        p.wake_pending = true;
        p.last_nudge_at = format_iso(now - seconds(30));
    });
    const auto greeting = poll();
    ASSERT_FALSE(greeting["event"].is_null());
    EXPECT_EQ(greeting["event"]["content"],
              "Hello Rina, I am awake again after resting. Thanks for waiting for me.");
    EXPECT_EQ(greeting["event"]["emotion"], "happy");
    EXPECT_EQ(greeting["profile"]["wake_pending"], false);
    EXPECT_EQ(greeting["profile"]["mood"], "happy");
    EXPECT_EQ(greeting["profile"]["last_nudge_at"], format_iso(now));

    advance(seconds(119));
    EXPECT_TRUE(poll()["event"].is_null());
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(ProactivePoll, WakeGreetingInIndonesianWithOverride) {
    onboard("en");
    ready();
    edit([](BexoProfile& p) { p.wake_pending = true; });
    const auto greeting = poll(R"({"languageOverride":"ID"})");
    EXPECT_EQ(greeting["event"]["content"],
              "Halo teman, aku sudah bangun lagi habis istirahat. Makasih udah nungguin aku.");
}

TEST_F(ProactivePoll, BusyPetStaysQuiet) {
    onboard("en");
    for (const char* activity : {"feeding", "resting", "forced_sleep"}) {
        ready();
        edit([&](BexoProfile& p) {
            p.activity_state = activity;
            p.activity_until = format_iso(now + seconds(90));
        });
        const auto payload = poll();
        EXPECT_TRUE(payload["event"].is_null()) << activity;
        EXPECT_EQ(payload["profile"]["activity_state"], activity);
    }
    EXPECT_TRUE(history().empty());
}

TEST_F(ProactivePoll, RemarksAreTwoMinutesApart) {
    onboard("en");
    ready();
    const auto first = poll();
    ASSERT_FALSE(first["event"].is_null());
    EXPECT_EQ(first["profile"]["last_nudge_at"], format_iso(now));
    EXPECT_EQ(first["profile"]["mood"], first["event"]["emotion"]);
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history()[0].content, first["event"]["content"]);

    advance(seconds(119));
    EXPECT_TRUE(poll()["event"].is_null());
    advance(seconds(1));
    const auto second = poll();
    ASSERT_FALSE(second["event"].is_null());
    EXPECT_NE(second["event"]["content"], first["event"]["content"]) << "no repeat";
    EXPECT_EQ(history().size(), 2u);
}

TEST_F(ProactivePoll, EachMilestoneIsCelebratedOnce) {
    onboard("en", "Rina");
    // A pet 45 days old that already celebrated its 30 days.
    born_at(now - std::chrono::hours(24 * 45));
    edit([&](BexoProfile& p) {
        p.conversation_count = 7;  // 7 mod 7 = 0 and the UTC seconds are a multiple of 3
        p.bond_level = 64;
        p.milestone_data = {"alive_1d", "alive_7d", "alive_30d", "celebrated_alive_30d"};
    });
    ready();

    const auto week = poll();
    EXPECT_EQ(week["event"]["content"],
              "Tiny celebration time, Rina. Today marks 7 days together between us. Kivoro feels "
              "grateful to keep growing with you. Bond: 64/100.");
    EXPECT_EQ(week["event"]["emotion"], "proud");
    EXPECT_EQ(week["profile"]["mood"], "proud");
    EXPECT_EQ(week["profile"]["milestone_data"].back(), "celebrated_alive_7d");

    advance(minutes(3));
    const auto first_day = poll();
    EXPECT_EQ(first_day["event"]["content"],
              "Tiny celebration time, Rina. Today marks our first day together between us. Kivoro "
              "feels grateful to keep growing with you. Bond: 64/100.");
    EXPECT_EQ(first_day["profile"]["milestone_data"].back(), "celebrated_alive_1d");

    advance(minutes(3));
    const auto after = poll();
    ASSERT_FALSE(after["event"].is_null());
    EXPECT_EQ(std::string(after["event"]["content"]).find("Tiny celebration"), std::string::npos);
    EXPECT_EQ(after["profile"]["milestone_data"].size(), 6u) << "no further flag";
}

TEST_F(ProactivePoll, WellnessReminderMarksItsOwnTime) {
    onboard("en");
    at(utc(2025, 3, 10, 16, 10));
    ready();
    edit([&](BexoProfile& p) { p.active_session_started_at = format_iso(now - minutes(125)); });
    const auto reminder = poll();
    ASSERT_FALSE(reminder["event"].is_null());
    EXPECT_EQ(reminder["profile"]["last_wellness_nudge_at"], format_iso(now));
    EXPECT_EQ(reminder["profile"]["last_nudge_at"], format_iso(now));

    // Three minutes later (minute 13, and the reminder is fresh) a catalogue remark comes.
    advance(minutes(3));
    const auto remark = poll();
    ASSERT_FALSE(remark["event"].is_null());
    EXPECT_EQ(remark["profile"]["last_wellness_nudge_at"],
              reminder["profile"]["last_wellness_nudge_at"]);
    EXPECT_EQ(remark["profile"]["last_nudge_at"], format_iso(now));
}

TEST_F(ProactivePoll, HungryPetAsksForFood) {
    onboard("id");
    ready(10, 80);
    const auto payload = poll();
    const std::set<std::string> very_hungry = {
        "Uh oh teman, aku lapar banget. Bisa kasih makan sekarang?",
        "teman, mode darurat lapar aktif. Meter perutku kedip-kedip.",
        "Aku butuh makan sekarang, teman. Habis di-feed aku langsung pulih.",
        "Panik kecil nih: aku super lapar, teman. Boleh feed dulu?",
        "Alert lapar, teman. Aku susah fokus kalau belum makan.",
    };
    EXPECT_TRUE(very_hungry.contains(payload["event"]["content"])) << payload["event"]["content"];
}

}  // namespace
}  // namespace kivoro
