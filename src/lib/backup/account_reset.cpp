#include "lib/backup/account_reset.hpp"

#include <utility>

#include "lib/app/app_state.hpp"
#include "lib/app/bootstrap.hpp"
#include "lib/backup/backup_import.hpp"

namespace kivoro {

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
