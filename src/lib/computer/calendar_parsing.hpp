#pragma once

// Calendar wishes in chat text: whether a message is about the calendar, and the event it asks
// for (day words, clock times, parts of the day, durations, titles) in English and Indonesian.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "lib/computer/computer_action.hpp"
#include "lib/computer/phrase_text.hpp"
#include "records/result.hpp"

namespace kivoro {

struct ClockTime {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    bool operator==(const ClockTime&) const = default;
};

// "9", "09", "0930", "9:30", "9.30" (and "+9:30"); nothing for anything else.
std::optional<ClockTime> parse_hour_minute_token(std::string_view word);

// The first word of the text that is a clock time.
std::optional<ClockTime> parse_time_from_text(std::string_view text);

// The first word of the text that is a date: YYYY-MM-DD, YYYY/MM/DD, DD-MM-YYYY or DD/MM/YYYY.
std::optional<std::chrono::year_month_day> parse_date_from_text(std::string_view text);

// The rest of a "create_calendar_event" control command: title | date time | minutes.
// Errors: "missing title/date", "missing title", "invalid datetime", "invalid local datetime".
Result<computer::CreateCalendarEvent> parse_structured_calendar_event(std::string_view text);

// The calendar rule of the detector: OpenCalendarApp, CalendarNeedsTime or CreateCalendarEvent
// when the message is about the calendar, else nothing. Reads the clock and the local time zone.
std::optional<ComputerControlAction> calendar_rule(const LoweredText& message);

}  // namespace kivoro
