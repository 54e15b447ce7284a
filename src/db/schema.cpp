#include "db/schema.hpp"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <functional>
#include <string>

#include "records/clock.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kCreateTables = R"sql(
CREATE TABLE IF NOT EXISTS settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    position_x INTEGER NOT NULL DEFAULT 80,
    position_y INTEGER NOT NULL DEFAULT 80,
    width INTEGER NOT NULL DEFAULT 240,
    height INTEGER NOT NULL DEFAULT 240,
    always_on_top INTEGER NOT NULL DEFAULT 1,
    scale REAL NOT NULL DEFAULT 1.0,
    opacity REAL NOT NULL DEFAULT 1.0,
    language TEXT NOT NULL DEFAULT 'id',
    user_name TEXT,
    user_about TEXT,
    poddo_name TEXT NOT NULL DEFAULT 'Kivoro',
    muted INTEGER NOT NULL DEFAULT 0,
    sound_effects_enabled INTEGER NOT NULL DEFAULT 1,
    voice_profile TEXT NOT NULL DEFAULT 'robot_f1',
    personality_style TEXT NOT NULL DEFAULT 'balance',
    communication_style TEXT NOT NULL DEFAULT 'casual',
    mic_input_device_id TEXT,
    speaker_output_device_id TEXT,
    output_volume REAL NOT NULL DEFAULT 1.0,
    speech_rate REAL NOT NULL DEFAULT 1.0,
    auto_start INTEGER NOT NULL DEFAULT 0,
    onboarding_completed INTEGER NOT NULL DEFAULT 0,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    role TEXT NOT NULL,
    content TEXT NOT NULL,
    emotion TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS memories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    memory_type TEXT NOT NULL,
    content TEXT NOT NULL,
    importance_score REAL NOT NULL DEFAULT 0.5,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS bexo_profile (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    created_at TEXT NOT NULL,
    days_alive INTEGER NOT NULL DEFAULT 1,
    bond_level INTEGER NOT NULL DEFAULT 0,
    level INTEGER NOT NULL DEFAULT 1,
    level_xp INTEGER NOT NULL DEFAULT 0,
    conversation_count INTEGER NOT NULL DEFAULT 0,
    active_days INTEGER NOT NULL DEFAULT 1,
    last_seen_at TEXT NOT NULL,
    last_hunger_at TEXT NOT NULL DEFAULT '',
    last_energy_at TEXT NOT NULL DEFAULT '',
    milestone_data TEXT NOT NULL DEFAULT '[]',
    mood TEXT NOT NULL DEFAULT 'idle',
    hunger INTEGER NOT NULL DEFAULT 85,
    energy INTEGER NOT NULL DEFAULT 90,
    growth_stage TEXT NOT NULL DEFAULT 'newborn',
    last_nudge_at TEXT NOT NULL,
    activity_state TEXT NOT NULL DEFAULT 'idle',
    activity_until TEXT NOT NULL DEFAULT '',
    feed_cooldown_until TEXT NOT NULL DEFAULT '',
    rest_cooldown_until TEXT NOT NULL DEFAULT '',
    wake_pending INTEGER NOT NULL DEFAULT 0,
    active_session_started_at TEXT NOT NULL DEFAULT '',
    last_level_decay_at TEXT NOT NULL DEFAULT '',
    last_wellness_nudge_at TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS action_rate_limits (
    action TEXT PRIMARY KEY,
    window_started_at TEXT NOT NULL DEFAULT '',
    window_count INTEGER NOT NULL DEFAULT 0
);
)sql";

// Write-ahead log: a commit appends its pages to the log instead of rewriting the file through a
// rollback journal. FULL syncs the log at every commit, so a commit that returned survives a
// crash of the process and of the system alike.
constexpr std::string_view kJournalMode = "PRAGMA journal_mode = WAL";
constexpr std::string_view kSynchronous = "PRAGMA synchronous = FULL";
// Commits that only write to the log; the next FULL commit or checkpoint syncs them with it.
constexpr std::string_view kSynchronousNormal = "PRAGMA synchronous = NORMAL";

// The lookups of the memories: both importance-ordered reads walk the first index in their
// order (ties by id) and stop at their limit without visiting the table, as it carries what
// they read; the newest fact of a type is found through the second.
constexpr std::string_view kCreateIndexes = R"sql(
CREATE INDEX IF NOT EXISTS memories_by_importance
    ON memories (importance_score DESC, updated_at DESC, id, memory_type, content);
CREATE INDEX IF NOT EXISTS memories_by_type ON memories (memory_type);
)sql";

