#pragma once

// The user's habits as the pet learns them: the topics a message touches, and the weighted
// memory facts that the chat stores for topics and styles.

#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "records/records.hpp"

namespace kivoro {

// The seven topic keys in their fixed order.
inline constexpr std::string_view kHabitTopicKeys[] = {"work",     "emotion",  "coding", "learning",
                                                       "creative", "planning", "fun"};

inline constexpr std::string_view kHabitTopicPrefix = "habit_topic_";

// The topics whose keywords occur in the lower-cased text, in topic order, each once.
// Keywords match inside longer words too.
std::vector<std::string> detect_habit_topic_keys(std::string_view text);

// Upserts one "habit_topic_{key}" fact per detected topic (0.68, +0.06), then the slang,
// action and empathy style facts (0.62 / 0.63 / 0.64, +0.04 / +0.04 / +0.05), with English
// texts for exactly "en" and Indonesian otherwise. Stops at the first store error; facts
// written before it stay. The caller holds the database lock.
DbStatus remember_user_habit_memories(Database& db, std::string_view language,
                                      std::string_view message);

// The same, with the language of the configuration.
DbStatus remember_user_habit_memories(Database& db, const AppConfig& config,
                                      std::string_view message);

}  // namespace kivoro
