// plugin:updater|…: the self-update of the application folder (the folder of the running
// program). The feed address and the public key are build settings. Only a test build
// (KIVORO_TEST_OVERRIDES) reads KIVORO_UPDATER_ENDPOINT and KIVORO_UPDATER_PUBKEY from the
// environment, and the key only when the build has none: the environment never replaces a
// built-in key. Without a key the feed is never asked and nothing is installed.

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "lib/updater/updater.hpp"
#include "shell/ops/off_thread.hpp"
#include "shell/ops/shell_operations.hpp"

#ifndef KIVORO_UPDATER_ENDPOINT
#define KIVORO_UPDATER_ENDPOINT ""
#endif
#ifndef KIVORO_UPDATER_PUBKEY
#define KIVORO_UPDATER_PUBKEY ""
#endif

namespace kivoro::shell {

namespace {

using nlohmann::json;

// The update found by the last check and the one staged by the last download.
std::optional<UpdateInfo> g_found;
std::optional<StagedUpdate> g_staged;
bool g_busy = false;

std::string first_set(std::initializer_list<std::string_view> values) {
    for (std::string_view v : values) {
        if (!v.empty()) return std::string(v);
    }
    return {};
}

std::string_view env_text([[maybe_unused]] const char* name) {
#ifdef KIVORO_TEST_OVERRIDES
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
#else
    return {};
#endif
}

UpdaterSettings settings_of(const AppContext& context) {
    UpdaterSettings settings;
    const auto& endpoints = context.updater.endpoints;
    settings.endpoint = first_set({env_text("KIVORO_UPDATER_ENDPOINT"), KIVORO_UPDATER_ENDPOINT,
                                   endpoints.empty() ? std::string_view() : endpoints.front()});
    settings.pubkey = first_set(
        {KIVORO_UPDATER_PUBKEY, context.updater.pubkey, env_text("KIVORO_UPDATER_PUBKEY")});
    settings.current_version = context.version;
    return settings;
}

UpdaterSettings settings_of(const ShellEnv& env) {
    return settings_of(env.context);
}

std::filesystem::path app_dir() {
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
}

// One update step at a time: the page may call again while a download runs.
struct BusyGuard {
    BusyGuard() { g_busy = true; }
    ~BusyGuard() { g_busy = false; }
};

json update_json(const UpdateInfo& info) {
    return {{"version", info.version},
            {"currentVersion", info.current_version},
            {"date", info.pub_date ? json(*info.pub_date) : json(nullptr)},
            {"body", info.notes}};
}

OperationResult check(ShellEnv& env, const CommandArgs&) {
    if (g_busy) return fail("an update is already running");
    BusyGuard busy;
    const UpdaterSettings settings = settings_of(env);
    auto found = run_off_thread([&] { return check_for_update(settings); });
    if (!found) return fail(found.error());
    g_found = *found;
    return *found ? update_json(**found) : json(nullptr);
}

Status<std::string> download_found(const ShellEnv& env) {
    if (!g_found) return fail("no update was found by the last check");
    const UpdaterSettings settings = settings_of(env);
    const UpdateInfo update = *g_found;
    const auto dir = app_dir();
    auto staged = run_off_thread([&] { return download_update(settings, update, dir); });
    if (!staged) return fail(staged.error());
    g_staged = std::move(staged).value();
    return {};
}

Status<std::string> install_staged() {
    if (!g_staged) return fail("no update has been downloaded");
    const StagedUpdate staged = *g_staged;
    g_staged.reset();
    const auto dir = app_dir();
    return run_off_thread([&] { return install_update(staged, dir); });
}

const OperationEntry kUpdaterOperations[] = {
    {"check", check},
    {"download",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         if (g_busy) return fail("an update is already running");
         BusyGuard busy;
         if (auto done = download_found(env); !done) return fail(done.error());
         return json(nullptr);
     }},
    {"install",
     [](ShellEnv&, const CommandArgs&) -> OperationResult {
         if (g_busy) return fail("an update is already running");
         BusyGuard busy;
         if (auto done = install_staged(); !done) return fail(done.error());
         return json(nullptr);
     }},
    {"download_and_install",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         if (g_busy) return fail("an update is already running");
         BusyGuard busy;
         if (auto done = download_found(env); !done) return fail(done.error());
         if (auto done = install_staged(); !done) return fail(done.error());
         return json(nullptr);
     }},
};

}  // namespace

bool updates_available_in(const AppContext& context) {
    return updates_available(settings_of(context));
}

std::span<const OperationEntry> updater_operations() {
    return kUpdaterOperations;
}

}  // namespace kivoro::shell
