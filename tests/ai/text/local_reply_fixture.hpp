#pragma once

// Local replies at a pinned local time (09:05 on a Monday, in UTC), with a pet at full needs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/pet_fixture.hpp"
#include "records/clock.hpp"
#include "records/records.hpp"

namespace kivoro::test {

struct LocalReplyTest : ::testing::Test {
    ScopedTimeZone zone{"UTC0"};
    ScopedClock clock{utc(2025, 3, 10, 9, 5)};
    AppConfig config;
    BexoProfile profile;
    std::vector<ChatMessage> history;

    LocalReplyTest() {
        profile.conversation_count = 3;
        profile.hunger = 100;
        profile.energy = 100;
    }

    void english() { config.language = "en"; }
    void indonesian() { config.language = "id"; }
    void at(int hour, int minute) { clock.set(utc(2025, 3, 10, hour, minute)); }

    void turn(const std::string& role, const std::string& content) {
        ChatMessage m;
        m.id = static_cast<std::int64_t>(history.size()) + 1;
        m.role = role;
        m.content = content;
        history.push_back(m);
    }
};

}  // namespace kivoro::test
