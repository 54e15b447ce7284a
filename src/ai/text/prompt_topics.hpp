#pragma once

// Recurring conversation themes: the topic table, the keyword scorer and the themes hint line.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace kivoro {

struct RecurringTopic {
    std::string_view key;
    std::string_view label_id;
    std::string_view label_en;
    std::string_view description_id;
    std::string_view description_en;
    std::span<const std::string_view> keywords;
};

inline constexpr std::size_t kRecurringTopicCount = 7;

// One running score per row of the topic table, in table order.
using TopicScores = std::array<std::uint32_t, kRecurringTopicCount>;

// The seven topics in their fixed order (work, emotion, coding, learning, planning, creative, fun).
std::span<const RecurringTopic> recurring_topics();

// Adds weight x min(hits, 3) to each topic with at least one keyword in the lower-cased text;
// every keyword counts once; sums saturate at the largest 32-bit value.
void detect_recurring_topic_scores(TopicScores& scores, std::string_view text,
                                   std::uint32_t weight);

// The long-term themes line: the 80 newest user turns (weight 3), the first 24 memories
// (weight 2) and a non-blank self description (weight 1); at most three topics scored 3 or more.
std::string recurring_topic_hint(const std::vector<ChatMessage>& history,
                                 const std::vector<std::string>& memories, std::string_view about,
                                 std::string_view language);

}  // namespace kivoro
