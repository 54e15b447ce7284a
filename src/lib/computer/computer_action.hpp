#pragma once

// One action the pet is to carry out on the computer, as recognised in a chat message.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "records/clock.hpp"

namespace kivoro {

namespace computer {

struct OpenUrl {
    std::string url;
    bool operator==(const OpenUrl&) const = default;
};
struct OpenBrowser {
    std::optional<std::string> url;
    bool operator==(const OpenBrowser&) const = default;
};
// An alias of the launcher table, or any application name.
struct OpenApp {
    std::string name;
    bool operator==(const OpenApp&) const = default;
};
struct OpenMusicApp {
    bool operator==(const OpenMusicApp&) const = default;
};
// Never empty.
struct MusicPlayQuery {
    std::string query;
    bool operator==(const MusicPlayQuery&) const = default;
};
struct MusicPlayPause {
    bool operator==(const MusicPlayPause&) const = default;
};
struct MusicNext {
    bool operator==(const MusicNext&) const = default;
};
struct MusicPrevious {
    bool operator==(const MusicPrevious&) const = default;
};
struct OpenCalendarApp {
    bool operator==(const OpenCalendarApp&) const = default;
};
struct CreateCalendarEvent {
    std::string event_title;
    TimePoint starts_at;
    std::int64_t duration_minutes = 60;  // 5..1440
    bool operator==(const CreateCalendarEvent&) const = default;
};
struct CalendarNeedsTime {
    bool operator==(const CalendarNeedsTime&) const = default;
};
// The path exactly as typed.
struct OpenPath {
    std::string path;
    bool operator==(const OpenPath&) const = default;
};
struct WriteNote {
    std::string text;
    bool operator==(const WriteNote&) const = default;
};
struct ReplaceFile {
    std::string file_path;
    std::string file_text;
    bool operator==(const ReplaceFile&) const = default;
};
struct AppendFile {
    std::string file_path;
    std::string file_text;
    bool operator==(const AppendFile&) const = default;
};
struct CopyText {
    std::string text;
    bool operator==(const CopyText&) const = default;
};

}  // namespace computer

// No action is an empty optional, never a variant of its own.
using ComputerControlAction =
    std::variant<computer::OpenUrl, computer::OpenBrowser, computer::OpenApp,
                 computer::OpenMusicApp, computer::MusicPlayQuery, computer::MusicPlayPause,
                 computer::MusicNext, computer::MusicPrevious, computer::OpenCalendarApp,
                 computer::CreateCalendarEvent, computer::CalendarNeedsTime, computer::OpenPath,
                 computer::WriteNote, computer::ReplaceFile, computer::AppendFile,
                 computer::CopyText>;

// The variant's name and payload on one line, for logs and test messages.
std::string describe_action(const ComputerControlAction& action);

}  // namespace kivoro
