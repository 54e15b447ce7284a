#pragma once

// The single profile row (id 1) as a BexoProfile. The caller holds the database lock; database
// errors come back unchanged.

#include <string_view>

#include "db/sqlite.hpp"
#include "records/records.hpp"

namespace kivoro {

// Reads the row. Numbers are held to their ranges as read (bond, hunger and energy 0..100, a
// level at least 1, other counters 0..2^32-1; one that is no number reads as the column's
// default), so a stored value never fails the read; wake_pending is true only for 1; an
// unreadable milestone list reads as empty; activity and cool-down ends lie no further ahead
// of the clock than they can last (bound_profile_times); the level fields are then normalised.
DbResult<BexoProfile> load_profile(Database& db);

// Writes every column except created_at (level_xp_required has none). No matching row is not
// an error.
DbStatus persist_profile(Database& db, const BexoProfile& profile);

// As persist_profile, except that a row which already holds every value (compared as stored,
// type and bytes) is not written at all: no write reaches the file.
DbStatus persist_profile_changes(Database& db, const BexoProfile& profile);

// Writes every column, created_at included, as given.
DbStatus replace_profile(Database& db, const BexoProfile& profile);

}  // namespace kivoro
