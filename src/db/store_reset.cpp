/*
 * Empties the tables, has init_schema seed them again and writes the chosen language back, all
 * between begin and commit.
 */
#include "db/store_reset.hpp"

#include <string_view>
#include <utility>

#include "db/schema.hpp"
#include "records/preferences.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kEmptyTables =
    "DELETE FROM messages; DELETE FROM memories; DELETE FROM bexo_profile; "
    "DELETE FROM settings; DELETE FROM action_rate_limits;";

}  // namespace

DbStatus reset_local_store(Database& db, std::string_view language) {
    auto transaction = Transaction::begin(db);
    if (!transaction.ok()) return fail(std::move(transaction).error());
    if (auto emptied = db.exec(kEmptyTables); !emptied.ok()) return emptied;
    if (auto seeded = init_schema(db); !seeded.ok()) return seeded;
    // Has to follow init_schema: on the emptied settings table this UPDATE would match no row and
    // still succeed, losing the language.
    auto kept =
        db.execute("UPDATE settings SET language = ?1 WHERE id = 1", normalize_language(language));
    if (!kept.ok()) return fail(std::move(kept).error());
    return transaction->commit();
}

}  // namespace kivoro
