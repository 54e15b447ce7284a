#include "lib/backup/backup_restore.hpp"

#include <algorithm>
#include <span>
#include <string_view>

#include "db/sanitize.hpp"
#include "db/settings.hpp"
#include "lib/backup/backup_trim.hpp"
#include "records/json.hpp"
#include "records/shared.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr double kMinScale = 0.4;
constexpr double kMaxScale = 2.2;
constexpr double kMinOpacity = 0.35;
constexpr double kMaxOpacity = 1.0;
constexpr std::uint32_t kMaxNeed = 100;
constexpr std::uint32_t kMaxBond = 100;
constexpr std::uint32_t kBondScaleBelow = 11;  // older backups kept the bond on a 0..10 scale
constexpr std::uint32_t kMaxLevelXp = 2'000'000'000;

// Canonical words a restore keeps; anything else becomes the fallback. No synonyms here.
struct WordSet {
    std::span<const std::string_view> kept;
    std::string_view fallback;
};

constexpr std::string_view kVoiceProfiles[] = {"robot_f1", "robot_f2", "robot_m1", "robot_m2",
                                               "robot_x1"};
constexpr std::string_view kPersonalityStyles[] = {"balance", "work", "heart"};
constexpr std::string_view kCommunicationStyles[] = {"casual", "formal", "slang"};
constexpr std::string_view kActivityStates[] = {"idle", "feeding", "resting", "forced_sleep"};

constexpr WordSet kVoiceWords{kVoiceProfiles, "robot_f1"};
constexpr WordSet kPersonalityWords{kPersonalityStyles, "balance"};
constexpr WordSet kCommunicationWords{kCommunicationStyles, "casual"};
constexpr WordSet kActivityWords{kActivityStates, "idle"};

constexpr std::string_view kSeedSettings =
    "INSERT OR IGNORE INTO settings (id, updated_at) VALUES (1, ?1)";

constexpr std::string_view kSeedProfile =
    "INSERT OR IGNORE INTO bexo_profile (id, created_at, last_seen_at, last_hunger_at, "
    "last_energy_at, milestone_data, last_nudge_at, active_session_started_at, "
    "last_level_decay_at, last_wellness_nudge_at) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

constexpr std::string_view kUpdateSettings =
    "UPDATE settings SET position_x = ?1, position_y = ?2, width = ?3, height = ?4, "
    "always_on_top = ?5, scale = ?6, opacity = ?7, language = ?8, user_name = ?9, "
    "user_about = ?10, poddo_name = ?11, muted = ?12, sound_effects_enabled = ?13, "
    "voice_profile = ?14, personality_style = ?15, communication_style = ?16, "
    "mic_input_device_id = ?17, speaker_output_device_id = ?18, output_volume = ?19, "
    "speech_rate = ?20, auto_start = ?21, onboarding_completed = ?22, updated_at = ?23 "
    "WHERE id = 1";

constexpr std::string_view kUpdateProfile =
    "UPDATE bexo_profile SET created_at = ?1, days_alive = ?2, bond_level = ?3, level = ?4, "
    "level_xp = ?5, conversation_count = ?6, active_days = ?7, last_seen_at = ?8, "
    "milestone_data = ?9, mood = ?10, hunger = ?11, energy = ?12, growth_stage = ?13, "
    "last_nudge_at = ?14, activity_state = ?15, activity_until = ?16, "
    "feed_cooldown_until = ?17, rest_cooldown_until = ?18, wake_pending = ?19, "
    "last_hunger_at = ?20, last_energy_at = ?21, active_session_started_at = ?22, "
    "last_level_decay_at = ?23, last_wellness_nudge_at = ?24 WHERE id = 1";

constexpr std::string_view kDeleteMessages = "DELETE FROM messages";
constexpr std::string_view kInsertMessage =
    "INSERT INTO messages (id, role, content, emotion, created_at) VALUES (?1, ?2, ?3, ?4, ?5)";

constexpr std::string_view kDeleteMemories = "DELETE FROM memories";
constexpr std::string_view kInsertMemory =
    "INSERT INTO memories (memory_type, content, importance_score, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";

std::string canonical_word(std::string_view value, const WordSet& words) {
    const std::string word = lowercase_full(trim_unicode(value));
    for (std::string_view kept : words.kept) {
        if (kept == word) return word;
    }
    return std::string(words.fallback);
}

