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

// Runs every step in order; the first failure ends it with that step's text. A shortcut that
// cannot be registered is only a warning: the application runs without push-to-talk.
Result<std::shared_ptr<AppState>> run_setup(const Host& host);

// "Failed to setup app: error encountered during setup hook: <step error>"
std::string setup_failure_message(std::string_view step_error);

// The data directory for `identifier` under the platform's user data folder
// ($XDG_DATA_HOME or ~/.local/share on Linux, ~/Library/Application Support on macOS).
Result<std::filesystem::path> default_app_data_dir(std::string_view identifier);

}  // namespace kivoro
