#pragma once

// The account reset: every table emptied and re-seeded with a new-born pet.

#include <string>

#include "db/sqlite.hpp"
#include "lib/window/window_handle.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

struct AppState;

// Deletes every row of messages, memories, bexo_profile, settings and action_rate_limits and
// seeds fresh rows through init_schema, all in one immediate transaction: a failure anywhere
// leaves every table as it was. The caller holds the lock.
DbStatus reset_local_store(Database& db);

// The command: the reset in one locked block, the snapshot in a second one, then the default
// geometry put onto the main window (failures there are ignored).
Result<BootstrapPayload, std::string> reset_local_account(AppState& state,
                                                          const MainWindowLookup& main_window);

}  // namespace kivoro