bool is_blank(std::string_view text) {
    return trim_ends(text).empty();
}

// The text unchanged unless it is blank.
std::string unless_blank(const std::string& text, const std::string& fallback) {
    return is_blank(text) ? fallback : text;
}

std::uint32_t restored_bond(std::uint32_t bond) {
    if (bond < kBondScaleBelow) return bond * 10;
    return std::min(bond, kMaxBond);
}

DbStatus run(Statement& st) {
    auto done = st.run();
    st.reset();
    return done;
}

DbStatus write_settings(Database& db, const RestoredSettings& restored) {
    const WindowSettings& w = restored.window;
    const AppConfig& c = restored.config;
    auto st = db.prepare(kUpdateSettings);
    if (!st.ok()) return fail(std::move(st).error());
    st->bind_all(w.position_x, w.position_y, w.width, w.height, w.always_on_top, w.scale, w.opacity,
                 c.language, c.user_name, c.user_about, c.poddo_name, c.muted,
                 c.sound_effects_enabled, c.voice_profile, c.personality_style,
                 c.communication_style, c.mic_input_device_id, c.speaker_output_device_id,
                 c.output_volume, c.speech_rate, c.auto_start, c.onboarding_completed,
                 w.updated_at);
    return st->run();
}

DbStatus write_profile(Database& db, const BexoProfile& p, const std::string& milestones) {
    auto st = db.prepare(kUpdateProfile);
    if (!st.ok()) return fail(std::move(st).error());
    st->bind_all(p.created_at, p.days_alive, p.bond_level, p.level, p.level_xp,
                 p.conversation_count, p.active_days, p.last_seen_at, milestones, p.mood, p.hunger,
                 p.energy, p.growth_stage, p.last_nudge_at, p.activity_state, p.activity_until,
                 p.feed_cooldown_until, p.rest_cooldown_until, p.wake_pending, p.last_hunger_at,
                 p.last_energy_at, p.active_session_started_at, p.last_level_decay_at,
                 p.last_wellness_nudge_at);
    return st->run();
}

DbStatus write_messages(Database& db, const std::vector<ChatMessage>& messages) {
    if (auto deleted = db.exec(kDeleteMessages); !deleted.ok()) return deleted;
    auto st = db.prepare(kInsertMessage);
    if (!st.ok()) return fail(std::move(st).error());
    for (const ChatMessage& m : messages) {
        const std::string_view role = trim_ends(m.role);
        const std::string_view content = trim_ends(m.content);
        if (role.empty() || content.empty()) continue;
        st->bind_all(m.id, role, content, trim_ends(m.emotion), trim_ends(m.created_at));
        if (auto done = run(*st); !done.ok()) return done;
    }
    return {};
}

DbStatus write_memories(Database& db, const std::vector<BackupMemoryRow>& memories) {
    if (auto deleted = db.exec(kDeleteMemories); !deleted.ok()) return deleted;
    auto st = db.prepare(kInsertMemory);
    if (!st.ok()) return fail(std::move(st).error());
    for (const BackupMemoryRow& m : memories) {
        const std::string_view type = trim_ends(m.memory_type);
        const std::string_view content = trim_ends(m.content);
        if (type.empty() || content.empty()) continue;
        st->bind_all(type, content, std::clamp(m.importance_score, 0.0, 1.0),
                     trim_ends(m.created_at), trim_ends(m.updated_at));
        if (auto done = run(*st); !done.ok()) return done;
    }
    return {};
}

}  // namespace

