#pragma once

// A step that replaces the whole store (a backup's restore, the account reset) on a store the
// app cannot use runs on a fresh store instead, the old file kept beside it.

#include <functional>
#include <string>

#include "db/sqlite.hpp"
#include "records/result.hpp"

namespace kivoro {

struct AppState;

// Runs `step` under the lock. When it fails because the store itself cannot be used
// (is_unusable_store), the store is set aside (its new name goes to the log), `step` runs again
// on a fresh store, and nothing of the kept file is deleted. `step` must leave the store as it
// was when it fails (one transaction). Errors are the step's, as command texts.
Status<std::string> run_on_usable_store(AppState& state,
                                        const std::function<DbStatus(Database&)>& step);

}  // namespace kivoro
