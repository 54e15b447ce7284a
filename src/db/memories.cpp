#include "db/memories.hpp"

#include "records/clock.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kInsertMemory =
    "INSERT INTO memories (memory_type, content, importance_score, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?4)";

constexpr std::string_view kNewestOfType =
    "SELECT id, importance_score FROM memories WHERE memory_type = ?1 ORDER BY id DESC LIMIT 1";

constexpr std::string_view kRaiseFact =
    "UPDATE memories SET content = ?1, importance_score = ?2, updated_at = ?3 WHERE id = ?4";

// Full ties come in insertion order (id ascending), the order the index walk gives.
constexpr std::string_view kImportantContents =
    "SELECT content FROM memories ORDER BY importance_score DESC, updated_at DESC, id ASC "
    "LIMIT ?1";

constexpr std::string_view kTopTypes =
    "SELECT memory_type FROM memories WHERE memory_type LIKE ?1 ESCAPE '\\' "
    "ORDER BY importance_score DESC, updated_at DESC, id ASC LIMIT ?2";

constexpr std::string_view kNewestRows =
    "SELECT memory_type, content, importance_score, created_at, updated_at FROM (SELECT id, "
    "memory_type, content, importance_score, created_at, updated_at FROM memories ORDER BY id "
    "DESC LIMIT ?1) ORDER BY id ASC";

constexpr std::string_view kDeleteMemories = "DELETE FROM memories";
constexpr std::string_view kInsertWholeMemory =
    "INSERT INTO memories (memory_type, content, importance_score, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";

// A stored score as read: held to 0..1, the column's default when it is no number.
constexpr RealRange kStoredScoreRange{0.0, 1.0, 0.5};

// NaN counts as the lower bound.
double clamp_fact_score(double score) {
    if (!(score >= kMinFactScore)) return kMinFactScore;
    return score > kMaxFactScore ? kMaxFactScore : score;
}

// The first column of every row as text.
template <class... Args>
DbResult<std::vector<std::string>> query_texts(Database& db, std::string_view sql,
                                               const Args&... args) {
    auto st = db.prepare(sql);
    if (!st.ok()) return fail(std::move(st).error());
    st->bind_all(args...);
    std::vector<std::string> texts;
    for (;;) {
        auto row = st->step();
        if (!row.ok()) return fail(std::move(row).error());
        if (!row.value()) break;
        auto text = st->read_text(0);
        if (!text.ok()) return fail(std::move(text).error());
        texts.push_back(std::move(text).value());
    }
    return texts;
}

}  // namespace

std::string like_prefix_pattern(std::string_view prefix) {
    std::string pattern;
    pattern.reserve(prefix.size() + 1);
    for (char c : prefix) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

DbStatus insert_memory(Database& db, std::string_view memory_type, std::string_view content,
                       double importance_score) {
    auto inserted = db.execute(kInsertMemory, memory_type, content, importance_score, now_iso());
    if (!inserted.ok()) return fail(std::move(inserted).error());
    return {};
}

DbStatus upsert_memory_fact(Database& db, std::string_view memory_type, std::string_view content,
                            double initial_score, double step) {
    const std::string type = trim_unicode(memory_type);
    const std::string text = trim_unicode(content);
    if (type.empty() || text.empty()) return {};

    auto lookup = db.prepare(kNewestOfType);
    if (!lookup.ok()) return fail(std::move(lookup).error());
    lookup->bind(1, type);
    auto row = lookup->step();
    if (!row.ok()) return fail(std::move(row).error());
    if (!row.value()) return insert_memory(db, type, text, clamp_fact_score(initial_score));

    RowReader r(*lookup);
    const std::int64_t id = r.i64(0);
    const double score = r.f64_within(1, kStoredScoreRange);
    if (!r.ok()) return r.status();
    auto updated = db.execute(kRaiseFact, text, clamp_fact_score(score + step), now_iso(), id);
    if (!updated.ok()) return fail(std::move(updated).error());
    return {};
}

DbResult<std::vector<std::string>> important_memories(Database& db, std::uint32_t limit) {
    return query_texts(db, kImportantContents, limit);
}

DbResult<std::vector<std::string>> top_memory_type_keys(Database& db, std::string_view prefix,
                                                        std::uint32_t limit) {
    return query_texts(db, kTopTypes, like_prefix_pattern(trim_unicode(prefix)), limit);
}

DbResult<std::vector<MemoryRow>> newest_memory_rows(Database& db, std::uint32_t limit) {
    auto st = db.prepare(kNewestRows);
    if (!st.ok()) return fail(std::move(st).error());
    st->bind(1, limit);
    std::vector<MemoryRow> rows;
    for (;;) {
        auto more = st->step();
        if (!more.ok()) return fail(std::move(more).error());
        if (!more.value()) break;
        RowReader r(*st);
        MemoryRow row{r.text(0), r.text(1), r.f64_within(2, kStoredScoreRange), r.text(3),
                      r.text(4)};
        if (auto status = r.status(); !status.ok()) return fail(std::move(status).error());
        rows.push_back(std::move(row));
    }
    return rows;
}

DbStatus replace_memories(Database& db, const std::vector<MemoryRow>& memories) {
    if (auto deleted = db.exec(kDeleteMemories); !deleted.ok()) return deleted;
    auto st = db.prepare(kInsertWholeMemory);
    if (!st.ok()) return fail(std::move(st).error());
    for (const MemoryRow& m : memories) {
        st->bind_all(m.memory_type, m.content, m.importance_score, m.created_at, m.updated_at);
        auto done = st->run();
        st->reset();
        if (!done.ok()) return done;
    }
    return {};
}

}  // namespace kivoro