struct ColumnMigration {
    std::string_view table;
    std::string_view column;
    std::string_view declaration;
};

// Columns added since the first schema, in the order they are ensured.
constexpr ColumnMigration kColumnMigrations[] = {
    {"settings", "language", "TEXT NOT NULL DEFAULT 'id'"},
    {"settings", "user_name", "TEXT"},
    {"settings", "user_about", "TEXT"},
    {"settings", "poddo_name", "TEXT NOT NULL DEFAULT 'Kivoro'"},
    {"settings", "muted", "INTEGER NOT NULL DEFAULT 0"},
    {"settings", "sound_effects_enabled", "INTEGER NOT NULL DEFAULT 1"},
    {"settings", "voice_profile", "TEXT NOT NULL DEFAULT 'robot_f1'"},
    {"settings", "personality_style", "TEXT NOT NULL DEFAULT 'balance'"},
    {"settings", "communication_style", "TEXT NOT NULL DEFAULT 'casual'"},
    {"settings", "mic_input_device_id", "TEXT"},
    {"settings", "speaker_output_device_id", "TEXT"},
    {"settings", "output_volume", "REAL NOT NULL DEFAULT 1.0"},
    {"settings", "speech_rate", "REAL NOT NULL DEFAULT 1.0"},
    {"settings", "auto_start", "INTEGER NOT NULL DEFAULT 0"},
    {"settings", "onboarding_completed", "INTEGER NOT NULL DEFAULT 0"},
    {"settings", "pet_x", "INTEGER"},
    {"settings", "pet_y", "INTEGER"},
    {"bexo_profile", "mood", "TEXT NOT NULL DEFAULT 'idle'"},
    {"bexo_profile", "level", "INTEGER NOT NULL DEFAULT 1"},
    {"bexo_profile", "level_xp", "INTEGER NOT NULL DEFAULT 0"},
    {"bexo_profile", "hunger", "INTEGER NOT NULL DEFAULT 85"},
    {"bexo_profile", "energy", "INTEGER NOT NULL DEFAULT 90"},
    {"bexo_profile", "growth_stage", "TEXT NOT NULL DEFAULT 'newborn'"},
    {"bexo_profile", "last_nudge_at", "TEXT NOT NULL DEFAULT ''"},
    {"bexo_profile", "activity_state", "TEXT NOT NULL DEFAULT 'idle'"},
    {"bexo_profile", "activity_until", "TEXT NOT NULL DEFAULT ''"},
    {"bexo_profile", "feed_cooldown_until", "TEXT NOT NULL DEFAULT ''"},
    {"bexo_profile", "rest_cooldown_until", "TEXT NOT NULL DEFAULT ''"},
    {"bexo_profile", "wake_pending", "INTEGER NOT NULL DEFAULT 0"},
    {"bexo_profile", "last_hunger_at", "TEXT NOT NULL DEFAULT ''"},
    {"bexo_profile", "last_energy_at", "TEXT NOT NULL DEFAULT ''"},
    {"bexo_profile", "active_session_started_at", "TEXT NOT NULL DEFAULT ''"},
    {"bexo_profile", "last_level_decay_at", "TEXT NOT NULL DEFAULT ''"},
    {"bexo_profile", "last_wellness_nudge_at", "TEXT NOT NULL DEFAULT ''"},
};

constexpr std::string_view kSeedSettings =
    "INSERT OR IGNORE INTO settings (id, updated_at) VALUES (1, ?1)";

constexpr std::string_view kFixPetName =
    "UPDATE settings SET poddo_name = 'Kivoro' WHERE id = 1 AND (poddo_name IS NULL OR "
    "TRIM(poddo_name) = '' OR LOWER(TRIM(poddo_name)) = 'poddo')";

constexpr std::string_view kSeedProfile =
    "INSERT OR IGNORE INTO bexo_profile (id, created_at, last_seen_at, last_hunger_at, "
    "last_energy_at, last_nudge_at, active_session_started_at, last_level_decay_at, "
    "last_wellness_nudge_at, milestone_data) VALUES (1, ?1, ?1, ?1, ?1, ?1, ?1, ?1, ?1, "
    "'[\"alive_1d\"]')";

constexpr std::string_view kSchemaVersion = "PRAGMA user_version";

constexpr std::string_view kProfileCreatedAt = "SELECT created_at FROM bexo_profile WHERE id = 1";

// Applied only when the pet is on its first day by the age computed from created_at.
constexpr std::string_view kResetFirstDayBond =
    "UPDATE bexo_profile SET bond_level = 0 WHERE id = 1 AND conversation_count = 0 AND "
    "bond_level <= 20";

