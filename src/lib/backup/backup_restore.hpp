#pragma once

// Writing a backup over the store: the settings row, the profile row, every message and every
// memory, in one transaction. Values are clamped and normalised on the way in.

#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "lib/backup/backup_format.hpp"
#include "records/records.hpp"

namespace kivoro {

// The settings row as the restore stores it (window.updated_at is now).
struct RestoredSettings {
    WindowSettings window;
    AppConfig config;
};

RestoredSettings restored_settings(const WindowSettings& settings, const AppConfig& config);
// The profile row as the restore stores it (level_xp_required is not stored); activity and
// cool-down ends are held to their bounds as the store reads them (bound_profile_times). A bond
// below 11 without a scale is an older backup's 0..10 and is scaled up.
BexoProfile restored_profile(const BexoProfile& profile, std::optional<std::uint32_t> bond_scale);

// Replaces the settings row, the profile row, all messages (keeping their ids) and all memories
// (new ids) in one immediate transaction; any failure rolls everything back and is returned.
// Messages and memories whose key texts are blank are skipped. The caller holds the lock.
DbStatus restore_backup_blob(Database& db, const BackupBlob& blob);

}  // namespace kivoro
