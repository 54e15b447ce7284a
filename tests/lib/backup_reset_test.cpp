/*
 * Checks that resetting the local account empties the store, seeds one default settings row and
 * one newborn profile, and sets up the window. The tests share a fixture with a pinned clock, a
 * backup store and a fake window that records its calls as strings. Where the reset must fail, a
 * dump of the store from before is compared with one from after, and no window call may have been
 * made. A window that fails or is absent leaves the reset successful.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup_fixture.hpp"
#include "lib/backup/account_reset.hpp"
#include "records/clock.hpp"

namespace kivoro {
namespace {

using test::BackupStore;
using test::FakeWindow;

class AccountReset : public ::testing::Test {
  protected:
    ScopedClock clock_{test::utc(2024, 5, 1, 12)};
    BackupStore store_;
    FakeWindow window_;
};

TEST_F(AccountReset, StartsOverWithANewbornPet) {
    test::fill_store(store_);
    // Moves the clock off the fixture's 1 May start, so a creation time kept from then would fail
    // the created_at check.
    clock_.set(test::utc(2024, 6, 10, 9));  // weeks later

    auto payload = reset_local_account(store_.state(), window_.env());
    ASSERT_TRUE(payload.ok()) << payload.error();

    EXPECT_TRUE(payload->onboarding_needed);
    EXPECT_TRUE(payload->recent_messages.empty());
    // Every preference returns to its default but the language the person uses.
    AppConfig defaults;
    defaults.language = "en";
    EXPECT_EQ(payload->config, defaults);
    EXPECT_EQ(payload->settings.width, 240u);
    EXPECT_EQ(payload->settings.position_x, 80);
    EXPECT_TRUE(payload->settings.always_on_top);
    const BexoProfile& pet = payload->profile;
    EXPECT_EQ(pet.created_at, now_iso());
    EXPECT_EQ(pet.days_alive, 1u);
    EXPECT_EQ(pet.level, 1u);
    EXPECT_EQ(pet.bond_level, 0u);
    EXPECT_EQ(pet.conversation_count, 0u);
    EXPECT_EQ(pet.growth_stage, "newborn");
    // The day of creation counts as day 1, so the one-day milestone is already reached at reset.
    EXPECT_EQ(pet.milestone_data, std::vector<std::string>{"alive_1d"});

    EXPECT_EQ(store_.integer("SELECT COUNT(*) FROM messages"), 0);
    EXPECT_EQ(store_.integer("SELECT COUNT(*) FROM memories"), 0);
    EXPECT_EQ(store_.integer("SELECT COUNT(*) FROM action_rate_limits"), 0);  // play count restarts
    EXPECT_EQ(store_.integer("SELECT COUNT(*) FROM settings"), 1);
    EXPECT_EQ(store_.integer("SELECT COUNT(*) FROM bexo_profile"), 1);

    // Comparing the whole list fixes the order and number of calls too: the minimum size comes
    // before the size.
    EXPECT_EQ(window_.calls, (std::vector<std::string>{"min 200x206", "size 240x240",
                                                       "position 80,80", "on_top 1"}));
}

// Emptying and seeding are one transaction: a failed seed leaves the old data in place.
TEST_F(AccountReset, FailedSeedingChangesNothing) {
    test::fill_store(store_);
    // In SQLite, ABORT undoes just the failing statement, so the unchanged dump below depends on
    // the reset rolling back its earlier deletes.
    store_.exec(
        "CREATE TRIGGER refuse_seed BEFORE INSERT ON bexo_profile "
        "BEGIN SELECT RAISE(ABORT, 'seed refused'); END;");
    const std::string before = store_.dump();

    auto payload = reset_local_account(store_.state(), window_.env());
    ASSERT_FALSE(payload.ok());
    EXPECT_EQ(payload.error(), "seed refused");
    EXPECT_EQ(store_.dump(), before);
    EXPECT_TRUE(window_.calls.empty());
}

TEST_F(AccountReset, PoisonedLockChangesNothing) {
    test::fill_store(store_);
    const std::string before = store_.dump();
    store_.poison();

    auto payload = reset_local_account(store_.state(), window_.env());
    ASSERT_FALSE(payload.ok());
    EXPECT_EQ(payload.error(), "failed to lock local database");
    // Must match the dump taken before poison(), here read through dump_from_file.
    EXPECT_EQ(store_.dump_from_file(), before);
    EXPECT_TRUE(window_.calls.empty());
}

TEST_F(AccountReset, FailingOrMissingWindowIsIgnored) {
    window_.fail_at = "min";
    auto payload = reset_local_account(store_.state(), window_.env());
    ASSERT_TRUE(payload.ok()) << payload.error();
    // The failing call is still recorded, and the size, position and on_top calls after it are
    // skipped.
    EXPECT_EQ(window_.calls, std::vector<std::string>{"min 200x206"});

    EXPECT_TRUE(reset_local_account(store_.state(), test::env_without_window()).ok());
}

}  // namespace
}  // namespace kivoro
