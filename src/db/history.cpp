#include "db/history.hpp"

#include <algorithm>
#include <string>

#include "records/clock.hpp"
#include "records/message_bound.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kInsertMessage =
    "INSERT INTO messages (role, content, emotion, created_at) VALUES (?1, ?2, ?3, ?4)";

constexpr std::string_view kDeleteMessages = "DELETE FROM messages";
constexpr std::string_view kInsertWholeMessage =
    "INSERT INTO messages (id, role, content, emotion, created_at) VALUES (?1, ?2, ?3, ?4, ?5)";

// Walks the primary key backwards, so the cost does not depend on the history's size.
constexpr std::string_view kSelectRecent =
    "SELECT id, role, content, emotion, created_at FROM messages ORDER BY id DESC LIMIT ?1";

}  // namespace

DbResult<ChatMessage> append_message(Database& db, std::string_view role, std::string_view content,
                                     std::string_view emotion) {
    std::string created_at = now_iso();
    std::string text = bound_message_text(content);
    auto inserted = db.execute(kInsertMessage, role, text, emotion, created_at);
    if (!inserted.ok()) return fail(std::move(inserted).error());
    return ChatMessage{db.last_insert_rowid(), std::string(role), std::move(text),
                       std::string(emotion), std::move(created_at)};
}

DbResult<std::vector<ChatMessage>> recent_messages(Database& db, std::uint32_t limit) {
    auto st = db.prepare(kSelectRecent);
    if (!st.ok()) return fail(std::move(st).error());
    st->bind(1, limit);
    std::vector<ChatMessage> messages;
    for (;;) {
        auto row = st->step();
        if (!row.ok()) return fail(std::move(row).error());
        if (!row.value()) break;
        RowReader r(*st);
        ChatMessage m{r.i64(0), r.text(1), r.text(2), r.text(3), r.text(4)};
        if (!r.ok()) return fail(r.status().error());
        // A turn stored before the bound existed is shown at the bound too.
        if (m.content.size() > kMaxMessageChars) m.content = bound_message_text(m.content);
        messages.push_back(std::move(m));
    }
    std::reverse(messages.begin(), messages.end());
    return messages;
}

DbStatus replace_messages(Database& db, const std::vector<ChatMessage>& messages) {
    if (auto deleted = db.exec(kDeleteMessages); !deleted.ok()) return deleted;
    auto st = db.prepare(kInsertWholeMessage);
    if (!st.ok()) return fail(std::move(st).error());
    for (const ChatMessage& m : messages) {
        st->bind_all(m.id, m.role, bound_message_text(m.content), m.emotion, m.created_at);
        auto done = st->run();
        st->reset();
        if (!done.ok()) return done;
    }
    return {};
}

}  // namespace kivoro
