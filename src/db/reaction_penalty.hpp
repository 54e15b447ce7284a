#pragma once

// The bond change when the user pesters the busy pet. The caller holds the database lock;
// database errors come back unchanged.

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/sqlite.hpp"
#include "records/records.hpp"

namespace kivoro {

inline constexpr std::int32_t kReactionMinBondChange = -12;
inline constexpr std::int32_t kReactionMaxBondChange = 8;

// Refreshes, whatever the activity. A non-zero change, limited to -12..8, moves the bond within
// 0..100; an override among "sad", "calm", "idle", "angry", "happy", "worried", "playful"
// (trimmed, lower-cased) sets the mood. last_seen_at and last_level_decay_at = now; persists.
DbResult<BexoProfile> apply_companion_reaction_penalty(Database& db, std::int32_t bond_change,
                                                       std::optional<std::string_view> mood);

}  // namespace kivoro
