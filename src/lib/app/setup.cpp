#include "lib/app/setup.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "ai/config/ai_config.hpp"
#include "db/schema.hpp"
#include "db/settings.hpp"
#include "lib/app/database_file.hpp"

namespace kivoro {

Result<std::shared_ptr<AppState>> run_setup(const Host& host) {
    if (auto registered = host.register_shortcut(); !registered) {
        spdlog::warn("push-to-talk is off: the shortcut {} could not be registered: {}",
                     "alt+space", registered.error());
    }

    auto data_dir = host.app_data_dir();
    if (!data_dir) return fail(data_dir.error());

    std::error_code ec;
    std::filesystem::create_directories(*data_dir, ec);
    if (ec) return fail(ec.message());

    const std::filesystem::path file = choose_database_file(*data_dir);
    auto db = Database::open(file);
    if (!db) return fail(db.error().display());

    if (auto schema = init_schema(*db); !schema) return fail(schema.error().display());

    auto settings = load_settings(*db);
    if (!settings) return fail(settings.error().display());

    if (auto window = host.main_window()) {
        if (auto applied = apply_window_settings(*window, *settings); !applied) {
            return fail(applied.error());
        }
        spdlog::info("main window geometry applied: {},{} {}x{}", settings->position_x,
                     settings->position_y, std::max(settings->width, kMinimumWindowSize.width),
                     std::max(settings->height, kMinimumWindowSize.height));
    }

    return std::make_shared<AppState>(std::move(db).value(), AiConfig::from_env());
}

std::string setup_failure_message(std::string_view step_error) {
    return "Failed to setup app: error encountered during setup hook: " + std::string(step_error);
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
