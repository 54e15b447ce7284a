#include "lib/computer/action_replies.hpp"

#include <array>
#include <string>
#include <variant>

#include "records/text.hpp"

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

// The opening of a reply: its text up to the first placeholder.
std::string_view opening(std::string_view reply) {
    return reply.substr(0, reply.find("{0}"));
}

}  // namespace

std::string_view action_mood(const ComputerControlAction& action) {
    return kMoods[action.index()];
}

bool is_music_action_reply(std::string_view content) {
    using namespace action_text;
    const std::string text = trim_unicode(content);
    for (const BilingualText& reply :
         {kMusicPlaying, kMusicSearchOpened, kMusicPlayPause, kMusicNext, kMusicPrevious}) {
        for (std::string_view line : {reply.en, reply.id}) {
            if (text.starts_with(opening(line))) return true;
        }
    }
    for (std::string_view line : {kOpened.en, kOpened.id}) {
        if (text == fill_placeholders(line, {"Spotify"})) return true;
    }
    return false;
}

}  // namespace kivoro
