#pragma once

// Progress pulled from the cloud service, merged into the stored pet. The caller holds the
// database lock; database errors come back unchanged.

#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "records/records.hpp"

namespace kivoro {

inline constexpr std::uint32_t kCloudMaxCounter = 2'000'000'000;

// Values the cloud sent; absent ones leave their fields alone.
struct CloudProfileProgress {
    std::optional<std::uint32_t> level;
    std::optional<std::uint32_t> level_xp;
    std::optional<std::uint32_t> bond_level;
    std::optional<std::uint32_t> conversation_count;
    std::optional<std::uint32_t> active_days;
    std::optional<std::uint32_t> hunger;
    std::optional<std::uint32_t> energy;
    std::optional<std::string> mood;
};

// The one profile operation without a refresh: loads the stored row as it is, overwrites each
// given value (clamped; a lower cloud value replaces a higher local one), recomputes age and
// stage, restarts the clocks (and an empty session start), re-levels and persists. Activity,
// cool-downs and milestones are not touched.
DbResult<BexoProfile> merge_cloud_profile_progress(Database& db,
                                                   const CloudProfileProgress& progress);

}  // namespace kivoro
