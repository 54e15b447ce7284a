#pragma once

// The effect of one counted chat turn on the pet. The caller holds the database lock; database
// errors come back unchanged.

#include <optional>
#include <string_view>

#include "db/sqlite.hpp"
#include "records/records.hpp"

namespace kivoro {

// Refreshes the pet; only an idle pet counts the turn: conversation count, bond (every 20th
// turn, fed and rested, the reply's emotion), needs -1 each, experience, a forced sleep when
// energy runs out, and the mood (a known emotion other than "idle" replaces the derived one).
DbResult<BexoProfile> register_interaction(Database& db, std::optional<std::string_view> emotion);

}  // namespace kivoro