RestoredSettings restored_settings(const WindowSettings& settings, const AppConfig& config) {
    RestoredSettings s;
    s.window.position_x = settings.position_x;
    s.window.position_y = settings.position_y;
    s.window.width = std::max(settings.width, kMinWindowWidth);
    s.window.height = std::max(settings.height, kMinWindowHeight);
    s.window.always_on_top = settings.always_on_top;
    s.window.scale = std::clamp(settings.scale, kMinScale, kMaxScale);
    s.window.opacity = std::clamp(settings.opacity, kMinOpacity, kMaxOpacity);
    s.config.language = config.language == "en" ? "en" : "id";
    s.config.user_name = sanitize_name(config.user_name);
    s.config.user_about = sanitize_user_about(config.user_about);
    s.config.poddo_name = sanitize_name(config.poddo_name).value_or(kDefaultPetName);
    s.config.muted = config.muted;
    s.config.sound_effects_enabled = config.sound_effects_enabled;
    s.config.voice_profile = canonical_word(config.voice_profile, kVoiceWords);
    s.config.personality_style = canonical_word(config.personality_style, kPersonalityWords);
    s.config.communication_style = canonical_word(config.communication_style, kCommunicationWords);
    s.config.mic_input_device_id = config.mic_input_device_id;
    s.config.speaker_output_device_id = config.speaker_output_device_id;
    s.config.output_volume = clamp_output_volume(config.output_volume);
    s.config.speech_rate = clamp_speech_rate(config.speech_rate);
    s.config.auto_start = config.auto_start;
    s.config.onboarding_completed = config.onboarding_completed;
    s.window.updated_at = now_iso();
    return s;
}

BexoProfile restored_profile(const BexoProfile& profile) {
    BexoProfile p;
    p.created_at = is_blank(profile.created_at) ? now_iso() : profile.created_at;
    p.last_seen_at = is_blank(profile.last_seen_at) ? now_iso() : profile.last_seen_at;
    p.days_alive = std::max(profile.days_alive, 1u);
    p.bond_level = restored_bond(profile.bond_level);
    p.level = std::max(profile.level, 1u);
    p.level_xp = std::min(profile.level_xp, kMaxLevelXp);
    p.conversation_count = profile.conversation_count;
    p.active_days = std::max(profile.active_days, 1u);
    p.milestone_data = profile.milestone_data;
    p.mood = profile.mood;
    p.hunger = std::min(profile.hunger, kMaxNeed);
    p.energy = std::min(profile.energy, kMaxNeed);
    p.growth_stage = trim_unicode(profile.growth_stage);
    if (p.growth_stage.empty()) p.growth_stage = "newborn";
    p.last_nudge_at = unless_blank(profile.last_nudge_at, p.last_seen_at);
    p.activity_state = canonical_word(profile.activity_state, kActivityWords);
    p.activity_until = p.activity_state == "idle" ? "" : profile.activity_until;
    p.feed_cooldown_until = profile.feed_cooldown_until;
    p.rest_cooldown_until = profile.rest_cooldown_until;
    p.wake_pending = profile.wake_pending;
    p.last_hunger_at = unless_blank(profile.last_hunger_at, p.last_seen_at);
    p.last_energy_at = unless_blank(profile.last_energy_at, p.last_seen_at);
    p.active_session_started_at = unless_blank(profile.active_session_started_at, p.last_seen_at);
    p.last_level_decay_at = unless_blank(profile.last_level_decay_at, p.last_seen_at);
    p.last_wellness_nudge_at = profile.last_wellness_nudge_at;
    return p;
}

DbStatus restore_backup_blob(Database& db, const BackupBlob& blob) {
    auto transaction = Transaction::begin(db);
    if (!transaction.ok()) return fail(std::move(transaction).error());

    const RestoredSettings settings = restored_settings(blob.settings, blob.config);
    const BexoProfile profile = restored_profile(blob.profile);
    std::string milestones;
    write_string_list_json(milestones, profile.milestone_data);

    if (auto seeded = db.execute(kSeedSettings, now_iso()); !seeded.ok()) {
        return fail(std::move(seeded).error());
    }
    if (auto seeded = db.execute(kSeedProfile, profile.created_at, profile.last_seen_at,
                                 profile.last_hunger_at, profile.last_energy_at, milestones,
                                 profile.last_nudge_at, profile.active_session_started_at,
                                 profile.last_level_decay_at, profile.last_wellness_nudge_at);
        !seeded.ok()) {
        return fail(std::move(seeded).error());
    }
    if (auto done = write_settings(db, settings); !done.ok()) return done;
    if (auto done = write_profile(db, profile, milestones); !done.ok()) return done;
    if (auto done = write_messages(db, blob.messages); !done.ok()) return done;
    if (auto done = write_memories(db, blob.memories); !done.ok()) return done;
    // A failed commit leaves the transaction open; its destructor rolls it back.
    return transaction->commit();
}

}  // namespace kivoro
