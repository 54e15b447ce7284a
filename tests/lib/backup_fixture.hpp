/*
 * Lets a backup test prepare a store, take a backup text apart or build one, and compare what came
 * out. BackupStore owns a temporary folder and the AppState over the database in it; its SQL
 * helpers go through with, which takes the store's lock, while dump_from_file opens the file
 * separately and so still works after poison. open_backup removes the layers of a text one by one,
 * and seal_plaintext puts them on again, so a test can hand the importer content of its own
 * making. fill_store supplies the sample data, and all_messages and all_memories read rows back
 * for comparison.
 */
#pragma once

// Shared helpers of the backup tests: a store around a real SQLite file with the schema, a fake
// main window that records what it is told, and a dump of every table to show "nothing
// changed".

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/history.hpp"
#include "db/memories.hpp"
#include "db/schema.hpp"
#include "db/settings.hpp"
#include "db/sqlite.hpp"
#include "db/store_fixture.hpp"
#include "lib/app/app_state.hpp"
#include "lib/backup/backup_format.hpp"
#include "lib/backup/backup_scramble.hpp"
#include "lib/commands/command_dispatch.hpp"
#include "lib/window/window_handle.hpp"
#include "records/base64.hpp"
#include "records/json.hpp"
#include "support/temp_dir.hpp"

namespace kivoro::test {

// The dump follows this order. A table missing from the list is not compared, so a new table has
// to be added here for changes in it to be noticed.
inline constexpr std::string_view kAllTables[] = {"settings", "bexo_profile", "messages",
                                                  "memories", "action_rate_limits"};

// A store on disk. `before_schema` runs on the fresh connection ahead of init_schema.
class BackupStore {
  public:
    // Failures throw because ASSERT cannot be used in a constructor; a test must not go on with a
    // half-built store.
    explicit BackupStore(std::string_view before_schema = {}) {
        auto db = Database::open(dir_ / "poddo.sqlite3");
        if (!db.ok()) throw std::runtime_error(db.error().display());
        if (!before_schema.empty()) {
            if (auto done = db->exec(before_schema); !done.ok()) {
                throw std::runtime_error(done.error().display());
            }
        }
        if (auto done = init_schema(*db); !done.ok()) {
            throw std::runtime_error(done.error().display());
        }
        // state_ is filled last, once the schema is ready, and the connection moves into it, so db
        // must not be used afterwards.
        state_ = std::make_unique<AppState>(std::move(db).value(), AiConfig{});
    }

    AppState& state() { return *state_; }
    const std::filesystem::path& dir() const { return dir_.path(); }

    // Runs `block` under the lock and fails the test on an error.
    template <class Fn>
    auto with(Fn&& block) {
        // The failed result is still returned after it has been reported, so callers must check
        // ok() before they read the value.
        auto result = with_db(*state_, std::forward<Fn>(block));
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
        return result;
    }

    void exec(std::string_view sql) {
        // The result can be dropped because with has already reported a failure to the test.
        with([&](Database& db) { return db.exec(sql); });
    }

    std::optional<std::string> text(std::string_view sql) {
        auto r = with([&](Database& db) -> Result<std::optional<std::string>> {
            return query_text(db, sql);
        });
        return r.ok() ? r.value() : std::nullopt;
    }

    std::int64_t integer(std::string_view sql) {
        auto r = with([&](Database& db) -> Result<std::int64_t> { return query_int(db, sql); });
        // The -1 only lets the test run on: a failed query has been reported by then, which tells
        // it apart from a stored -1.
        return r.ok() ? r.value() : -1;
    }

    double real(std::string_view sql) {
        auto r = with([&](Database& db) -> Result<double> { return query_real(db, sql); });
        return r.ok() ? r.value() : -1;
    }

    // Every row of every table, as text.
    std::string dump() {
        auto r = with([](Database& db) { return dump_tables(db); });
        return r.ok() ? r.value() : std::string();
    }

    // The same through a connection of its own, for when the shared lock is poisoned.
    std::string dump_from_file() {
        // Errors come back as the text itself, so comparing with an earlier good dump fails and
        // shows the reason.
        auto db = Database::open(dir_ / "poddo.sqlite3");
        if (!db.ok()) return "open failed: " + db.error().display();
        auto r = dump_tables(*db);
        return r.ok() ? r.value() : r.error().display();
    }

    static DbResult<std::string> dump_tables(Database& db) {
        std::string out;
        for (std::string_view table : kAllTables) {
            // Sorting by rowid makes the text depend on the content alone, so equal stores give
            // equal dumps.
            auto st = db.prepare("SELECT * FROM " + std::string(table) + " ORDER BY rowid");
            if (!st.ok()) return fail(st.error());
            out += std::string(table) + ":\n";
            for (;;) {
                auto more = st->step();
                if (!more.ok()) return fail(more.error());
                if (!more.value()) break;
                for (int i = 0; i < st->column_count(); ++i) {
                    // The pointer is valid only until the next step, so its text is copied at
                    // once. SQL NULL gives a null pointer: a row of 1, user and NULL becomes
                    // 1|user|NULL|.
                    const unsigned char* value = sqlite3_column_text(st->handle(), i);
                    out += value ? reinterpret_cast<const char*>(value) : "NULL";
                    out += '|';
                }
                out += '\n';
            }
        }
        return out;
    }

