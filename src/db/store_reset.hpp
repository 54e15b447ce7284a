#pragma once

// Emptying the whole store for the account reset.

#include <string_view>

#include "db/sqlite.hpp"

namespace kivoro {

// Deletes every row of messages, memories, bexo_profile, settings and action_rate_limits and
// seeds fresh rows through init_schema, all in one immediate transaction: a failure anywhere
// leaves every table as it was. Of the preferences only `language` (normalised) stays: the
// person keeps the language they use. The caller holds the lock.
DbStatus reset_local_store(Database& db, std::string_view language);

}  // namespace kivoro
