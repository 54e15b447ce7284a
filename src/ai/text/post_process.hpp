#pragma once

// Tidies a reply before it is stored, and swaps it for a fresh local reply when it is empty,
// repeats the pet's previous turn, is in the other language, or sounds canned.

#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace kivoro {

// `message` is the user's trimmed message, `history` the loaded turns (oldest first). A replaced
// reply never keeps a memory.
AiOutput post_process_ai_output(AiOutput output, const AppConfig& config, std::string_view message,
                                const std::vector<ChatMessage>& history,
                                const BexoProfile& profile);

// Removes short stage directions between two `delimiter`s ("*smiles*", "*Kivoro waves*");
// keeps empty or long segments with their delimiters.
std::string strip_delimited_stage_segments(std::string_view text, char delimiter);

// Lower-cased letters and digits, white-space runs as one blank, everything else dropped.
std::string normalized_for_similarity(std::string_view text);

}  // namespace kivoro
