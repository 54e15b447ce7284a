#include "lib/backup/account_reset.hpp"

#include <string_view>
#include <utility>

#include "db/schema.hpp"
#include "lib/app/app_state.hpp"
#include "lib/app/bootstrap.hpp"
#include "lib/backup/backup_import.hpp"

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

Result<BootstrapPayload, std::string> reset_local_account(AppState& state,
                                                          const MainWindowLookup& main_window) {
    auto reset = with_db(state, [](Database& db) { return reset_local_store(db); });
    if (!reset.ok()) return fail(std::move(reset).error());

    auto payload = with_db(state, [](Database& db) { return build_bootstrap_payload(db); });
    if (!payload.ok()) return fail(std::move(payload).error());

    reapply_main_window(main_window, payload->settings);
    return std::move(payload).value();
}

}  // namespace kivoro
