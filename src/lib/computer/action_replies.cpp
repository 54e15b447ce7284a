#include "lib/computer/action_replies.hpp"

#include <array>
#include <variant>

namespace kivoro {

namespace {

// By variant index of ComputerControlAction.
constexpr std::array<std::string_view, 16> kMoods = {
    "excited",   // OpenUrl
    "happy",     // OpenBrowser
    "proud",     // OpenApp
    "happy",     // OpenMusicApp
    "excited",   // MusicPlayQuery
    "focused",   // MusicPlayPause
    "focused",   // MusicNext
    "focused",   // MusicPrevious
    "curious",   // OpenCalendarApp
    "focused",   // CreateCalendarEvent
    "thinking",  // CalendarNeedsTime
    "curious",   // OpenPath
    "focused",   // WriteNote
    "focused",   // ReplaceFile
    "focused",   // AppendFile
    "proud",     // CopyText
};
static_assert(kMoods.size() == std::variant_size_v<ComputerControlAction>);

}  // namespace

std::string_view action_mood(const ComputerControlAction& action) {
    return kMoods[action.index()];
}

}  // namespace kivoro
