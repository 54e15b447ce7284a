/*
 * Words the current time as a short phrase, such as a part of the day or the clock time, for use
 * inside a sentence. The hour is mapped to a day part by a table per language, then the seed picks
 * one of three patterns, and the part, hour and minute are filled in. The overloads without a time
 * read the local clock once and pass it on.
 */
#include "ai/text/now_phrase.hpp"

#include <array>

#include "ai/text/variant_index.hpp"
#include "records/bilingual.hpp"

namespace kivoro {

namespace {

// Parts of the day by hour range; an hour outside every row is night.
struct DayPart {
    // Both ends are inclusive, so rows must not overlap; if they did, the earlier one would win.
    int first_hour;
    int last_hour;
    std::string_view name;
};

constexpr std::array<DayPart, 3> kEnglishParts = {{
    {4, 10, "morning"},
    {11, 16, "afternoon"},
    {17, 20, "evening"},
}};
// Covers 21 to 3, the hours left free by the rows; a range across midnight could not be written as
// one row.
constexpr std::string_view kEnglishNight = "night";

constexpr std::array<DayPart, 4> kIndonesianParts = {{
    {4, 10, "pagi"},
    {11, 14, "siang"},
    {15, 17, "sore"},
    {18, 22, "malam"},
}};
// Begins later than the English night: 23 to 3, as "malam" runs to 22.
constexpr std::string_view kIndonesianNight = "dini hari";

template <std::size_t N>
std::string_view day_part(const std::array<DayPart, N>& parts, std::string_view night, int hour) {
    for (const DayPart& part : parts) {
        if (hour >= part.first_hour && hour <= part.last_hour) return part.name;
    }
    return night;
}

// The three values are offered to each pattern, which uses those it needs. At 14:05 these give
// "this afternoon", "at 14:05 right now" and "in this afternoon".
constexpr std::array<std::string_view, 3> kEnglishPhrases = {"this {0}", "at {1}:{2} right now",
                                                             "in this {0}"};
constexpr std::array<std::string_view, 3> kIndonesianPhrases = {"{0} ini", "jam {1}.{2} ini",
                                                                "di {0} ini"};

std::string phrase(const std::array<std::string_view, 3>& phrases, std::string_view part,
                   std::string_view seed, LocalClockReading at) {
    const std::string hour = std::to_string(at.hour);
    const std::string minute = two_digit_minute(at.minute);
    return fill_placeholders(phrases[variant_index(seed, phrases.size())], {part, hour, minute});
}

}  // namespace

std::string two_digit_minute(int minute) {
    // Keeps the digit arithmetic below within '0' to '9'; in range, 5 becomes "05" and 42 stays
    // "42".
    if (minute < 0 || minute > 99) return std::to_string(minute);
    return std::string{static_cast<char>('0' + minute / 10), static_cast<char>('0' + minute % 10)};
}

std::string now_phrase_en(std::string_view seed, LocalClockReading at) {
    return phrase(kEnglishPhrases, day_part(kEnglishParts, kEnglishNight, at.hour), seed, at);
}

std::string now_phrase_en(std::string_view seed) {
    return now_phrase_en(seed, local_clock_now());
}

std::string now_phrase_id(std::string_view seed, LocalClockReading at) {
    return phrase(kIndonesianPhrases, day_part(kIndonesianParts, kIndonesianNight, at.hour), seed,
                  at);
}

std::string now_phrase_id(std::string_view seed) {
    return now_phrase_id(seed, local_clock_now());
}

}  // namespace kivoro
