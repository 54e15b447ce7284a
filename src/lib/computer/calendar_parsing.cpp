/*
 * Turns calendar wishes into actions along two routes. calendar_rule scans a free chat message for
 * intent words, a date and a clock time, and hands a wish to create something to create_event,
 * which joins day, hour, title and length into one event. parse_structured_calendar_event reads a
 * fixed field layout instead and answers with named errors rather than a question for the time.
 * Both routes share the date parser, the clamp on minutes and the final step from local wall time
 * to an instant. Nothing is kept between calls.
 */
#include "lib/computer/calendar_parsing.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "ai/text/keyword_match.hpp"
#include "records/local_time.hpp"

namespace kivoro {

namespace {

using namespace std::chrono;

constexpr std::array<std::string_view, 12> kCreateIntent = {
    "buat",      "bikinin", "bikinkan", "jadwal",  "jadwalkan",    "schedule",
    "tambahkan", "add",     "create",   "buatkan", "set reminder", "ingatkan"};
constexpr std::array<std::string_view, 7> kTimeHints = {"jam ",  "pukul ", "at ",  "pagi",
                                                        "siang", "sore",   "malam"};
constexpr std::array<std::string_view, 6> kCalendarWords = {
    "calendar", "kalender", "apple calendar", "google calendar", "outlook calendar", "ical"};
constexpr std::array<std::string_view, 5> kDayWords = {"besok", "tomorrow", "lusa", "today",
                                                       "hari ini"};
constexpr std::array<std::string_view, 3> kOpenWords = {"buka", "open", "launch"};
constexpr std::array<std::string_view, 4> kNoRollWords = {"besok", "tomorrow", "lusa",
                                                          "day after tomorrow"};

// A row matches on either phrase; an empty second phrase is no phrase.
struct TitleRow {
    std::array<std::string_view, 2> phrases;
    std::string_view title;
};
// Rows are tried from the top and the first hit wins, so a message with both "meeting" and
// "deadline" is titled Meeting.
constexpr std::array<TitleRow, 8> kTitles = {{
    {{"meeting", "meet"}, "Meeting"},
    {{"rapat", ""}, "Rapat"},
    {{"call", ""}, "Call"},
    {{"dokter", "doctor"}, "Janji Dokter"},
    {{"gym", "olahraga"}, "Olahraga"},
    {{"belajar", "study"}, "Belajar"},
    {{"deadline", ""}, "Deadline"},
    {{"reminder", "ingatkan"}, "Reminder"},
}};
constexpr std::string_view kDefaultTitle = "Jadwal dari Kivoro";

constexpr std::array<std::string_view, 4> kHourUnits = {"j", "jam", "hour", "hours"};
constexpr std::array<std::string_view, 5> kMinuteUnits = {"mnt", "min", "menit", "minute",
                                                          "minutes"};

constexpr std::int64_t kMinMinutes = 5;
constexpr std::int64_t kMaxMinutes = 1440;
constexpr std::int64_t kDefaultMinutes = 60;
constexpr std::int64_t kRollMarginSeconds = 300;

bool has(std::string_view lower, std::string_view phrase) {
    return lower.find(phrase) != std::string_view::npos;
}

// Compares whole words, unlike has: the unit "j" must not match the start of "jadwal".
bool is_one_of(std::string_view word, std::span<const std::string_view> list) {
    for (auto item : list) {
        if (word == item) return true;
    }
    return false;
}

// A whole unsigned decimal number with an optional leading "+".
std::optional<std::uint64_t> parse_unsigned(std::string_view text, bool allow_plus) {
    if (allow_plus && !text.empty() && text.front() == '+') text.remove_prefix(1);
    if (!all_ascii_digits(text)) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Checked before multiplying, so the value never exceeds 4294967295: after 429496729 a 5
        // still fits and a 6 is refused.
        if (value > (std::numeric_limits<std::uint32_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// A whole decimal number with an optional sign, within 64 bits.
std::optional<std::int64_t> parse_signed(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!all_ascii_digits(text)) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = c - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // Negating cannot overflow, as the digits were held to the positive maximum; the lowest 64-bit
    // number is therefore refused.
    return negative ? -value : value;
}

std::int64_t clamp_minutes(std::int64_t minutes) {
    return std::clamp(minutes, kMinMinutes, kMaxMinutes);
}

// One date word in the given field order and separator.
std::optional<year_month_day> parse_date_word(std::string_view word, bool year_first, char sep) {
    std::array<std::string_view, 3> parts;
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= word.size(); ++i) {
        if (i == word.size() || word[i] == sep) {
            if (count == parts.size()) return std::nullopt;
            parts[count++] = word.substr(start, i - start);
            start = i + 1;
        }
    }
    if (count != 3) return std::nullopt;
    const std::string_view y = year_first ? parts[0] : parts[2];
    const std::string_view m = parts[1];
    const std::string_view d = year_first ? parts[2] : parts[0];
    // The year needs four digits and the other fields one or two, so "07/03/2025" fails with the
    // year first and is read as 7 March 2025 with the year last. Month and day ranges are left to
    // make_date.
    if (y.size() != 4 || m.empty() || m.size() > 2 || d.empty() || d.size() > 2)
        return std::nullopt;
    if (!all_ascii_digits(y) || !all_ascii_digits(m) || !all_ascii_digits(d)) return std::nullopt;
    auto number = [](std::string_view s) {
        int v = 0;
        for (char c : s) v = v * 10 + (c - '0');
        return v;
    };
    return make_date(number(y), number(m), number(d));
}

// The four date formats in their order.
std::optional<year_month_day> parse_date_any(std::string_view word) {
    struct Format {
        bool year_first;
        char sep;
    };
    constexpr std::array<Format, 4> kFormats = {
        {{true, '-'}, {true, '/'}, {false, '-'}, {false, '/'}}};
    for (const Format& f : kFormats) {
        if (auto date = parse_date_word(word, f.year_first, f.sep)) return date;
    }
    return std::nullopt;
}

// "%H:%M" of the structured form: one or two digits each.
std::optional<ClockTime> parse_strict_clock(std::string_view word) {
    const auto colon = word.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view h = word.substr(0, colon);
    const std::string_view m = word.substr(colon + 1);
    // Seconds are not accepted: "10:30:00" leaves "30:00" after the first colon, which is too
    // long. The two-digit limit also keeps std::stoi within range.
    if (h.empty() || h.size() > 2 || m.empty() || m.size() > 2) return std::nullopt;
    if (!all_ascii_digits(h) || !all_ascii_digits(m)) return std::nullopt;
    const int hour = std::stoi(std::string(h));
    const int minute = std::stoi(std::string(m));
    if (hour > 23 || minute > 59) return std::nullopt;
    return ClockTime{hour, minute};
}

// Takes the text between the first two double quotes, read from the typed message so that its
// capitals survive. If that is blank or a quote is missing, the lowered message is searched for
// the kTitles phrases, with kDefaultTitle as the last resort.
std::string title_from_message(const LoweredText& message) {
    const std::string& typed = message.typed;
    const auto first = typed.find('"');
    if (first != std::string::npos) {
        const auto second = typed.find('"', first + 1);
        if (second != std::string::npos) {
            std::string inside = trim_unicode(typed.substr(first + 1, second - first - 1));
            if (!inside.empty()) return inside;
        }
    }
    std::string lower = message.low();
    for (char& c : lower) {
        if (c == '-') c = ' ';
    }
    for (const TitleRow& row : kTitles) {
        for (std::string_view phrase : row.phrases) {
            if (!phrase.empty() && has(lower, phrase)) return std::string(row.title);
        }
    }
    return std::string(kDefaultTitle);
}

// The first number directly followed by a unit word decides. In "rapat jam 9 selama 90 menit" the
// 9 is followed by "selama" and skipped, so the answer is 90; "2 jam" gives 120. Word order thus
// tells a length from a clock time such as "jam 9".
std::int64_t duration_from_message(std::string_view lower) {
    const auto words = split_white_space(lower);
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string number = trim_to_ascii_word(words[i], "");
        if (!all_ascii_digits(number)) continue;
        const auto value = parse_signed(number);
        if (!value) continue;
        const std::string unit = trim_to_ascii_word(words[i + 1], "");
        if (is_one_of(unit, kHourUnits)) {
            // Compared before multiplying by 60, since a huge hour count would overflow; it would
            // be clamped to the maximum anyway.
            const std::int64_t cap = std::numeric_limits<std::int64_t>::max() / 60;
            return clamp_minutes(*value > cap ? kMaxMinutes : *value * 60);
        }
        if (is_one_of(unit, kMinuteUnits)) return clamp_minutes(*value);
    }
    return kDefaultMinutes;
}

// The hour after the part of the day has been applied.
int adjust_hour(int hour, std::string_view lower) {
    const bool pm = has(lower, " pm") || lower.ends_with("pm") || has(lower, "p.m.");
    const bool am = has(lower, " am") || lower.ends_with("am") || has(lower, "a.m.");
    const bool morning = has(lower, "pagi") || has(lower, "morning");
    const bool noon = has(lower, "siang") || has(lower, "noon");
    const bool evening = has(lower, "sore") || has(lower, "evening");
    // Tested before the other parts of the day because 12 differs here: with "pm" it stays 12,
    // with "malam" it becomes 0. An 8 becomes 20 either way.
    if (has(lower, "malam")) {
        // "jam 12 malam" is midnight.
        if (hour == 12) return 0;
        return hour < 12 ? hour + 12 : hour;
    }
    if (pm || evening || has(lower, "night")) return hour < 12 ? hour + 12 : hour;
    if (am || morning) return hour == 12 ? 0 : hour;
    // Only hours below 11 move, so "jam 11 siang" stays 11 while "jam 1 siang" becomes 13. The
    // phrase "noon" is also found inside "afternoon".
    if (noon) return hour < 11 ? hour + 12 : hour;
    return hour;
}

ComputerControlAction create_event(const LoweredText& message,
                                   std::optional<year_month_day> found_date) {
    const std::string& lower = message.low();
    const LocalDateTime now = local_date_time(clock_now());
    int day_offset = 0;
    // Looked for first, since "day after tomorrow" also contains "tomorrow" and would otherwise
    // count as one day.
    if (has(lower, "lusa") || has(lower, "day after tomorrow")) {
        day_offset = 2;
    } else if (has(lower, "besok") || has(lower, "tomorrow")) {
        day_offset = 1;
    }
    // Adding through sys_days carries over month ends: 31 January plus 1 gives 1 February.
    const year_month_day base{sys_days(now.date) + days(day_offset)};
    const auto time = parse_time_from_text(message.typed);
    if (!time) return computer::CalendarNeedsTime{};

    LocalDateTime start;
    // A written date wins over the day words.
    start.date = found_date.value_or(base);
    start.hour = adjust_hour(time->hour, lower);
    start.minute = time->minute;

    if (!found_date && !contains_any(lower, kNoRollWords)) {
        // At 14:00:00 a wish for 14:05 is exactly 300 seconds ahead and moves to tomorrow, while
        // 14:06 stays today. Midnight relies on this too: "jam 12 malam" gives hour 0 of today,
        // which by the afternoon is past, and so rolls on to the coming night.
        if (wall_seconds(start) <= wall_seconds(now) + kRollMarginSeconds) {
            // The day is added in wall time, before the step to an instant, so the clock time
            // stays as asked.
            start = from_wall_seconds(wall_seconds(start) + 86400);
        }
    }
    const auto instant = local_to_instant(start);
    if (!instant) return computer::CalendarNeedsTime{};
    return computer::CreateCalendarEvent{title_from_message(message), *instant,
                                         duration_from_message(lower)};
}

}  // namespace

std::optional<ClockTime> parse_hour_minute_token(std::string_view word) {
    char sep = 0;
    // A colon wins over a full stop as separator, so "9:30." has the minutes "30." and is refused;
    // parse_time_from_text then tries the word again without the stop.
    if (word.find(':') != std::string_view::npos) {
        sep = ':';
    } else if (word.find('.') != std::string_view::npos) {
        sep = '.';
    }
    if (sep != 0) {
        const auto at = word.find(sep);
        const std::string_view h = word.substr(0, at);
        const std::string_view m = word.substr(at + 1);
        if (m.find(sep) != std::string_view::npos) return std::nullopt;
        const auto hour = parse_unsigned(h, true);
        const auto minute = parse_unsigned(m, true);
        if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
        return ClockTime{static_cast<int>(*hour), static_cast<int>(*minute)};
    }
    if (!all_ascii_digits(word)) return std::nullopt;
    // Bare digits are read by length: "9" is 09:00, "0930" is 09:30, and three digits such as
    // "930" are refused. The length checks also keep std::stoi within range.
    if (word.size() <= 2) {
        const int hour = std::stoi(std::string(word));
        if (hour > 23) return std::nullopt;
        return ClockTime{hour, 0};
    }
    if (word.size() == 4) {
        const int hour = std::stoi(std::string(word.substr(0, 2)));
        const int minute = std::stoi(std::string(word.substr(2)));
        if (hour > 23 || minute > 59) return std::nullopt;
        return ClockTime{hour, minute};
    }
    return std::nullopt;
}

std::optional<ClockTime> parse_time_from_text(std::string_view text) {
    for (std::string_view raw : split_white_space(text)) {
        const std::string word = trim_to_ascii_word(raw, ":.");
        if (word.empty()) continue;
        if (auto time = parse_hour_minute_token(word)) return time;
        // A full stop that ends the sentence is not part of the time.
        if (word.ends_with('.')) {
            const std::string bare = trim_set(word, ".");
            if (!bare.empty()) {
                if (auto time = parse_hour_minute_token(bare)) return time;
            }
        }
    }
    return std::nullopt;
}

std::optional<year_month_day> parse_date_from_text(std::string_view text) {
    for (std::string_view raw : split_white_space(text)) {
        const std::string word = trim_to_ascii_word(raw, "-/");
        if (word.empty()) continue;
        if (auto date = parse_date_any(word)) return date;
    }
    return std::nullopt;
}

Result<computer::CreateCalendarEvent> parse_structured_calendar_event(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto bar = text.find('|', start);
        const auto end = bar == std::string_view::npos ? text.size() : bar;
        std::string part = trim_unicode(text.substr(start, end - start));
        // Blank fields are dropped, so later ones move up: "Rapat||2025-03-07 09:00" still has its
        // date in parts[1]. Fields after the third are ignored.
        if (!part.empty()) parts.push_back(std::move(part));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (parts.size() < 2) return fail("missing title/date");
    std::string title = trim_unicode(trim_set(trim_set(parts[0], "\""), "'"));
    if (title.empty()) return fail("missing title");

    std::string when = parts[1];
    for (char& c : when) {
        if (c == 'T') c = ' ';
    }
    const auto words = split_white_space(when);
    std::optional<year_month_day> date;
    std::optional<ClockTime> time;
    if (words.size() == 2) {
        date = parse_date_any(words[0]);
        time = parse_strict_clock(words[1]);
    }
    if (!date || !time) return fail("invalid datetime");

    std::int64_t minutes = kDefaultMinutes;
    if (parts.size() >= 3) {
        const auto value = parse_signed(parts[2]);
        // A length that is missing, unreadable, zero or negative leaves the default of 60; the
        // clamp at the end turns 3 into 5 and 2000 into 1440.
        if (value && *value > 0) minutes = *value;
    }
    // Unlike in create_event, the start is taken as written: a past time is not rolled to the next
    // day.
    LocalDateTime local;
    local.date = *date;
    local.hour = time->hour;
    local.minute = time->minute;
    const auto instant = local_to_instant(local);
    if (!instant) return fail("invalid local datetime");
    return computer::CreateCalendarEvent{std::move(title), *instant, clamp_minutes(minutes)};
}

std::optional<ComputerControlAction> calendar_rule(const LoweredText& message) {
    const std::string& lower = message.low();
    const bool time_hint =
        parse_time_from_text(message.typed).has_value() || contains_any(lower, kTimeHints);
    const bool create_intent = contains_any(lower, kCreateIntent);
    const bool calendar_word = contains_any(lower, kCalendarWords);
    const auto date = parse_date_from_text(message.typed);
    // A written date lowers the bar: a calendar word or a create word is then enough. Without a
    // date, a create word also needs a time hint or a day word beside it, while a calendar word
    // still suffices alone.
    const bool applies =
        date ? (calendar_word || create_intent)
             : (calendar_word || (create_intent && (time_hint || contains_any(lower, kDayWords))));
    if (!applies) return std::nullopt;
    // Getting here without a create word means a calendar word was found, so "buka kalender" opens
    // the app and a mere mention of a calendar asks for a time.
    if (!create_intent) {
        if (contains_any(lower, kOpenWords)) return computer::OpenCalendarApp{};
        return computer::CalendarNeedsTime{};
    }
    return create_event(message, date);
}

}  // namespace kivoro
