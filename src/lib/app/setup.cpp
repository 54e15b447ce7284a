#include "lib/app/setup.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "ai/config/ai_config.hpp"
#include "db/integrity.hpp"
#include "db/schema.hpp"
#include "db/settings.hpp"
#include "lib/app/database_file.hpp"

namespace kivoro {

namespace {

// Removes a store file this start created, with the engine's side files.
void remove_new_store(const std::filesystem::path& file) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::error_code ec;
        std::filesystem::remove(file.string() + suffix, ec);
    }
}

}  // namespace

Result<std::shared_ptr<AppState>, SetupFailure> run_setup(const Host& host, AiConfig ai) {
    if (auto registered = host.register_shortcut(); !registered) {
        spdlog::warn("push-to-talk is off: the shortcut {} could not be registered: {}",
                     "alt+space", registered.error());
    }

    auto data_dir = host.app_data_dir();
    if (!data_dir) return fail(SetupFailure{data_dir.error(), std::nullopt, false});

    std::error_code ec;
    std::filesystem::create_directories(*data_dir, ec);
    if (ec) return fail(SetupFailure{ec.message(), std::nullopt, false});

    const std::filesystem::path file = choose_database_file(*data_dir);
    std::error_code exists_ec;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, exists_ec));
    std::optional<Database> db;
    const auto store_failure = [&](const DbError& error) {
        SetupFailure failure{error.display(), file, false};
        if (!existed) {
            db.reset();  // closed before its file goes
            remove_new_store(file);
            failure.store_removed = true;
        }
        return fail(std::move(failure));
    };

    auto opened = Database::open(file);
    if (!opened) return store_failure(opened.error());
    db = std::move(opened).value();

    // Nothing is written to a damaged store, nor to one a newer version of the app wrote.
    if (auto version = check_schema_version(*db); !version) return store_failure(version.error());
    if (auto checked = check_store_integrity(*db); !checked) return store_failure(checked.error());
    if (auto schema = init_schema(*db); !schema) return store_failure(schema.error());

    auto settings = load_settings(*db);
    if (!settings) return store_failure(settings.error());

    if (auto window = host.main_window()) {
        if (auto applied = apply_window_settings(*window, *settings); !applied) {
            return fail(SetupFailure{applied.error(), std::nullopt, false});
        }
        spdlog::info("main window geometry applied: {},{} {}x{}", settings->position_x,
                     settings->position_y, std::max(settings->width, kMinimumWindowSize.width),
                     std::max(settings->height, kMinimumWindowSize.height));
    }

    return std::make_shared<AppState>(std::move(*db), std::move(ai));
}

std::string setup_failure_message(std::string_view step_error) {
    return "Failed to setup app: error encountered during setup hook: " + std::string(step_error);
}

std::string setup_failure_notice(std::string_view product_name, const SetupFailure& failure) {
    std::string text = std::string(product_name) + " could not start and will close.\n\n";
    if (!failure.store) return text + "Reason: " + failure.message;
    text += "Its data file could not be used.\n\nFile: " + failure.store->string() +
            "\nReason: " + failure.message + "\n\n";
    text += failure.store_removed ? "The file was new and has been removed again."
                                  : "The file was left untouched.";
    return text;
}

Result<std::filesystem::path> default_app_data_dir(std::string_view identifier) {
    const char* home = std::getenv("HOME");
#ifdef __APPLE__
    if (home == nullptr || *home == '\0') return fail("unknown path");
    return std::filesystem::path(home) / "Library" / "Application Support" / identifier;
#else
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / identifier;
    }
    if (home == nullptr || *home == '\0') return fail("unknown path");
    return std::filesystem::path(home) / ".local" / "share" / identifier;
#endif
}

}  // namespace kivoro
