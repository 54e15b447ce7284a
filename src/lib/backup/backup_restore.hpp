#pragma once

// Writing a backup over the store: the settings row, the profile row, every message and every
// memory, in one transaction. Values are clamped and normalised on the way in.

#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "lib/backup/backup_format.hpp"

namespace kivoro {

// The settings row as the restore stores it (updated_at is now).
struct RestoredSettings {
    std::int32_t position_x = 0;
    std::int32_t position_y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool always_on_top = false;
    double scale = 1.0;
    double opacity = 1.0;
    std::string language;
    std::optional<std::string> user_name;
    std::optional<std::string> user_about;
    std::string poddo_name;
    bool muted = false;
    bool sound_effects_enabled = false;
    std::string voice_profile;
    std::string personality_style;
    std::string communication_style;
    std::optional<std::string> mic_input_device_id;
    std::optional<std::string> speaker_output_device_id;
    double output_volume = 1.0;
    double speech_rate = 1.0;
    bool auto_start = false;
    bool onboarding_completed = false;
    std::string updated_at;
};

// The profile row as the restore stores it; milestone_data is its JSON text.
struct RestoredProfile {
    std::string created_at;
    std::uint32_t days_alive = 1;
    std::uint32_t bond_level = 0;
    std::uint32_t level = 1;
    std::uint32_t level_xp = 0;
    std::uint32_t conversation_count = 0;
    std::uint32_t active_days = 1;
    std::string last_seen_at;
    std::string milestone_data;
    std::string mood;
    std::uint32_t hunger = 0;
    std::uint32_t energy = 0;
    std::string growth_stage;
    std::string last_nudge_at;
    std::string activity_state;
    std::string activity_until;
    std::string feed_cooldown_until;
    std::string rest_cooldown_until;
    bool wake_pending = false;
    std::string last_hunger_at;
    std::string last_energy_at;
    std::string active_session_started_at;
    std::string last_level_decay_at;
    std::string last_wellness_nudge_at;
};

RestoredSettings restored_settings(const WindowSettings& settings, const AppConfig& config);
RestoredProfile restored_profile(const BexoProfile& profile);

// Replaces the settings row, the profile row, all messages (keeping their ids) and all memories
// (new ids) in one immediate transaction; any failure rolls everything back and is returned.
// Messages and memories whose key texts are blank are skipped. The caller holds the lock.
DbStatus restore_backup_blob(Database& db, const BackupBlob& blob);

}  // namespace kivoro