    void poison() {
        // Calls with_db directly, since with would report the intended failure as a test failure.
        // The exception does not leave with_db: it comes back as an error and the lock stays
        // poisoned.
        auto aborted = with_db(
            *state_, [](Database&) -> DbStatus { throw std::runtime_error("block aborted"); });
        ASSERT_FALSE(aborted.ok());
        ASSERT_TRUE(state_->db_conn.poisoned());
    }

  private:
    // Members are destroyed in reverse order, so the state and its connection go before the folder
    // that holds the database file. The constructor also relies on dir_ being there first.
    TempDir dir_;
    std::unique_ptr<AppState> state_;
};

// A main window that writes down each call; `fail_at` names a call that fails.
struct FakeWindow {
    std::vector<std::string> calls;
    std::string fail_at;

    Status<std::string> record(std::string call, std::string_view kind) {
        // The call is noted before it can fail, so a refused call appears in the list too.
        calls.push_back(std::move(call));
        // fail_at is compared with the kind, such as "size", not with the full text "size
        // 320x400". Left at its default it matches none of the kinds used below.
        if (kind == fail_at) return fail(window_runtime_error("window refused " + fail_at));
        return {};
    }

    // The functions hold a pointer to this object, so it must stay in place and outlive each
    // handle made from it.
    WindowHandle handle() {
        WindowHandle w;
        w.set_min_size = [this](PhysicalSize s) {
            return record("min " + std::to_string(s.width) + "x" + std::to_string(s.height), "min");
        };
        w.set_size = [this](PhysicalSize s) {
            return record("size " + std::to_string(s.width) + "x" + std::to_string(s.height),
                          "size");
        };
        w.set_position = [this](PhysicalPosition p) {
            return record("position " + std::to_string(p.x) + "," + std::to_string(p.y),
                          "position");
        };
        w.set_always_on_top = [this](bool on) {
            return record(std::string("on_top ") + (on ? "1" : "0"), "on_top");
        };
        return w;
    }

