/*
 * Turns an action word into one playback command for Spotify and runs it. The word picks a table
 * row, and the platform table picks the route: the row's AppleScript line when there is a script
 * runner, else the media program with the row's command word. Both routes leave their outcome in
 * the same result, so the error handling after them is shared.
 */
#include "lib/computer/music_transport.hpp"

#include <array>
#include <vector>

#include "lib/computer/apple_script.hpp"
#include "lib/computer/command_runner.hpp"
#include "lib/computer/system_open.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

struct TransportRow {
    std::string_view action;
    std::string_view script_line;
    std::string_view player_command;  // playerctl
};

constexpr std::array<TransportRow, 3> kTransport = {{
    {"next", "tell application \"Spotify\" to next track", "next"},
    {"previous", "tell application \"Spotify\" to previous track", "previous"},
    {"playpause", "tell application \"Spotify\" to playpause", "play-pause"},
}};

}  // namespace

Status<std::string> run_spotify_transport(std::string_view action,
                                          const PlatformPrograms& platform) {
    const TransportRow* row = nullptr;
    for (const TransportRow& candidate : kTransport) {
        if (candidate.action == action) row = &candidate;
    }
    if (!row) return fail("unsupported spotify action");

    const bool scripted = !platform.script_runner.empty();
    // This starting error is what the caller gets when the platform has neither a script runner
    // nor a media program, since no branch then replaces it.
    Result<CommandOutput> ran = fail(std::string(kNoAppleScript));
    if (scripted) {
        const std::array<std::string, 1> lines = {std::string(row->script_line)};
        ran = run_script(lines, platform);
    } else if (!platform.media_transport.program.empty()) {
        // The fixed arguments come before the command word: on the Linux table "playpause" gives
        // `playerctl --player=spotify play-pause`.
        std::vector<std::string> argv{std::string(platform.media_transport.program)};
        for (std::string_view arg : platform.media_transport.leading_args) argv.emplace_back(arg);
        argv.emplace_back(row->player_command);
        ran = run_command_output_with_timeout(argv);
    }
    if (!ran.ok()) return fail(ran.error());
    if (ran->success()) return {};
    const std::string err = trim_unicode(lossy_utf8(ran->stderr_bytes));
    // Tested for scripts only, because the markers include a plain "permission denied", which
    // another program could print for other reasons.
    if (scripted && is_automation_permission_denied(err)) {
        return fail(automation_permission_message("Spotify"));
    }
    if (!err.empty()) return fail(err);
    return fail("failed to control Spotify");
}

}  // namespace kivoro
