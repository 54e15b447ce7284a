#include "db/settings.hpp"

#include <algorithm>
#include <limits>
#include <string_view>

#include "db/sanitize.hpp"
#include "records/clock.hpp"
#include "records/preferences.hpp"

namespace kivoro {

namespace {

constexpr double kMinVolume = 0.0;
constexpr double kMaxVolume = 1.0;
constexpr double kMinSpeechRate = 0.75;
constexpr double kMaxSpeechRate = 2.4;

// What the window columns are held to as read; a value that is no number reads as the
// column's default.
constexpr std::int64_t kLargestSide = std::numeric_limits<std::uint32_t>::max();
constexpr IntRange kPositionRange{std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max(), 80};
constexpr IntRange kWidthRange{kMinWindowWidth, kLargestSide, 240};
constexpr IntRange kHeightRange{kMinWindowHeight, kLargestSide, 240};

// The pet's point: a NULL (or anything but a number in range) reads as not known.
constexpr IntRange kPetPointRange{-1, kLargestSide, -1};

constexpr std::string_view kSelectWindow =
    "SELECT position_x, position_y, width, height, always_on_top, scale, opacity, updated_at, "
    "pet_x, pet_y FROM settings WHERE id = 1";

// An unchanged window writes nothing: the page saves it every few seconds all day.
constexpr std::string_view kUpdateWindow =
    "UPDATE settings SET position_x = ?1, position_y = ?2, width = ?3, height = ?4, "
    "always_on_top = ?5, scale = ?6, opacity = ?7, updated_at = ?8, pet_x = ?9, pet_y = ?10 "
    "WHERE id = 1 AND "
    "(position_x IS NOT ?1 OR position_y IS NOT ?2 OR width IS NOT ?3 OR height IS NOT ?4 OR "
    "always_on_top IS NOT ?5 OR scale IS NOT ?6 OR opacity IS NOT ?7 OR pet_x IS NOT ?9 OR "
    "pet_y IS NOT ?10)";

constexpr std::string_view kSelectConfig =
    "SELECT language, muted, sound_effects_enabled, user_name, user_about, onboarding_completed, "
    "voice_profile, personality_style, communication_style, poddo_name, mic_input_device_id, "
    "speaker_output_device_id, output_volume, speech_rate, auto_start FROM settings WHERE id = 1";

constexpr std::string_view kUpdatePreferences =
    "UPDATE settings SET language = ?1, user_name = ?2, user_about = ?3, poddo_name = ?4, "
    "muted = ?5, sound_effects_enabled = ?6, voice_profile = ?7, personality_style = ?8, "
    "communication_style = ?9, mic_input_device_id = ?10, speaker_output_device_id = ?11, "
    "output_volume = ?12, speech_rate = ?13, auto_start = ?14, updated_at = ?15 WHERE id = 1";

// The same, and onboarding_completed set as a constant.
constexpr std::string_view kCompleteOnboarding =
    "UPDATE settings SET language = ?1, user_name = ?2, user_about = ?3, poddo_name = ?4, "
    "muted = ?5, sound_effects_enabled = ?6, voice_profile = ?7, personality_style = ?8, "
    "communication_style = ?9, mic_input_device_id = ?10, speaker_output_device_id = ?11, "
    "output_volume = ?12, speech_rate = ?13, auto_start = ?14, updated_at = ?15, "
    "onboarding_completed = 1 WHERE id = 1";

constexpr std::string_view kReplaceSettings =
    "UPDATE settings SET position_x = ?1, position_y = ?2, width = ?3, height = ?4, "
    "always_on_top = ?5, scale = ?6, opacity = ?7, language = ?8, user_name = ?9, "
    "user_about = ?10, poddo_name = ?11, muted = ?12, sound_effects_enabled = ?13, "
    "voice_profile = ?14, personality_style = ?15, communication_style = ?16, "
    "mic_input_device_id = ?17, speaker_output_device_id = ?18, output_volume = ?19, "
    "speech_rate = ?20, auto_start = ?21, onboarding_completed = ?22, updated_at = ?23, "
    "pet_x = ?24, pet_y = ?25 WHERE id = 1";

constexpr std::string_view kUpdateMuted =
    "UPDATE settings SET muted = ?1, updated_at = ?2 WHERE id = 1";

DbResult<AppConfig> store_preferences(Database& db, std::string_view sql,
                                      const PreferencesInput& input) {
    const PreferencesInput p = sanitize_preferences(input);
    auto updated = db.execute(
        sql, p.language, p.user_name, p.user_about, p.poddo_name, p.muted, p.sound_effects_enabled,
        p.voice_profile, p.personality_style, p.communication_style, p.mic_input_device_id,
        p.speaker_output_device_id, p.output_volume, p.speech_rate, p.auto_start, now_iso());
    if (!updated.ok()) return fail(std::move(updated).error());
    return load_app_config(db);
}

}  // namespace

double clamp_output_volume(double value) {
    return std::clamp(value, kMinVolume, kMaxVolume);
}

double clamp_speech_rate(double value) {
    return std::min(std::max(value, kMinSpeechRate), kMaxSpeechRate);
}

PreferencesInput sanitize_preferences(const PreferencesInput& input) {
    PreferencesInput p;
    p.language = normalize_language(input.language);
    p.user_name = sanitize_name(input.user_name);
    p.user_about = sanitize_user_about(input.user_about);
    p.poddo_name = sanitize_pet_name(input.poddo_name).value_or(kDefaultPetName);
    p.muted = input.muted;
    p.sound_effects_enabled = input.sound_effects_enabled;
    p.voice_profile = normalize_voice_profile(input.voice_profile);
    p.personality_style = normalize_personality_style(input.personality_style);
    p.communication_style = normalize_communication_style(input.communication_style);
    p.mic_input_device_id = sanitize_audio_device_id(input.mic_input_device_id);
    p.speaker_output_device_id = sanitize_audio_device_id(input.speaker_output_device_id);
    p.output_volume = clamp_output_volume(input.output_volume);
    p.speech_rate = clamp_speech_rate(input.speech_rate);
    p.auto_start = input.auto_start;
    return p;
}

DbResult<WindowSettings> load_settings(Database& db) {
    auto st = db.query_one_row(kSelectWindow);
    if (!st.ok()) return fail(std::move(st).error());
    RowReader row(*st);
    WindowSettings s;
    s.position_x = row.i32_within(0, kPositionRange);
    s.position_y = row.i32_within(1, kPositionRange);
    s.width = row.u32_within(2, kWidthRange);
    s.height = row.u32_within(3, kHeightRange);
    s.always_on_top = row.flag_or(4, true);
    s.scale = row.f64_within(5, kWindowScaleRange);
    s.opacity = row.f64_within(6, kWindowOpacityRange);
    s.updated_at = row.text(7);
    const auto pet_coordinate = [&](int index) -> std::optional<std::uint32_t> {
        const std::int64_t v = row.i64_within(index, kPetPointRange);
        if (v < 0) return std::nullopt;
        return static_cast<std::uint32_t>(v);
    };
    s.pet_x = pet_coordinate(8);
    s.pet_y = pet_coordinate(9);
    if (auto status = row.status(); !status.ok()) return fail(std::move(status).error());
    keep_pet_inside(s);
    return s;
}

void keep_pet_inside(WindowSettings& settings) {
    if (!settings.pet_x || !settings.pet_y || *settings.pet_x >= settings.width ||
        *settings.pet_y >= settings.height) {
        settings.pet_x.reset();
        settings.pet_y.reset();
    }
}

DbStatus save_settings(Database& db, const WindowSettings& state, std::int32_t position_x,
                       std::int32_t position_y, std::uint32_t width, std::uint32_t height) {
    WindowSettings kept = state;
    kept.width = std::max(width, kMinWindowWidth);
    kept.height = std::max(height, kMinWindowHeight);
    keep_pet_inside(kept);
    auto updated = db.execute(kUpdateWindow, position_x, position_y, kept.width, kept.height,
                              state.always_on_top, state.scale, state.opacity, now_iso(),
                              kept.pet_x, kept.pet_y);
    if (!updated.ok()) return fail(std::move(updated).error());
    return {};
}

DbResult<AppConfig> load_app_config(Database& db) {
    auto st = db.query_one_row(kSelectConfig);
    if (!st.ok()) return fail(std::move(st).error());
    RowReader row(*st);
    AppConfig c;
    c.language = normalize_language(row.text(0));
    c.muted = row.flag_or(1, false);
    c.sound_effects_enabled = row.flag_or(2, true);
    c.user_name = sanitize_name(row.optional_text(3));
    c.user_about = sanitize_user_about(row.optional_text(4));
    c.onboarding_completed = row.flag_or(5, false);
    c.voice_profile = normalize_voice_profile(
        row.optional_text(6).value_or(std::string(kVoiceProfileVocabulary.fallback)));
    c.personality_style = normalize_personality_style(
        row.optional_text(7).value_or(std::string(kPersonalityStyleVocabulary.fallback)));
    c.communication_style = normalize_communication_style(
        row.optional_text(8).value_or(std::string(kCommunicationStyleVocabulary.fallback)));
    c.poddo_name = sanitize_pet_name(row.optional_text(9)).value_or(kDefaultPetName);
    c.mic_input_device_id = sanitize_audio_device_id(row.optional_text(10));
    c.speaker_output_device_id = sanitize_audio_device_id(row.optional_text(11));
    c.output_volume = row.f64_within(12, {kMinVolume, kMaxVolume, 1.0});
    c.speech_rate = row.f64_within(13, {kMinSpeechRate, kMaxSpeechRate, 1.0});
    c.auto_start = row.flag_or(14, false);
    if (auto status = row.status(); !status.ok()) return fail(std::move(status).error());
    return c;
}

DbResult<AppConfig> update_preferences(Database& db, const PreferencesInput& input) {
    return store_preferences(db, kUpdatePreferences, input);
}

DbResult<AppConfig> complete_onboarding(Database& db, const PreferencesInput& input) {
    return store_preferences(db, kCompleteOnboarding, input);
}

DbResult<AppConfig> update_mute_mode(Database& db, bool muted) {
    auto updated = db.execute(kUpdateMuted, muted, now_iso());
    if (!updated.ok()) return fail(std::move(updated).error());
    return load_app_config(db);
}

DbStatus replace_settings(Database& db, const WindowSettings& w, const AppConfig& c) {
    WindowSettings kept = w;
    keep_pet_inside(kept);
    auto updated = db.execute(
        kReplaceSettings, w.position_x, w.position_y, w.width, w.height, w.always_on_top, w.scale,
        w.opacity, c.language, c.user_name, c.user_about, c.poddo_name, c.muted,
        c.sound_effects_enabled, c.voice_profile, c.personality_style, c.communication_style,
        c.mic_input_device_id, c.speaker_output_device_id, c.output_volume, c.speech_rate,
        c.auto_start, c.onboarding_completed, w.updated_at, kept.pet_x, kept.pet_y);
    if (!updated.ok()) return fail(std::move(updated).error());
    return {};
}

}  // namespace kivoro
