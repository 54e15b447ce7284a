#pragma once

// The store's five tables: journal settings, creation, column migration of older files, the
// indexes and the seeded rows.

#include <cstdint>
#include <functional>
#include <string_view>

#include "db/sqlite.hpp"

namespace kivoro {

// The schema version this build writes (PRAGMA user_version; this build never sets it).
inline constexpr std::int64_t kStoreSchemaVersion = 0;

// Reads the file's schema version without writing anything. A file from a newer build (a
// version above kStoreSchemaVersion) fails with "the data file comes from a newer version of
// the app (schema version N, this version reads up to M)"; it must not be opened for writing.
DbStatus check_schema_version(Database& db);

// Applies the journal settings (outside a transaction only), creates the tables, adds missing
// columns, creates missing indexes, seeds the settings and profile rows and runs the start-up
// fix-ups of the pet name and the first-day bond. The first failure stops it; what was done before
// stays done (no transaction).
DbStatus init_schema(Database& db);

// Write-ahead log (kept in the file) and synchronous FULL (for this connection). A journal mode
// the file cannot take is logged and left as it is; only the synchronous setting can fail.
DbStatus apply_journal_settings(Database& db);

// Runs `write` with its commits at synchronous NORMAL: they reach the log but are not synced
// before they return. A crash of the process loses none of them; a power cut may roll back to
// just before them, never beyond the last FULL commit, which syncs the whole log up to itself.
// The level is FULL again afterwards. Inside a transaction `write` runs as it is (the level
// cannot change there).
DbStatus write_without_sync(Database& db, const std::function<DbStatus()>& write);

// Inserts the settings and profile rows (id 1) with the present time when they are missing.
DbStatus seed_rows(Database& db);

// Adds `column` to `table` with `declaration` when the table lacks it (names compared byte for
// byte). Table and column must be plain identifiers ([A-Za-z_][A-Za-z0-9_]*); the declaration
// is pasted into the ALTER TABLE as is, so it must be a constant of the code.
DbStatus ensure_column(Database& db, std::string_view table, std::string_view column,
                       std::string_view declaration);

}  // namespace kivoro
