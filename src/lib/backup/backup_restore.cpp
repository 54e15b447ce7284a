#include "lib/backup/backup_restore.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "db/history.hpp"
#include "db/memories.hpp"
#include "db/meter.hpp"
#include "db/profile_store.hpp"
#include "db/sanitize.hpp"
#include "db/schema.hpp"
#include "db/settings.hpp"
#include "db/time_bounds.hpp"
#include "lib/backup/backup_trim.hpp"
#include "records/bilingual.hpp"
#include "records/clock.hpp"
#include "records/json.hpp"
#include "records/preferences.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::uint32_t kBondScaleBelow = 11;  // older backups kept the bond on a 0..10 scale
constexpr std::uint32_t kMaxLevelXp = 2'000'000'000;

// A restore keeps the canonical words of each table; anything else, synonyms included, becomes
// the fallback.
constexpr VocabularyWord kActivityStateWords[] = {{"idle", "idle"},
                                                  {"feeding", "feeding"},
                                                  {"resting", "resting"},
                                                  {"forced_sleep", "forced_sleep"}};
constexpr Vocabulary kActivityStateVocabulary{kActivityStateWords, "idle"};

bool is_blank(std::string_view text) {
    return trim_ends(text).empty();
}

// The text unchanged unless it is blank.
std::string unless_blank(const std::string& text, const std::string& fallback) {
    return is_blank(text) ? fallback : text;
}

std::uint32_t restored_bond(std::uint32_t bond, std::optional<std::uint32_t> scale) {
    if (scale != kBackupBondScale && bond < kBondScaleBelow) return bond * 10;
    return capped_meter(bond);
}

// Turns with a blank role or content are left out; texts are trimmed.
std::vector<ChatMessage> restored_messages(const std::vector<ChatMessage>& messages) {
    std::vector<ChatMessage> kept;
    kept.reserve(messages.size());
    for (const ChatMessage& m : messages) {
        const std::string_view role = trim_ends(m.role);
        const std::string_view content = trim_ends(m.content);
        if (role.empty() || content.empty()) continue;
        kept.push_back(ChatMessage{m.id, std::string(role), std::string(content),
                                   std::string(trim_ends(m.emotion)),
                                   std::string(trim_ends(m.created_at))});
    }
    return kept;
}

// Memories with a blank type or content are left out; texts trimmed, scores within 0..1.
std::vector<MemoryRow> restored_memories(const std::vector<MemoryRow>& memories) {
    std::vector<MemoryRow> kept;
    kept.reserve(memories.size());
    for (const MemoryRow& m : memories) {
        const std::string_view type = trim_ends(m.memory_type);
        const std::string_view content = trim_ends(m.content);
        if (type.empty() || content.empty()) continue;
        kept.push_back(MemoryRow{
            std::string(type), std::string(content), std::clamp(m.importance_score, 0.0, 1.0),
            std::string(trim_ends(m.created_at)), std::string(trim_ends(m.updated_at))});
    }
    return kept;
}

}  // namespace

