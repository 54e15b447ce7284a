#include "lib/companion/wellness_reminder.hpp"

#include <algorithm>
#include <cstdint>

#include "db/pet_state.hpp"
#include "lib/companion/cooldown.hpp"
#include "records/bilingual.hpp"
#include "records/clock.hpp"
#include "records/local_time.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::int64_t kMinActiveMinutes = 120;
constexpr std::int64_t kReminderCooldownMinutes = 75;
constexpr int kMinuteStep = 5;
constexpr int kOpenMinutesPerStep = 2;

// What a line names before the address: the whole hours, the local time, or nothing.
enum class Lead { Hours, Time, None };

struct WellnessLine {
    Lead lead;
    BilingualLine line;
};

constexpr WellnessLine kWellnessLines[] = {
    {Lead::Hours,
     {.en = "You have been active for around {0} hours now, {1}. Let us do a tiny eye break: look "
            "out the window for 20 seconds, then we continue.",
      .id = "Kamu sudah aktif sekitar {0} jam di laptop, {1}. Yuk break mata sebentar: lihat luar "
            "jendela 20 detik, habis itu lanjut lagi.",
      .mood = "calm"}},
    {Lead::Time,
     {.en = "It is {0}, {1}. Quick care ping: sip water, roll your shoulders, and blink slowly for "
            "half a minute.",
      .id = "Sekarang jam {0}, {1}. Quick care dulu: minum air, putar bahu, lalu kedip pelan "
            "setengah menit.",
      .mood = "focused"}},
    {Lead::None,
     {.en = "Friendly reminder after a long screen session, {0}: 2-minute micro-break now will "
            "keep your focus sharper.",
      .id = "Reminder lembut setelah layar lama, {0}: micro-break 2 menit sekarang bikin fokusmu "
            "lebih stabil.",
      .mood = "calm"}},
    {Lead::None,
     {.en = "I think your eyes deserve a reset, {0}. Pick one now: window gaze 20 seconds or "
            "stretch 90 seconds.",
      .id = "Mata kamu layak di-refresh dulu, {0}. Pilih cepat: lihat jauh 20 detik atau stretch "
            "90 detik.",
      .mood = "curious"}},
};

std::optional<TimePoint> readable_stamp(std::string_view stamp) {
    const std::string trimmed = trim_unicode(stamp);
    if (trimmed.empty()) return std::nullopt;
    return parse_iso(trimmed);
}

}  // namespace

std::optional<ProactiveCandidate> select_wellness_break_line(
    const AppConfig& config, const BexoProfile& profile,
    const std::vector<std::string>& recent_assistant_lines) {
    if (profile.activity_state != kActivityIdle) return std::nullopt;

    const TimePoint now = clock_now();
    TimePoint session_start = now;
    if (auto started = readable_stamp(profile.active_session_started_at)) {
        session_start = *started;
    } else if (auto seen = readable_stamp(profile.last_seen_at)) {
        session_start = *seen;
    }
    const std::int64_t active_minutes =
        std::max<std::int64_t>(0, whole_seconds_between(session_start, now) / 60);
    if (active_minutes < kMinActiveMinutes) return std::nullopt;
    if (!cooldown_passed(profile.last_wellness_nudge_at, kReminderCooldownMinutes))
        return std::nullopt;

    const LocalClockReading local = local_clock(now);
    if (local.minute % kMinuteStep >= kOpenMinutesPerStep) return std::nullopt;

    const bool english = is_english(config.language);
    const std::string address = user_address(config);
    const std::string hours = std::to_string(active_minutes / 60);
    const std::string time = format_local_time(now, english ? "%H:%M" : "%H.%M");

    std::vector<ProactiveCandidate> candidates;
    for (const WellnessLine& w : kWellnessLines) {
        const std::string_view text = w.line.text(english);
        std::string line;
        switch (w.lead) {
            case Lead::Hours:
                line = fill_placeholders(text, {hours, address});
                break;
            case Lead::Time:
                line = fill_placeholders(text, {time, address});
                break;
            case Lead::None:
                line = fill_placeholders(text, {address});
                break;
        }
        const std::string mood(w.line.mood);
        candidates.push_back(ProactiveCandidate{std::move(line), mood, mood});
    }

    const std::uint64_t seed = static_cast<std::uint64_t>(unix_seconds(now)) +
                               11ULL * profile.conversation_count +
                               static_cast<std::uint64_t>(local.minute) +
                               7ULL * static_cast<std::uint64_t>(active_minutes);
    return pick_fresh_proactive_candidate(candidates, recent_assistant_lines,
                                          static_cast<std::int64_t>(seed));
}

}  // namespace kivoro