bool is_identifier(std::string_view name) {
    if (name.empty()) return false;
    auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    if (!letter(name.front())) return false;
    for (char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

// A pet that never chatted starts each launch of its first day with bond 0.
DbStatus reset_first_day_bond(Database& db) {
    std::string created_at;
    {
        auto st = db.prepare(kProfileCreatedAt);
        if (!st.ok()) return fail(std::move(st).error());
        auto row = st->step();
        if (!row.ok()) return fail(std::move(row).error());
        if (!row.value()) return {};
        auto text = st->read_text(0);
        if (!text.ok()) return fail(std::move(text).error());
        created_at = std::move(text).value();
    }
    if (days_since(created_at) > 1) return {};
    auto updated = db.execute(kResetFirstDayBond);
    if (!updated.ok()) return fail(std::move(updated).error());
    return {};
}

}  // namespace

DbStatus check_schema_version(Database& db) {
    auto st = db.query_one_row(kSchemaVersion);
    if (!st.ok()) return fail(std::move(st).error());
    auto version = st->read_i64(0);
    if (!version.ok()) return fail(std::move(version).error());
    if (*version <= kStoreSchemaVersion) return {};
    return fail(DbError{SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                        "the data file comes from a newer version of the app (schema version " +
                            std::to_string(*version) + ", this version reads up to " +
                            std::to_string(kStoreSchemaVersion) + ")"});
}

DbStatus ensure_column(Database& db, std::string_view table, std::string_view column,
                       std::string_view declaration) {
    if (!is_identifier(table) || !is_identifier(column)) {
        return fail(DbError::misuse("invalid table or column name: " + std::string(table) + "." +
                                    std::string(column)));
    }
    auto st = db.prepare("PRAGMA table_info(" + std::string(table) + ")");
    if (!st.ok()) return fail(std::move(st).error());
    for (;;) {
        auto row = st->step();
        if (!row.ok()) return fail(std::move(row).error());
        if (!row.value()) break;
        auto name = st->read_text(1);
        if (!name.ok()) return fail(std::move(name).error());
        if (name.value() == column) return {};
    }
    return db.exec("ALTER TABLE " + std::string(table) + " ADD COLUMN " + std::string(column) +
                   " " + std::string(declaration));
}

DbStatus apply_journal_settings(Database& db) {
    // A file that cannot change its journal (another connection holds it, or an in-memory
    // database) keeps working in the mode it has.
    {
        auto mode = db.query_one_row(kJournalMode);
        if (!mode.ok()) {
            spdlog::warn("app_lib: write-ahead log not enabled: {}", mode.error().display());
        } else if (auto name = mode->read_text(0);
                   name.ok() && name.value() != "wal" && name.value() != "memory") {
            spdlog::warn("app_lib: write-ahead log not enabled, journal mode {}", name.value());
        }
    }
    return db.exec(kSynchronous);
}

DbStatus write_without_sync(Database& db, const std::function<DbStatus()>& write) {
    if (db.in_transaction()) return write();
    if (auto relaxed = db.exec(kSynchronousNormal); !relaxed.ok()) return relaxed;
    DbStatus written = write();
    if (auto restored = db.exec(kSynchronous); !restored.ok()) {
        spdlog::warn("app_lib: commit sync level not restored: {}", restored.error().display());
    }
    return written;
}

DbStatus init_schema(Database& db) {
    // Neither setting can change inside a transaction (the account reset runs this in one);
    // the connection has them from its start-up run then.
    if (!db.in_transaction()) {
        if (auto journal = apply_journal_settings(db); !journal.ok()) return journal;
    }
    if (auto created = db.exec(kCreateTables); !created.ok()) return created;
    for (const ColumnMigration& m : kColumnMigrations) {
        if (auto added = ensure_column(db, m.table, m.column, m.declaration); !added.ok()) {
            return added;
        }
    }
    if (auto indexed = db.exec(kCreateIndexes); !indexed.ok()) return indexed;
    if (auto seeded = seed_rows(db); !seeded.ok()) return seeded;
    if (auto fixed = db.execute(kFixPetName); !fixed.ok()) return fail(std::move(fixed).error());
    return reset_first_day_bond(db);
}

DbStatus seed_rows(Database& db) {
    const std::string now = now_iso();
    if (auto seeded = db.execute(kSeedSettings, now); !seeded.ok()) {
        return fail(std::move(seeded).error());
    }
    if (auto seeded = db.execute(kSeedProfile, now); !seeded.ok()) {
        return fail(std::move(seeded).error());
    }
    return {};
}

}  // namespace kivoro
