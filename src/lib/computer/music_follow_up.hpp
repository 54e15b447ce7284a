#pragma once

// The pet's replies to music actions that were really carried out: the only turns that arm the
// music follow-up rule. A stored turn that merely reads like one (a model reply, say) never does.

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "lib/computer/computer_action.hpp"
#include "records/records.hpp"

namespace kivoro {

// One stored reply of a music action that ran: the turn's id and its text.
struct RanMusicReply {
    std::int64_t id = 0;
    std::string content;

    bool operator==(const RanMusicReply&) const = default;
};

// The newest of those replies for the running app; safe to use from any thread.
class MusicReplyRecord {
  public:
    void remember(const ChatMessage& reply);
    std::vector<RanMusicReply> recent() const;

  private:
    mutable std::mutex mutex_;
    std::vector<RanMusicReply> replies_;  // oldest first
};

// True for the actions that play, search or steer music, or open the music application.
bool is_music_action(const ComputerControlAction& action);

// True when the stored turn is one of the recorded replies (same id and same text).
bool is_ran_music_reply(const ChatMessage& turn, std::span<const RanMusicReply> ran);

}  // namespace kivoro
