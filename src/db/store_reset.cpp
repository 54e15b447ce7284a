#include "db/store_reset.hpp"

#include <string_view>
#include <utility>

#include "db/schema.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kEmptyTables =
    "DELETE FROM messages; DELETE FROM memories; DELETE FROM bexo_profile; "
    "DELETE FROM settings; DELETE FROM action_rate_limits;";

}  // namespace

DbStatus reset_local_store(Database& db) {
    auto transaction = Transaction::begin(db);
    if (!transaction.ok()) return fail(std::move(transaction).error());
    if (auto emptied = db.exec(kEmptyTables); !emptied.ok()) return emptied;
    if (auto seeded = init_schema(db); !seeded.ok()) return seeded;
    return transaction->commit();
}

}  // namespace kivoro
