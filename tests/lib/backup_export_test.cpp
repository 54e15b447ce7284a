/*
 * Checks an exported backup layer by layer, and which rows are left out when a store holds too
 * much. The BackupExport tests prepare a store on disk, export it, open the text again with the
 * fixture's open_backup and compare the result with the store. The clock is held at a fixed time
 * so that timestamps and nonces can be predicted, while the nonce counter belongs to no store, so
 * tests read it first and count from there. The BackupFitting tests need no store and call the
 * trimming and size functions directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup_fixture.hpp"
#include "db/profile_store.hpp"
#include "lib/backup/backup_export.hpp"
#include "lib/backup/backup_import.hpp"
#include "records/clock.hpp"
#include "records/message_bound.hpp"

namespace kivoro {
namespace {

using test::BackupStore;

const TimePoint kNoon = test::utc(2024, 5, 1, 12);

// Passes on the count in TimePoint's own unit without converting it, so a change of that unit
// would change the nonces expected below.
std::int64_t unix_nanos(TimePoint at) {
    return at.time_since_epoch().count();
}

// Uses EXPECT and returns an empty text on failure, because ASSERT works only in functions that
// return void. The caller goes on and may report further failures.
std::string export_ok(BackupStore& store) {
    auto text = export_local_backup(store.state());
    EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.error());
    return text.ok() ? text.value() : std::string();
}

BackupBlob blob_of(const test::OpenedBackup& opened) {
    auto blob = read_backup_blob_json(opened.plaintext);
    EXPECT_TRUE(blob.ok()) << (blob.ok() ? "" : blob.error());
    return blob.ok() ? blob.value() : BackupBlob{};
}

// The clock is declared first, so it is already fixed while the store sets up its schema, and it
// is released only after the store is gone.
class BackupExport : public ::testing::Test {
  protected:
    ScopedClock clock_{kNoon};
    BackupStore store_;
};

TEST_F(BackupExport, EmptyStoreGivesTheLayeredFormat) {
    const std::string text = export_ok(store_);
    ASSERT_TRUE(text.starts_with("KIVORO_BACKUP::"));

    // The body is pure Base64: alphabet characters, then at most two "=".
    const std::string body = text.substr(15);
    // Without padding, data_end is the body's length and the loop expects alphabet characters
    // throughout.
    const std::size_t padding = body.find('=');
    const std::size_t data_end = padding == std::string::npos ? body.size() : padding;
    EXPECT_LE(body.size() - data_end, 2u);
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') || c == '+' || c == '/';
        EXPECT_TRUE(i < data_end ? alphabet : c == '=') << "at " << i;
    }

    const test::OpenedBackup opened = test::open_backup(text);
    const BackupEnvelope& envelope = opened.envelope;
    // The first 42 characters run up to the opening quote of the nonce, which pins the order of
    // the first two fields as well as their names.
    EXPECT_EQ(to_json(envelope).substr(0, 42), R"({"format":"kivoro-backup-v1","nonce_b64":")");
    // Sixteen bytes are five groups of three and one byte over: six groups of four characters, 24
    // in all, the last ending in "==".
    EXPECT_EQ(envelope.nonce_b64.size(), 24u);
    EXPECT_TRUE(envelope.nonce_b64.ends_with("=="));
    EXPECT_EQ(opened.nonce.size(), 16u);
    // The checksum covers the plaintext, not the cipher; the comparison with the cipher's hash
    // below tells the two apart.
    EXPECT_EQ(envelope.checksum_hex, sha256_hex(opened.plaintext));
    EXPECT_EQ(envelope.checksum_hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(sha256_hex(opened.cipher), envelope.checksum_hex);
    // XOR with a keystream keeps the length, so no padding or header is hidden in the cipher.
    EXPECT_EQ(opened.cipher.size(), opened.plaintext.size());

    // Checking both ends of the plaintext fixes the order of the outer fields and shows that an
    // empty store still writes its two lists as [].
    EXPECT_TRUE(opened.plaintext.starts_with(R"({"format":"kivoro-backup-v1","created_at":")" +
                                             now_iso() + R"(","config":{"language":"id",)"))
        << opened.plaintext;
    EXPECT_TRUE(opened.plaintext.ends_with(R"(,"messages":[],"memories":[],"bond_scale":100})"))
        << opened.plaintext;

    const BackupBlob blob = blob_of(opened);
    auto stored = store_.with([](Database& db) -> DbResult<std::pair<AppConfig, WindowSettings>> {
        auto config = load_app_config(db);
        if (!config.ok()) return fail(config.error());
        auto settings = load_settings(db);
        if (!settings.ok()) return fail(settings.error());
        return std::pair{config.value(), settings.value()};
    });
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(blob.config, stored->first);
    EXPECT_EQ(blob.settings, stored->second);
}

TEST_F(BackupExport, NonceComesFromTheCounterAndTheClock) {
    // Peeking does not use up a value. With N read here, the first export must use N, the second N
    // + 1, and the peek after both must give N + 2.
    const std::uint64_t counter = peek_backup_nonce_counter();
    const test::OpenedBackup first = test::open_backup(export_ok(store_));
    EXPECT_EQ(first.nonce, derive_backup_nonce(counter, unix_nanos(kNoon)));

    // One millisecond is enough to change created_at as well, so the written time must carry
    // fractions of a second.
    const TimePoint later = kNoon + std::chrono::milliseconds(1);
    clock_.set(later);
    const test::OpenedBackup second = test::open_backup(export_ok(store_));
    EXPECT_EQ(second.nonce, derive_backup_nonce(counter + 1, unix_nanos(later)));
    EXPECT_EQ(peek_backup_nonce_counter(), counter + 2);

    EXPECT_NE(first.envelope.nonce_b64, second.envelope.nonce_b64);
    EXPECT_NE(first.envelope.cipher_b64, second.envelope.cipher_b64);
    EXPECT_NE(blob_of(first).created_at, blob_of(second).created_at);
    EXPECT_EQ(first.envelope.checksum_hex, sha256_hex(first.plaintext));
    EXPECT_EQ(second.envelope.checksum_hex, sha256_hex(second.plaintext));
}

// Same clock and counter give the same nonce, so a counter that did not move would repeat the
// keystream.
TEST_F(BackupExport, TwoExportsAtOneInstantStillDiffer) {
    const test::OpenedBackup first = test::open_backup(export_ok(store_));
    const test::OpenedBackup second = test::open_backup(export_ok(store_));
    // With equal plaintexts, the difference between the ciphers can come only from the nonce.
    EXPECT_EQ(first.plaintext, second.plaintext);
    EXPECT_NE(first.nonce, second.nonce);
    EXPECT_NE(first.cipher, second.cipher);
}

TEST_F(BackupExport, StoresThePetsCatchUp) {
    clock_.set(kNoon + std::chrono::hours(6));
    const BackupBlob blob = blob_of(test::open_backup(export_ok(store_)));

    // Read after the export: the profile brought up to date must have been saved to the store, not
    // just written into the backup.
    auto stored = store_.with([](Database& db) { return load_profile(db); });
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(blob.profile, stored.value());
    EXPECT_LT(blob.profile.hunger, 85u);  // six hours of decay
    EXPECT_EQ(blob.profile.last_seen_at, now_iso());
}

TEST_F(BackupExport, RowsComeInIdOrderWithEveryField) {
    test::fill_store(store_);
    // Deleting the middle row leaves ids 1 and 3, so an export that renumbered rows or took the
    // position for the id would be caught.
    store_.exec("DELETE FROM messages WHERE id = 2");
    const BackupBlob blob = blob_of(test::open_backup(export_ok(store_)));

    const std::vector<ChatMessage> messages = test::all_messages(store_);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(blob.messages, messages);
    EXPECT_EQ(blob.messages[1].id, 3);
    EXPECT_EQ(blob.memories, test::all_memories(store_));
    ASSERT_EQ(blob.memories.size(), 2u);
    // Exact equality is intended: the double must survive being written as JSON text and read
    // back.
    EXPECT_EQ(blob.memories[0].importance_score, 0.95);
    EXPECT_EQ(blob.config.user_name, "Rina");
    EXPECT_EQ(blob.settings.position_x, -120);
    EXPECT_EQ(blob.profile.milestone_data, (std::vector<std::string>{"alive_1d", "first_chat"}));
}

TEST_F(BackupExport, KeepsOnlyWhatAnImportAccepts) {
    // Three messages and two memories more than the export keeps. The numbers in the contents show
    // which rows were left out.
    store_.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5003) "
        "INSERT INTO messages (role, content, emotion, created_at) "
        "SELECT 'user', 'message ' || i, 'thinking', 't' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4002) "
        "INSERT INTO memories (memory_type, content, importance_score, created_at, updated_at) "
        "SELECT 'fact', 'memory ' || i, 0.5, 't', 't' FROM n;");
    const BackupBlob blob = blob_of(test::open_backup(export_ok(store_)));

    ASSERT_EQ(blob.messages.size(), 5000u);
    // Of 5003 messages the newest 5000 stay, so the first id is 5003 - 5000 + 1 = 4. In the same
    // way 4002 memories start at number 3.
    EXPECT_EQ(blob.messages.front().id, 4);
    EXPECT_EQ(blob.messages.back().id, 5003);
    ASSERT_EQ(blob.memories.size(), 4000u);
    EXPECT_EQ(blob.memories.front().content, "memory 3");
    EXPECT_EQ(blob.memories.back().content, "memory 4002");
    EXPECT_EQ(store_.integer("SELECT COUNT(*) FROM messages"), 5003);  // the store keeps all
}

TEST_F(BackupExport, HugeHistoryLeavesOutOldestMessagesAndStaysImportable) {
    // 700 turns at the full bound of 32,000 characters: more than the payload takes.
    const std::string big(kMaxMessageChars - 8, 'x');
    constexpr int kTurns = 700;
    store_.with([&](Database& db) -> DbStatus {
        for (int i = 1; i <= kTurns; ++i) {
            auto added = append_message(db, "user", std::to_string(i) + big, "thinking");
            if (!added.ok()) return fail(added.error());
        }
        return {};
    });
    const std::string text = export_ok(store_);
    auto envelope_json = base64_decode(std::string_view(text).substr(15));
    ASSERT_TRUE(envelope_json);
    // The limit applies to the envelope JSON, before the outer Base64 and the prefix make the text
    // longer.
    EXPECT_LE(envelope_json->size(), kMaxBackupPayloadBytes);

    // Importing into a second store proves that the trimmed text is accepted and shows which turns
    // arrived, as the import keeps their ids.
    BackupStore fresh;
    test::FakeWindow window;
    auto imported = import_local_backup(fresh.state(), window.env(), text);
    ASSERT_TRUE(imported.ok()) << imported.error();
    std::vector<std::int64_t> ids;
    for (const ChatMessage& m : test::all_messages(fresh)) ids.push_back(m.id);
    // The newest turns, none skipped in between, and not all of them.
    ASSERT_FALSE(ids.empty());
    // Fewer than all turns must arrive, or the test would not have reached the size limit at all.
    EXPECT_LT(ids.size(), static_cast<std::size_t>(kTurns));
    EXPECT_EQ(ids.back(), kTurns);
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1);
}

TEST_F(BackupExport, UnreadableRowFailsWithTheStoreErrorAndTakesNoCounter) {
    // A messages table from a file whose columns allow NULL.
    BackupStore loose(
        "CREATE TABLE messages (id INTEGER PRIMARY KEY AUTOINCREMENT, role TEXT, content TEXT, "
        "emotion TEXT, created_at TEXT);"
        "INSERT INTO messages (role, content, emotion, created_at) VALUES ('user', NULL, 'x', "
        "'t');");
    // The counter must stand still on failure: the rows have to be read before a nonce is taken.
    const std::uint64_t counter = peek_backup_nonce_counter();
    auto text = export_local_backup(loose.state());
    ASSERT_FALSE(text.ok());
    // The index counts from 0, so content is column 2 after id and role.
    EXPECT_EQ(text.error(), "Invalid column type Null at index: 2, name: content");
    EXPECT_EQ(peek_backup_nonce_counter(), counter);
}

TEST_F(BackupExport, PoisonedLockFailsBeforeAnyRead) {
    // This leaves the lock poisoned for the rest of the test, so no later step may go through the
    // store's usual helpers.
    store_.poison();
    const std::uint64_t counter = peek_backup_nonce_counter();
    auto text = export_local_backup(store_.state());
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "failed to lock local database");
    EXPECT_EQ(peek_backup_nonce_counter(), counter);
}

// Fitting against a small limit: oldest messages go first, then oldest memories.
TEST(BackupFitting, LeavesOutOldestRowsUntilTheEnvelopeFits) {
    BackupBlob full;
    full.format = std::string(kBackupFormatTag);
    // Each row gets a letter of its own, so dropping the wrong one shows in the comparison. With
    // 300 characters a row, neighbouring trims also lie far apart in size.
    for (int i = 1; i <= 4; ++i) {
        full.messages.push_back({i, "user", std::string(300, 'a' + i), "thinking", "t"});
    }
    for (int i = 1; i <= 2; ++i) {
        full.memories.push_back({"fact", std::string(300, 'p' + i), 0.5, "t", "t"});
    }
    // Rows are erased from the front, where the oldest ones stand.
    const auto trimmed = [&](std::size_t messages_dropped, std::size_t memories_dropped) {
        BackupBlob b = full;
        b.messages.erase(b.messages.begin(), b.messages.begin() + messages_dropped);
        b.memories.erase(b.memories.begin(), b.memories.begin() + memories_dropped);
        return b;
    };
    // Limits are given in envelope bytes, so the length of the JSON is first converted to the size
    // of the envelope around it.
    const auto limit_for = [&](const BackupBlob& b) {
        return backup_envelope_size(to_json(b).size());
    };

    struct Case {
        std::size_t limit;
        std::size_t messages_dropped;
        std::size_t memories_dropped;
    };
    // The limit is inclusive: a blob that fits exactly stays whole, and one byte less costs one
    // more row. One byte below the size with three messages gone drops the fourth; one byte below
    // the size with all four gone takes the first memory.
    const Case cases[] = {
        {limit_for(full), 0, 0},
        {limit_for(full) - 1, 1, 0},
        {limit_for(trimmed(1, 0)), 1, 0},
        {limit_for(trimmed(1, 0)) - 1, 2, 0},
        {limit_for(trimmed(4, 0)), 4, 0},
        {limit_for(trimmed(3, 0)) - 1, 4, 0},
        {limit_for(trimmed(4, 0)) - 1, 4, 1},
        {limit_for(trimmed(4, 2)), 4, 2},
    };
    for (const Case& c : cases) {
        // The call trims its argument in place, so every case starts from a new copy and checks
        // both the blob and the returned text.
        BackupBlob blob = full;
        auto plaintext = write_fitting_backup_plaintext(blob, c.limit);
        ASSERT_TRUE(plaintext.ok()) << c.limit;
        const BackupBlob expected = trimmed(c.messages_dropped, c.memories_dropped);
        EXPECT_EQ(blob, expected) << c.limit;
        EXPECT_EQ(plaintext.value(), to_json(expected));
        EXPECT_LE(backup_envelope_size(plaintext->size()), c.limit);
    }

    BackupBlob blob = full;
    // One byte less than the envelope without any rows: nothing is left to drop, so the call must
    // fail.
    auto too_small = write_fitting_backup_plaintext(blob, limit_for(trimmed(4, 2)) - 1);
    ASSERT_FALSE(too_small.ok());
    EXPECT_EQ(too_small.error(), "backup payload is too large");
}

TEST(BackupFitting, EnvelopeSizeMatchesTheWrittenEnvelope) {
    // Sizes 0 to 3 cover each remainder that Base64 treats differently, including the step to a
    // second group. The nonce has 16 bytes because the size calculation counts on that length.
    for (std::size_t size : {0u, 1u, 2u, 3u, 100u}) {
        const std::string text = encode_backup_text(std::string(size, 'z'), std::string(16, 'n'));
        auto envelope_json = base64_decode(std::string_view(text).substr(15));
        ASSERT_TRUE(envelope_json);
        EXPECT_EQ(envelope_json->size(), backup_envelope_size(size)) << size;
    }
    // A fixed number guards against both sides being wrong together: 24 characters of nonce, 64 of
    // checksum and 78 of field names, format tag and punctuation make 166.
    EXPECT_EQ(backup_envelope_size(0), 166u);
}

}  // namespace
}  // namespace kivoro
