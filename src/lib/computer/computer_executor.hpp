#pragma once

// Carries out one computer action with the platform's programs and says in the pet's words what
// it did.

#include <string>

#include "lib/computer/computer_action.hpp"
#include "lib/computer/platform_programs.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

struct ComputerActionReply {
    std::string reply;
    std::string mood;

    bool operator==(const ComputerActionReply&) const = default;
};

// A reply with its mood, or the failure text the chat puts into its own failure reply.
using ComputerActionResult = Result<ComputerActionReply>;

// Fixed addresses of outside services: the opened start page of a browser without an address,
// and the music service's web player (the search path is appended).
inline constexpr std::string_view kBrowserStartPage = "https://duckduckgo.com/";
inline constexpr std::string_view kMusicWebPlayer = "https://open.spotify.com";

// Runs the action with the given platform's programs. Replies follow config.language ("en"
// English, anything else Indonesian). Blocks for as long as the waited-for programs take.
ComputerActionResult run_computer_action(const ComputerControlAction& action,
                                         const AppConfig& config, const PlatformPrograms& platform);

}  // namespace kivoro
