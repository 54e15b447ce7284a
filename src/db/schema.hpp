#pragma once

// The store's five tables: creation, column migration of older files and the seeded rows.

#include <string_view>

#include "db/sqlite.hpp"

namespace kivoro {

// Creates the tables, adds missing columns, seeds the settings and profile rows and runs the
// start-up fix-ups of the pet name and the first-day bond. The first failure stops it; what was
// done before stays done (no transaction).
DbStatus init_schema(Database& db);

// Inserts the settings and profile rows (id 1) with the present time when they are missing.
DbStatus seed_rows(Database& db);

// Adds `column` to `table` with `declaration` when the table lacks it (names compared byte for
// byte). Table and column must be plain identifiers ([A-Za-z_][A-Za-z0-9_]*); the declaration
// is pasted into the ALTER TABLE as is, so it must be a constant of the code.
DbStatus ensure_column(Database& db, std::string_view table, std::string_view column,
                       std::string_view declaration);

}  // namespace kivoro
