#pragma once

// Next, previous and play/pause of the music player: AppleScript on macOS, playerctl on Linux.

#include <string>
#include <string_view>

#include "lib/computer/platform_programs.hpp"
#include "records/result.hpp"

namespace kivoro {

// "next", "previous" or "playpause". Errors: "unsupported spotify action", the runner's error,
// the Automation permission message for Spotify, the player's error output, or
// "failed to control Spotify".
Status<std::string> run_spotify_transport(std::string_view action,
                                          const PlatformPrograms& platform = host_programs());

}  // namespace kivoro
