#pragma once

// Commands of the companion through the real command table, over a store whose clock is pinned
// and whose time zone is fixed; helpers to edit the pet and read the history.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command_fixture.hpp"
#include "db/history.hpp"
#include "db/pet_fixture.hpp"
#include "db/profile_store.hpp"
#include "db/settings.hpp"
#include "records/clock.hpp"

namespace kivoro::test {

// A Monday, 14:00 UTC (a whole minute, so the UTC seconds are a multiple of 60).
inline const TimePoint kCompanionStart = utc(2025, 3, 10, 14, 0, 0);

struct CompanionCommandTest : CommandFixture {
    // Both set before the base fixture creates the store.
    ScopedTimeZone zone{"UTC0"};
    ScopedClock clock{kCompanionStart};
    TimePoint now = kCompanionStart;

    void at(TimePoint t) {
        now = t;
        clock.set(t);
    }
    void advance(std::chrono::seconds s) { at(now + s); }

    // Completes onboarding with the given language and name; writes no message.
    void onboard(const std::string& language, std::optional<std::string> name = std::nullopt) {
        PreferencesInput prefs;
        prefs.language = language;
        prefs.user_name = std::move(name);
        auto done = db([&](Database& d) { return complete_onboarding(d, prefs); });
        ASSERT_TRUE(done.ok()) << done.error();
    }

    BexoProfile profile() {
        auto loaded = db([](Database& d) { return load_profile(d); });
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
        return loaded.ok() ? loaded.value() : BexoProfile{};
    }

    void edit(const std::function<void(BexoProfile&)>& change) {
        BexoProfile p = profile();
        change(p);
        auto stored = db([&](Database& d) { return persist_profile(d, p); });
        ASSERT_TRUE(stored.ok()) << stored.error();
    }

    // The pet's birth (the profile writer leaves created_at alone).
    void born_at(TimePoint t) {
        auto done = db([&](Database& d) {
            return d.execute("UPDATE bexo_profile SET created_at = ?1", format_iso(t));
        });
        ASSERT_TRUE(done.ok()) << done.error();
    }

    // An idle pet seen just now, with every decay mark and the session start now.
    void settle(std::uint32_t hunger = 80, std::uint32_t energy = 80) {
        edit([&](BexoProfile& p) {
            const std::string stamp = format_iso(now);
            p.last_seen_at = p.last_hunger_at = p.last_energy_at = p.last_level_decay_at = stamp;
            p.active_session_started_at = stamp;
            p.activity_state = "idle";
            p.activity_until.clear();
            p.hunger = hunger;
            p.energy = energy;
        });
    }

    void add_message(const std::string& role, const std::string& content) {
        auto added = db([&](Database& d) { return append_message(d, role, content, "happy"); });
        ASSERT_TRUE(added.ok()) << added.error();
    }

    std::vector<ChatMessage> history() {
        auto list = db([](Database& d) { return recent_messages(d, 1000); });
        EXPECT_TRUE(list.ok());
        return list.ok() ? list.value() : std::vector<ChatMessage>{};
    }

    // Calls a command that must succeed and parses its answer.
    nlohmann::json ok_call(std::string_view name, std::string_view args = "{}") {
        auto answer = call(name, args);
        EXPECT_TRUE(answer.ok()) << name << ": " << (answer.ok() ? "" : answer.error());
        if (!answer.ok()) return nullptr;
        return nlohmann::json::parse(answer.value());
    }

    // Leaves the database lock poisoned, as a block that threw while holding it would.
    void poison_lock() {
        auto status = state->db_conn.run_locked(
            [](Database&) -> Status<std::string> { throw std::runtime_error("boom"); });
        ASSERT_FALSE(status.ok());
        ASSERT_TRUE(state->db_conn.poisoned());
    }
};

}  // namespace kivoro::test
