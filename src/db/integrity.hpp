#pragma once

// The store's own consistency check, run before anything is written to it.

#include "db/sqlite.hpp"

namespace kivoro {

// PRAGMA quick_check. A damaged file fails with SQLITE_CORRUPT: the engine's error when the
// check itself cannot read the file, else "database disk image is malformed: <first finding>".
DbStatus check_store_integrity(Database& db);

}  // namespace kivoro
