/*
 * Turns one recognised action into a short text for logs and tests. describe_action visits the
 * variant with a Describer, whose matching overload prints the alternative's name and, where it
 * has a payload, its fields in brackets.
 */
#include "lib/computer/computer_action.hpp"

#include <chrono>

namespace kivoro {

namespace {

// Adds the quotes and nothing else; the text inside is not escaped, so the result is meant for
// reading and not for parsing back.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Needs one overload for each alternative of ComputerControlAction: std::visit does not compile
// while one is missing, so a new action has to be added here too.
struct Describer {
    std::string operator()(const computer::OpenUrl& a) const {
        return "OpenUrl(" + quoted(a.url) + ")";
    }
    // The word none stands without quotes, so a missing address differs from an address typed as
    // "none".
    std::string operator()(const computer::OpenBrowser& a) const {
        return "OpenBrowser(" + (a.url ? quoted(*a.url) : std::string("none")) + ")";
    }
    std::string operator()(const computer::OpenApp& a) const {
        return "OpenApp(" + quoted(a.name) + ")";
    }
    std::string operator()(const computer::OpenMusicApp&) const { return "OpenMusicApp"; }
    std::string operator()(const computer::MusicPlayQuery& a) const {
        return "MusicPlayQuery(" + quoted(a.query) + ")";
    }
    std::string operator()(const computer::MusicPlayPause&) const { return "MusicPlayPause"; }
    std::string operator()(const computer::MusicNext&) const { return "MusicNext"; }
    std::string operator()(const computer::MusicPrevious&) const { return "MusicPrevious"; }
    std::string operator()(const computer::OpenCalendarApp&) const { return "OpenCalendarApp"; }
    std::string operator()(const computer::CreateCalendarEvent& a) const {
        // floor rounds towards the earlier second even before 1970: -1500 ms gives -2, where a
        // plain duration_cast would give -1.
        const auto seconds =
            std::chrono::floor<std::chrono::seconds>(a.starts_at.time_since_epoch()).count();
        // A one-hour event reads like CreateCalendarEvent("Rapat", unix 1700000000, 60 min).
        return "CreateCalendarEvent(" + quoted(a.event_title) + ", unix " +
               std::to_string(seconds) + ", " + std::to_string(a.duration_minutes) + " min)";
    }
    std::string operator()(const computer::CalendarNeedsTime&) const { return "CalendarNeedsTime"; }
    std::string operator()(const computer::OpenPath& a) const {
        return "OpenPath(" + quoted(a.path) + ")";
    }
    std::string operator()(const computer::WriteNote& a) const {
        return "WriteNote(" + quoted(a.text) + ")";
    }
    std::string operator()(const computer::ReplaceFile& a) const {
        return "ReplaceFile(" + quoted(a.file_path) + ", " + quoted(a.file_text) + ")";
    }
    std::string operator()(const computer::AppendFile& a) const {
        return "AppendFile(" + quoted(a.file_path) + ", " + quoted(a.file_text) + ")";
    }
    std::string operator()(const computer::CopyText& a) const {
        return "CopyText(" + quoted(a.text) + ")";
    }
};

}  // namespace

std::string describe_action(const ComputerControlAction& action) {
    return std::visit(Describer{}, action);
}

}  // namespace kivoro
