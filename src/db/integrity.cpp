#include "db/integrity.hpp"

#include <sqlite3.h>

namespace kivoro {

DbStatus check_store_integrity(Database& db) {
    auto st = db.prepare("PRAGMA quick_check(1)");
    if (!st) return fail(st.error());
    auto row = st->step();
    if (!row) return fail(row.error());
    if (!*row) return {};
    auto finding = st->read_text(0);
    if (!finding) return fail(finding.error());
    if (*finding == "ok") return {};
    return fail(DbError{SQLITE_CORRUPT, SQLITE_CORRUPT,
                        std::string(sqlite3_errstr(SQLITE_CORRUPT)) + ": " + *finding});
}

}  // namespace kivoro
