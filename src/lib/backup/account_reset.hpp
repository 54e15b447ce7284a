#pragma once

// The account reset: every table emptied and re-seeded with a new-born pet.

#include <string>

#include "db/store_reset.hpp"
#include "lib/window/window_handle.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

struct AppState;

// The command: the reset in one locked block, the snapshot in a second one, then the default
// geometry put onto the main window (failures there are ignored).
Result<BootstrapPayload, std::string> reset_local_account(AppState& state,
                                                          const MainWindowLookup& main_window);

}  // namespace kivoro
