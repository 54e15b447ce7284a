#include "lib/app/usable_store.hpp"

#include <spdlog/spdlog.h>

#include "db/fresh_store.hpp"
#include "lib/app/app_state.hpp"
#include "records/clock.hpp"

namespace kivoro {

Status<std::string> run_on_usable_store(AppState& state,
                                        const std::function<DbStatus(Database&)>& step) {
    return state.db_conn.run_locked([&](Database& db) -> Status<std::string> {
        auto first = step(db);
        if (first.ok()) return {};
        if (!is_unusable_store(first.error())) return fail(db_error_text(first.error()));
        const std::string broken = db.file().string();
        auto aside = start_fresh_store(db, clock_now());
        if (!aside.ok()) {
            spdlog::warn(
                "app_lib: the store {} cannot be used ({}) and no fresh store could be "
                "started: {}",
                broken, first.error().display(), aside.error().display());
            return fail(db_error_text(first.error()));
        }
        spdlog::warn(
            "app_lib: the store {} cannot be used ({}); it was kept as {} and a fresh "
            "store started in its place",
            broken, first.error().display(), aside->string());
        auto second = step(db);
        if (!second.ok()) return fail(db_error_text(second.error()));
        return {};
    });
}

}  // namespace kivoro
