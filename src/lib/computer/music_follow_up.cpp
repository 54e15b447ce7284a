/*
 * Keeps the latest music replies under a mutex and matches stored turns against them. recent()
 * returns a copy, so is_ran_music_reply can work on it without holding the lock.
 */
#include "lib/computer/music_follow_up.hpp"

#include <variant>

namespace kivoro {

namespace {

// As many as the follow-up rule can look back at.
constexpr std::size_t kKeptReplies = 8;

}  // namespace

void MusicReplyRecord::remember(const ChatMessage& reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(RanMusicReply{reply.id, reply.content});
    // Each call adds one reply, so one removal is enough to keep the limit: the ninth reply pushes
    // out the first.
    if (replies_.size() > kKeptReplies) replies_.erase(replies_.begin());
}

std::vector<RanMusicReply> MusicReplyRecord::recent() const {
    std::lock_guard lock(mutex_);
    return replies_;
}

bool is_music_action(const ComputerControlAction& action) {
    using namespace computer;
    return std::holds_alternative<OpenMusicApp>(action) ||
           std::holds_alternative<MusicPlayQuery>(action) ||
           std::holds_alternative<MusicPlayPause>(action) ||
           std::holds_alternative<MusicNext>(action) ||
           std::holds_alternative<MusicPrevious>(action);
}

bool is_ran_music_reply(const ChatMessage& turn, std::span<const RanMusicReply> ran) {
    if (turn.role != "assistant") return false;
    for (const RanMusicReply& reply : ran) {
        // The id alone is not enough: a turn whose text has changed since no longer matches.
        if (reply.id == turn.id && reply.content == turn.content) return true;
    }
    return false;
}

}  // namespace kivoro
