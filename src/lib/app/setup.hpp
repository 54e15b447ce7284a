#pragma once

// The setup step that runs once the event loop is up: shortcut, data directory, database
// file, schema, window geometry, AI configuration, and the shared state.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app/app_state.hpp"
#include "lib/app/host.hpp"
#include "records/result.hpp"

namespace kivoro {

// Why the setup stopped: the failing step's text and, when the store was at fault, its file.
struct SetupFailure {
    std::string message;
    std::optional<std::filesystem::path> store;
    // The store was new: the file was removed again rather than left behind empty.
    bool store_removed = false;
};

// Runs every step in order; the first failure ends it with that step's text. A shortcut that
// cannot be registered is only a warning: the application runs without push-to-talk. A store
// that fails its integrity check is not written to. A store this start created is removed
// again when a later step fails.
Result<std::shared_ptr<AppState>, SetupFailure> run_setup(const Host& host,
                                                          AiConfig ai = AiConfig::from_env());

// "Failed to setup app: error encountered during setup hook: <step error>"
std::string setup_failure_message(std::string_view step_error);

// What a person is shown before the application closes: the reason, the store's file and
// what became of it.
std::string setup_failure_notice(std::string_view product_name, const SetupFailure& failure);

// Set to a non-empty value, the setup failure is reported on standard error only.
inline constexpr char kNoErrorDialogVariable[] = "KIVORO_NO_ERROR_DIALOG";

// The data directory for `identifier` under the platform's user data folder
// ($XDG_DATA_HOME or ~/.local/share on Linux, ~/Library/Application Support on macOS).
Result<std::filesystem::path> default_app_data_dir(std::string_view identifier);

}  // namespace kivoro
