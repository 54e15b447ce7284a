#include "lib/backup/account_reset.hpp"

#include <optional>
#include <string>
#include <utility>

#include "db/settings.hpp"
#include "lib/app/app_state.hpp"
#include "lib/app/bootstrap.hpp"
#include "lib/app/usable_store.hpp"
#include "lib/backup/backup_import.hpp"
#include "records/preferences.hpp"

namespace kivoro {

Result<BootstrapPayload, std::string> reset_local_account(AppState& state,
                                                          const MainWindowLookup& main_window) {
    // The language is read from the first store the step meets: one set aside keeps it for the
    // fresh one.
    std::optional<std::string> language;
    auto reset = run_on_usable_store(state, [&](Database& db) -> DbStatus {
        if (!language) {
            auto config = load_app_config(db);
            language = config.ok() ? config->language : std::string(kLanguageVocabulary.fallback);
        }
        return reset_local_store(db, *language);
    });
    if (!reset.ok()) return fail(std::move(reset).error());

    auto payload = with_db(state, [](Database& db) { return build_bootstrap_payload(db); });
    if (!payload.ok()) return fail(std::move(payload).error());

    reapply_main_window(main_window, payload->settings);
    return std::move(payload).value();
}

}  // namespace kivoro
