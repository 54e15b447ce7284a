#pragma once

// Marks that the pet's unprompted remarks leave on the profile, and the wake-up after a forced
// sleep. The caller holds the database lock; database errors come back unchanged.

#include <optional>
#include <string_view>

#include "db/sqlite.hpp"
#include "records/records.hpp"

namespace kivoro {

// Refreshes; when idle, last_nudge_at = now and mood = `mood` exactly as given. Always persists.
DbResult<BexoProfile> mark_nudge_and_mood(Database& db, std::string_view mood);

// As mark_nudge_and_mood, and last_wellness_nudge_at = now when idle.
DbResult<BexoProfile> mark_wellness_nudge_and_mood(Database& db, std::string_view mood);

// As mark_nudge_and_mood; when idle also appends the trimmed flag (1..80 bytes, not yet
// present) to milestone_data.
DbResult<BexoProfile> mark_nudge_and_mood_with_flag(Database& db, std::string_view mood,
                                                    std::optional<std::string_view> flag);

// Refreshes; a pending wake is cleared and the mood derived anew (persisted only then).
DbResult<BexoProfile> consume_wake_pending(Database& db);

}  // namespace kivoro