RestoredSettings restored_settings(const WindowSettings& settings, const AppConfig& config) {
    RestoredSettings s;
    s.window.position_x = settings.position_x;
    s.window.position_y = settings.position_y;
    s.window.width = std::max(settings.width, kMinWindowWidth);
    s.window.height = std::max(settings.height, kMinWindowHeight);
    s.window.always_on_top = settings.always_on_top;
    s.window.scale = std::clamp(settings.scale, kWindowScaleRange.low, kWindowScaleRange.high);
    s.window.opacity =
        std::clamp(settings.opacity, kWindowOpacityRange.low, kWindowOpacityRange.high);
    s.window.pet_x = settings.pet_x;
    s.window.pet_y = settings.pet_y;
    keep_pet_inside(s.window);
    s.config.language = is_english(config.language) ? "en" : "id";
    s.config.user_name = sanitize_name(config.user_name);
    s.config.user_about = sanitize_user_about(config.user_about);
    s.config.poddo_name = sanitize_name(config.poddo_name).value_or(kDefaultPetName);
    s.config.muted = config.muted;
    s.config.sound_effects_enabled = config.sound_effects_enabled;
    s.config.voice_profile = canonical_word(config.voice_profile, kVoiceProfileVocabulary);
    s.config.personality_style =
        canonical_word(config.personality_style, kPersonalityStyleVocabulary);
    s.config.communication_style =
        canonical_word(config.communication_style, kCommunicationStyleVocabulary);
    s.config.mic_input_device_id = config.mic_input_device_id;
    s.config.speaker_output_device_id = config.speaker_output_device_id;
    s.config.output_volume = clamp_output_volume(config.output_volume);
    s.config.speech_rate = clamp_speech_rate(config.speech_rate);
    s.config.auto_start = config.auto_start;
    s.config.onboarding_completed = config.onboarding_completed;
    s.window.updated_at = now_iso();
    return s;
}

BexoProfile restored_profile(const BexoProfile& profile, std::optional<std::uint32_t> bond_scale) {
    BexoProfile p;
    p.created_at = is_blank(profile.created_at) ? now_iso() : profile.created_at;
    p.last_seen_at = is_blank(profile.last_seen_at) ? now_iso() : profile.last_seen_at;
    p.days_alive = std::max(profile.days_alive, 1u);
    p.bond_level = restored_bond(profile.bond_level, bond_scale);
    p.level = std::max(profile.level, 1u);
    p.level_xp = std::min(profile.level_xp, kMaxLevelXp);
    p.conversation_count = profile.conversation_count;
    p.active_days = std::max(profile.active_days, 1u);
    p.milestone_data = profile.milestone_data;
    p.mood = profile.mood;
    p.hunger = capped_meter(profile.hunger);
    p.energy = capped_meter(profile.energy);
    p.growth_stage = trim_unicode(profile.growth_stage);
    if (p.growth_stage.empty()) p.growth_stage = "newborn";
    p.last_nudge_at = unless_blank(profile.last_nudge_at, p.last_seen_at);
    p.activity_state = canonical_word(profile.activity_state, kActivityStateVocabulary);
    p.activity_until = p.activity_state == "idle" ? "" : profile.activity_until;
    p.feed_cooldown_until = profile.feed_cooldown_until;
    p.rest_cooldown_until = profile.rest_cooldown_until;
    p.wake_pending = profile.wake_pending;
    p.last_hunger_at = unless_blank(profile.last_hunger_at, p.last_seen_at);
    p.last_energy_at = unless_blank(profile.last_energy_at, p.last_seen_at);
    p.active_session_started_at = unless_blank(profile.active_session_started_at, p.last_seen_at);
    p.last_level_decay_at = unless_blank(profile.last_level_decay_at, p.last_seen_at);
    p.last_wellness_nudge_at = profile.last_wellness_nudge_at;
    bound_profile_times(p, clock_now());
    return p;
}

DbStatus restore_backup_blob(Database& db, const BackupBlob& blob) {
    auto transaction = Transaction::begin(db);
    if (!transaction.ok()) return fail(std::move(transaction).error());

    const RestoredSettings settings = restored_settings(blob.settings, blob.config);

    if (auto seeded = seed_rows(db); !seeded.ok()) return seeded;
    if (auto done = replace_settings(db, settings.window, settings.config); !done.ok()) return done;
    if (auto done = replace_profile(db, restored_profile(blob.profile, blob.bond_scale));
        !done.ok())
        return done;
    if (auto done = replace_messages(db, restored_messages(blob.messages)); !done.ok()) return done;
    if (auto done = replace_memories(db, restored_memories(blob.memories)); !done.ok()) {
        return done;
    }
    // A failed commit leaves the transaction open; its destructor rolls it back.
    return transaction->commit();
}

}  // namespace kivoro
