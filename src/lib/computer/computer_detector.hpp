#pragma once

// Whether a chat message asks the pet to do something on the computer, and which action: ordered
// rules of phrase tests on English and Indonesian wording and the "/control" command syntax.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/computer/computer_action.hpp"
#include "lib/computer/music_follow_up.hpp"
#include "records/records.hpp"

namespace kivoro {

// The message (trimmed) and the recent history, oldest first, the user's new turn last. Reads
// only the newest turns before the new one, and the clock for calendar wishes. The music
// follow-up rule fires only after one of the `ran_music` replies among those turns.
std::optional<ComputerControlAction> detect_computer_control_action(
    std::string_view message, const std::vector<ChatMessage>& history,
    std::span<const RanMusicReply> ran_music = {});

// The typed text after the first keyword, in list order, that occurs in the lower-cased text
// and leaves a non-empty remainder (trimmed).
std::optional<std::string> extract_after_keyword(std::string_view text,
                                                 std::span<const std::string_view> keywords);

// The first word that is an http(s) address, or a "www." word with "https://" put in front.
std::optional<std::string> extract_url(std::string_view text);

// "path => content": the path without surrounding quotes and the content, both non-empty.
std::optional<std::pair<std::string, std::string>> split_path_and_content(std::string_view text);

// The note text without a leading place phrase such as "di notes ".
std::string normalize_write_note_content(std::string_view text);

// The launcher alias a lower-cased message names ("vscode", "file_manager", ...).
std::optional<std::string_view> infer_app_name_from_message(std::string_view lower);

}  // namespace kivoro
