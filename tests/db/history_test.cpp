#include "db/history.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pet_fixture.hpp"
#include "records/message_bound.hpp"

namespace kivoro {
namespace {

using namespace std::chrono_literals;
using test::PetStore;
using test::utc;

std::vector<std::int64_t> ids_of(const std::vector<ChatMessage>& messages) {
    std::vector<std::int64_t> ids;
    for (const ChatMessage& m : messages) ids.push_back(m.id);
    return ids;
}

std::vector<std::int64_t> id_range(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> ids;
    for (std::int64_t i = first; i <= last; ++i) ids.push_back(i);
    return ids;
}

TEST(AppendMessage, ReturnsTheStoredRowWithItsIdAndTime) {
    PetStore store(utc(2026, 3, 1, 9, 5, 7) + 250ms);
    auto first = append_message(store.db, "user", "halo", "thinking");
    ASSERT_TRUE(first.ok()) << first.error().display();
    store.advance(1s);
    auto second = append_message(store.db, "assistant", "", "happy");
    ASSERT_TRUE(second.ok());

    EXPECT_EQ(first.value(),
              (ChatMessage{1, "user", "halo", "thinking", "2026-03-01T09:05:07.250+00:00"}));
    EXPECT_EQ(second->id, 2);
    EXPECT_EQ(second->created_at, "2026-03-01T09:05:08.250+00:00");

    auto stored = recent_messages(store.db, 10);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value(), (std::vector<ChatMessage>{first.value(), second.value()}))
        << "an empty content is stored like any other";
}

TEST(AppendMessage, IdsKeepGrowingAfterTheHistoryWasEmptied) {
    PetStore store(utc(2026, 3, 1));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(append_message(store.db, "user", "x", "thinking").ok());
    test::exec_ok(store.db, "DELETE FROM messages");
    auto next = append_message(store.db, "user", "again", "thinking");
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next->id, 4);
}

TEST(RecentMessages, NewestTurnsOldestFirst) {
    struct Case {
        int stored;
        std::uint32_t limit;
        std::vector<std::int64_t> ids;
    };
    const Case cases[] = {
        {30, 24, id_range(7, 30)},
        {5, 24, id_range(1, 5)},
        {0, 24, {}},
        {3, 0, {}},
    };
    for (const Case& c : cases) {
        PetStore store(utc(2026, 3, 1));
        for (int i = 0; i < c.stored; ++i) {
            ASSERT_TRUE(append_message(store.db, i % 2 ? "assistant" : "user",
                                       "turn " + std::to_string(i + 1), "idle")
                            .ok());
        }
        auto recent = recent_messages(store.db, c.limit);
        ASSERT_TRUE(recent.ok()) << recent.error().display();
        EXPECT_EQ(ids_of(recent.value()), c.ids) << c.stored << " turns, limit " << c.limit;
        if (!recent->empty()) {
            EXPECT_EQ(recent->back().content, "turn " + std::to_string(c.stored));
        }
    }
}

TEST(RecentMessages, OrdersByIdNotByTime) {
    PetStore store(utc(2026, 3, 1, 12));
    ASSERT_TRUE(append_message(store.db, "user", "later clock", "thinking").ok());
    store.at(utc(2026, 3, 1, 8));  // the clock went back
    ASSERT_TRUE(append_message(store.db, "assistant", "earlier clock", "idle").ok());
    auto recent = recent_messages(store.db, 1);
    ASSERT_TRUE(recent.ok());
    ASSERT_EQ(recent->size(), 1u);
    EXPECT_EQ(recent->front().content, "earlier clock");
}

TEST(RecentMessages, AnUnreadableRowFailsTheWholeCall) {
    PetStore store(utc(2026, 3, 1));
    ASSERT_TRUE(append_message(store.db, "user", "fine", "thinking").ok());
    test::exec_ok(store.db,
                  "INSERT INTO messages (role, content, emotion, created_at) "
                  "VALUES ('user', CAST(X'00' AS BLOB), 'idle', '')");
    auto recent = recent_messages(store.db, 5);
    ASSERT_FALSE(recent.ok());
    EXPECT_NE(recent.error().display().find("Invalid column type"), std::string::npos)
        << recent.error().display();
}

TEST(AppendMessage, LongTextsAreStoredAndReadAtTheBound) {
    PetStore store(utc(2026, 3, 1));
    auto stored = append_message(store.db, "assistant", std::string(5'000'000, 'x'), "happy");
    ASSERT_TRUE(stored.ok()) << stored.error().display();
    EXPECT_EQ(stored->content, std::string(kMaxMessageChars - 1, 'x') + "…");
    EXPECT_EQ(test::query_int(store.db, "SELECT length(content) FROM messages"),
              static_cast<std::int64_t>(kMaxMessageChars));

    // A turn stored whole by an earlier version is read at the bound as well.
    test::exec_ok(store.db,
                  "INSERT INTO messages (role, content, emotion, created_at) "
                  "VALUES ('assistant', printf('%.1000000c', 'y'), 'idle', '')");
    auto recent = recent_messages(store.db, 5);
    ASSERT_TRUE(recent.ok()) << recent.error().display();
    ASSERT_EQ(recent->size(), 2u);
    EXPECT_EQ((*recent)[1].content, std::string(kMaxMessageChars - 1, 'y') + "…");
}

}  // namespace
}  // namespace kivoro