    MainWindowLookup env() {
        // Each lookup builds a new handle, but they all write to the same list, so calls stays in
        // order across lookups.
        return [this]() -> std::optional<WindowHandle> { return handle(); };
    }
};

// For tests in which no main window can be found.
inline MainWindowLookup env_without_window() {
    return []() -> std::optional<WindowHandle> { return std::nullopt; };
}

// The layers of a backup text, opened with the format's own functions.
struct OpenedBackup {
    // nonce and cipher hold the decoded bytes; the envelope keeps their Base64 form.
    BackupEnvelope envelope;
    std::string nonce;
    std::string cipher;
    std::string plaintext;
};

// A layer that cannot be read is reported, and the layers below it stay empty. The checksum is not
// compared here, so tests that care about it do so themselves.
inline OpenedBackup open_backup(std::string_view text) {
    OpenedBackup opened;
    EXPECT_TRUE(text.starts_with(kBackupPrefix));
    // The prefix check above does not stop the function, and removing more characters than the
    // text has would be undefined, hence the min.
    text.remove_prefix(std::min(text.size(), kBackupPrefix.size()));
    auto envelope_json = base64_decode(text);
    EXPECT_TRUE(envelope_json.has_value());
    if (!envelope_json) return opened;
    auto envelope = read_backup_envelope_json(*envelope_json);
    EXPECT_TRUE(envelope.ok()) << (envelope.ok() ? "" : envelope.error());
    if (!envelope.ok()) return opened;
    opened.envelope = envelope.value();
    opened.nonce = base64_decode(opened.envelope.nonce_b64).value_or("");
    opened.cipher = base64_decode(opened.envelope.cipher_b64).value_or("");
    // XOR undoes itself, so the function that made the cipher also recovers the plaintext, given
    // the same nonce.
    opened.plaintext = xor_with_backup_keystream(opened.cipher, opened.nonce);
    return opened;
}

// A backup text around any envelope JSON.
inline std::string wrap_envelope_json(std::string_view envelope_json) {
    return std::string(kBackupPrefix) + base64_encode(envelope_json);
}

// A backup text around any plaintext, with the right checksum unless one is given.
inline std::string seal_plaintext(std::string_view plaintext,
                                  std::optional<std::string> checksum = std::nullopt,
                                  std::string nonce = std::string(16, '\x07')) {
    // The default nonce is fixed, so one plaintext gives the same text each time. A given checksum
    // is taken as it is, which lets a test build a backup whose checksum does not match.
    BackupEnvelope envelope{std::string(kBackupFormatTag), base64_encode(nonce),
                            checksum.value_or(sha256_hex(plaintext)),
                            base64_encode(xor_with_backup_keystream(plaintext, nonce))};
    return wrap_envelope_json(to_json(envelope));
}

// A store with something in every table: finished onboarding, moved window, a few turns, two
// memories, a pet with progress and a used play window.
inline void fill_store(BackupStore& store) {
    // Everything runs in one block under the lock. The first failing step ends it, and with
    // reports that error to the test.
    store.with([](Database& db) -> DbStatus {
        PreferencesInput p;
        p.language = "en";
        p.user_name = "Rina";
        p.user_about = "likes jasmine tea";
        p.poddo_name = "Momo";
        p.muted = true;
        p.sound_effects_enabled = false;
        p.voice_profile = "robot_m2";
        p.personality_style = "work";
        p.communication_style = "formal";
        p.mic_input_device_id = "mic-1";
        p.speaker_output_device_id = "speaker-2";
        p.output_volume = 0.4;
        p.speech_rate = 1.3;
        p.auto_start = true;
        if (auto done = complete_onboarding(db, p); !done.ok()) return fail(done.error());
        WindowSettings look;
        look.always_on_top = false;
        look.scale = 1.5;
        look.opacity = 0.8;
        // The negative x position is deliberate sample data: a sign lost on the way through a
        // backup would show.
        if (auto done = save_settings(db, look, -120, 40, 320, 400); !done.ok()) return done;
        // The contents include a four-byte emoji, a line break and double quotes, which must
        // survive JSON escaping and the byte-wise cipher.
        const std::pair<const char*, const char*> turns[] = {
            {"user", "halo Momo, apa kabar?"},
            {"assistant", "Baik! Kamu gimana? \xF0\x9F\x98\x8A"},
            {"user", "line one\nline \"two\""},
        };
        for (const auto& [role, content] : turns) {
            // Only the first letter of the role decides the emotion: user turns get thinking, the
            // assistant's get happy.
            auto added = append_message(db, role, content, role[0] == 'u' ? "thinking" : "happy");
            if (!added.ok()) return fail(added.error());
        }
        if (auto done = insert_memory(db, "identity", "User preferred name: Rina", 0.95);
            !done.ok()) {
            return done;
        }
        if (auto done = insert_memory(db, "habit:tea", "Drinks tea at 4 pm", 0.5); !done.ok()) {
            return done;
        }
        // Written as plain SQL to set exact progress values. The UPDATE needs the profile row with
        // id 1 to exist already; without it nothing would change and no error would be raised.
        return db.exec(
            "UPDATE bexo_profile SET bond_level = 42, level = 3, level_xp = 50, "
            "conversation_count = 7, active_days = 2, "
            "milestone_data = '[\"alive_1d\",\"first_chat\"]' WHERE id = 1;"
            "INSERT INTO action_rate_limits (action, window_started_at, window_count) "
            "VALUES ('play', '2024-05-01T11:30:00+00:00', 3);");
    });
}

inline std::vector<ChatMessage> all_messages(BackupStore& store) {
    // The limit is far above the number of rows the tests create, so it stands for no limit.
    auto r = store.with([](Database& db) { return recent_messages(db, 1'000'000); });
    return r.ok() ? r.value() : std::vector<ChatMessage>{};
}

inline std::vector<BackupMemoryRow> all_memories(BackupStore& store) {
    auto r = store.with([](Database& db) -> DbResult<std::vector<BackupMemoryRow>> {
        // The columns are listed in the order of BackupMemoryRow's members, because the row is
        // filled by position below; change both together.
        auto st = db.prepare(
            "SELECT memory_type, content, importance_score, created_at, updated_at FROM memories "
            "ORDER BY id");
        if (!st.ok()) return fail(st.error());
        std::vector<BackupMemoryRow> rows;
        for (;;) {
            auto more = st->step();
            if (!more.ok()) return fail(more.error());
            if (!more.value()) break;
            RowReader row(*st);
            rows.push_back({row.text(0), row.text(1), row.f64(2), row.text(3), row.text(4)});
            // Column errors are collected by the reader and checked once per row. The row is
            // already in the list by then, but a failure throws away the whole list.
            if (!row.ok()) return fail(row.status().error());
        }
        return rows;
    });
    return r.ok() ? r.value() : std::vector<BackupMemoryRow>{};
}

}  // namespace kivoro::test

namespace kivoro {

// GoogleTest finds this through the namespace of the row's type, so it has to stand in kivoro and
// not in kivoro::test. Mismatched rows are then printed as JSON instead of raw bytes.
inline void PrintTo(const BackupMemoryRow& row, std::ostream* os) {
    *os << to_json(row);
}

}  // namespace kivoro
