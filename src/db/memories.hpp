#pragma once

// Long-term memories: typed facts about the user with an importance score.
// The caller holds the database lock; database errors come back unchanged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace kivoro {

// One whole memory row, as a backup carries it.
struct MemoryRow {
    std::string memory_type;
    std::string content;
    double importance_score = 0.0;
    std::string created_at;
    std::string updated_at;

    bool operator==(const MemoryRow&) const = default;
};

inline constexpr double kMinFactScore = 0.05;
inline constexpr double kMaxFactScore = 1.0;

// One new row with created_at = updated_at = now; texts and score stored as given.
DbStatus insert_memory(Database& db, std::string_view memory_type, std::string_view content,
                       double importance_score);

// Raises the newest fact of the (trimmed) type by `step` and replaces its content, or inserts a
// new fact with `initial_score`; scores are kept within 0.05..1.0. A blank type or content
// changes nothing. A failed lookup is returned as the error, never turned into an insert.
DbStatus upsert_memory_fact(Database& db, std::string_view memory_type, std::string_view content,
                            double initial_score, double step);

// Contents of at most `limit` memories, highest score first, then newest update, then the
// earlier row.
DbResult<std::vector<std::string>> important_memories(Database& db, std::uint32_t limit);

// Types of at most `limit` memories whose type begins with the trimmed prefix (matched
// literally, ASCII letters in either case), highest score first, then newest update, then the
// earlier row; one entry per row.
DbResult<std::vector<std::string>> top_memory_type_keys(Database& db, std::string_view prefix,
                                                        std::uint32_t limit);

// The newest `limit` rows by id, oldest first.
DbResult<std::vector<MemoryRow>> newest_memory_rows(Database& db, std::uint32_t limit);

// Deletes every memory and stores the given rows as they are (with new ids, in order).
DbStatus replace_memories(Database& db, const std::vector<MemoryRow>& memories);

// The prefix as a LIKE pattern with '\' as escape: % _ and \ escaped, then "%".
std::string like_prefix_pattern(std::string_view prefix);

}  // namespace kivoro
