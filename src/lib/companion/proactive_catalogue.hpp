#pragma once

// The remarks the pet makes when no greeting, celebration or wellness reminder is due: a pool
// chosen by needs and the local hour, and in the general pool lines about the user's topics,
// check-ins, hour-bound lines, the story offer, focus lines and the personality style's lines.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/companion/proactive_candidate.hpp"
#include "records/records.hpp"

namespace kivoro {

enum class ProactivePoolKind { VeryHungry, GettingHungry, LowBattery, CalmMode, General };

struct ProactivePool {
    ProactivePoolKind kind = ProactivePoolKind::General;
    std::vector<ProactiveCandidate> candidates;
    std::int64_t seed_offset = 0;
};

// Topic keys by score, highest first, ties by key: detected topics of the recent user lines
// (newest first) weigh 10 for the newest four lines down to 2, then 1; memory types
// "habit_topic_{key}" weigh 8 for the first down to 2, then 1.
std::vector<std::string> rank_habit_topics(const std::vector<std::string>& recent_user_lines,
                                           const std::vector<std::string>& habit_topic_keys);

// The pool for the needs and the local hour (0..23), with its lines filled in.
ProactivePool build_proactive_pool(const AppConfig& config, const BexoProfile& profile,
                                   const std::vector<std::string>& recent_user_lines,
                                   const std::vector<std::string>& habit_topic_keys,
                                   int local_hour);

// A fresh remark of the pool for the present (local hour and minute of clock_now()); never
// fails. The lines lists are newest first.
ProactiveCandidate select_proactive_line(const AppConfig& config, const BexoProfile& profile,
                                         const std::vector<std::string>& recent_assistant_lines,
                                         const std::vector<std::string>& recent_user_lines,
                                         const std::vector<std::string>& habit_topic_keys);

}  // namespace kivoro
