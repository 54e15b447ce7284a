#pragma once

// A store the app cannot use is set aside, never emptied: its file is renamed beside it and a
// fresh store takes its place.

#include <filesystem>

#include "db/sqlite.hpp"
#include "records/clock.hpp"

namespace kivoro {

// True when the store's own content is at fault (a damaged file, tables this app cannot use),
// not the disk, the lock or a rule of the data.
bool is_unusable_store(const DbError& error);

// Closes `db`, renames its file and side files to "<name>.unusable-<UTC %Y%m%dT%H%M%SZ>" (a
// number added when that name is taken), and opens a fresh store with the schema at the old
// name into `db`. Gives the kept file's new path. When the fresh store cannot be made, the old
// file is put back and opened again.
DbResult<std::filesystem::path> start_fresh_store(Database& db, TimePoint now);

}  // namespace kivoro
