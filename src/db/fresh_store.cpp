#include "db/fresh_store.hpp"

#include <sqlite3.h>

#include <string>
#include <system_error>
#include <utility>

#include "db/schema.hpp"

namespace kivoro {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

fs::path with_suffix(const fs::path& file, const std::string& suffix) {
    return fs::path(file.string() + suffix);
}

bool taken(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec))) return true;
    for (const char* side : kSideFiles) {
        if (fs::exists(fs::symlink_status(with_suffix(file, side), ec))) return true;
    }
    return false;
}

fs::path aside_name(const fs::path& file, TimePoint now) {
    const std::string base = file.string() + ".unusable-" + format_utc_time(now, "%Y%m%dT%H%M%SZ");
    fs::path name = base;
    for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

// Renames the file and whichever side files exist; false (with nothing renamed) on a failure.
bool rename_store(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) return false;
    for (const char* side : kSideFiles) {
        const fs::path source = with_suffix(from, side);
        if (!fs::exists(fs::symlink_status(source, ec))) continue;
        fs::rename(source, with_suffix(to, side), ec);
    }
    return true;
}

void remove_store(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    for (const char* side : kSideFiles) fs::remove(with_suffix(file, side), ec);
}

}  // namespace

bool is_unusable_store(const DbError& error) {
    static constexpr int kContentCodes[] = {SQLITE_ERROR, SQLITE_CORRUPT, SQLITE_NOTADB,
                                            SQLITE_SCHEMA, SQLITE_MISMATCH};
    for (int code : kContentCodes) {
        if (error.code == code) return true;
    }
    return false;
}

DbResult<fs::path> start_fresh_store(Database& db, TimePoint now) {
    const fs::path file = db.file();
    if (file.empty()) return fail(DbError::misuse("the store has no file to set aside"));
    db = Database();  // closed before its file moves
    const fs::path aside = aside_name(file, now);
    if (!rename_store(file, aside)) {
        auto reopened = Database::open(file);
        if (reopened.ok()) db = std::move(reopened).value();
        return fail(DbError{SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                            "the store could not be renamed to " + aside.string()});
    }

    DbError error;
    {
        auto fresh = Database::open(file);
        if (fresh.ok()) {
            auto schema = init_schema(*fresh);
            if (schema.ok()) {
                db = std::move(fresh).value();
                return aside;
            }
            error = std::move(schema).error();
        } else {
            error = std::move(fresh).error();
        }
    }  // the fresh connection is closed before its file goes
    remove_store(file);
    rename_store(aside, file);
    auto reopened = Database::open(file);
    if (reopened.ok()) db = std::move(reopened).value();
    return fail(std::move(error));
}

}  // namespace kivoro
