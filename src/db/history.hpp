#pragma once

// The chat history: every stored turn, in row-id order. Rows are only ever added here.
// The caller holds the database lock; database errors come back unchanged.

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "records/records.hpp"

namespace kivoro {

// Every text is stored and read at the bound of bound_message_text (32,000 characters, a
// picture address apart).

// Stores one turn with created_at = now and returns it with its new row id.
DbResult<ChatMessage> append_message(Database& db, std::string_view role, std::string_view content,
                                     std::string_view emotion);

// The newest `limit` turns by id, oldest first.
DbResult<std::vector<ChatMessage>> recent_messages(Database& db, std::uint32_t limit);

// Deletes every turn and stores the given ones as they are (texts bounded), ids included.
DbStatus replace_messages(Database& db, const std::vector<ChatMessage>& messages);

}  // namespace kivoro
