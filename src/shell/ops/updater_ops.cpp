// plugin:updater|…: the self-update of the application folder (the folder of the running
// program). The feed address and the public key are build settings. Only a test build
// (KIVORO_TEST_OVERRIDES) reads KIVORO_UPDATER_ENDPOINT and KIVORO_UPDATER_PUBKEY from the
// environment, and the key only when the build has none: the environment never replaces a
// built-in key; it also lets the download come from a loopback "http:" address. Without a key
// the feed is never asked and nothing is installed. Each step runs on a task of its own and
// answers when done; quitting cancels the step in flight and removes what it staged
// (lib/updater/update_session). A copy
// installed from the package asks no feed: the package manager updates it.

#include <spdlog/spdlog.h>
#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "lib/app/bundle_type.hpp"
#include "lib/updater/update_session.hpp"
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

UpdateSession& session() {
    static UpdateSession instance;
    return instance;
}

// The event loop has ended: the step in flight is cancelled (the task pool waits for it) and
// a download that was never installed is removed.
void on_quit() {
    quit_update_session(session());
}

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
#ifdef KIVORO_TEST_OVERRIDES
    settings.allow_loopback_http = true;
#endif
    settings.from_package = installed_bundle_type().has_value();
    return settings;
}

UpdaterSettings settings_of(const ShellEnv& env) {
    return settings_of(env.context);
}

// The folder of the program as it started: after a release is switched in, the running
// program's own file lies in the old release's folder, but the application folder (and the
// path a restart runs, which Qt keeps from its first answer) is still this one.
const std::filesystem::path& app_dir() {
    static const std::filesystem::path dir(QCoreApplication::applicationDirPath().toStdString());
    return dir;
}

json update_json(const UpdateInfo& info) {
    return {{"version", info.version},
            {"currentVersion", info.current_version},
            {"date", info.pub_date ? json(*info.pub_date) : json(nullptr)},
            {"body", info.notes}};
}

// What a step needs, taken on the window's thread.
struct StepInput {
    UpdaterSettings settings;
    std::filesystem::path dir;
};

using Step = OperationResult (*)(const StepInput&);

OperationResult check(const StepInput& in) {
    auto found = check_update_step(session(), in.settings);
    if (!found) return fail(found.error());
    return *found ? update_json(**found) : json(nullptr);
}

OperationResult download(const StepInput& in) {
    if (auto done = download_update_step(session(), in.settings, in.dir); !done) {
        return fail(done.error());
    }
    return json(nullptr);
}

OperationResult install(const StepInput& in) {
    if (auto done = install_update_step(session(), in.dir); !done) return fail(done.error());
    return json(nullptr);
}

OperationResult download_and_install(const StepInput& in) {
    if (auto downloaded = download(in); !downloaded) return downloaded;
    return install(in);
}

// Runs `step` on a task; the page is answered when it ends.
void start_step(ShellEnv& env, Answer answer, Step step) {
    static const QMetaObject::Connection hooked =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, on_quit);
    StepInput in{settings_of(env), app_dir()};
    if (!env.spawn) {
        answer(fail("updates cannot run without the task pool"));
        return;
    }
    if (auto begun = begin_update_step(session()); !begun) {
        answer(fail(begun.error()));
        return;
    }
    env.spawn([in = std::move(in), answer = std::move(answer), step] {
        OperationResult result = fail("the update step failed");
        try {
            result = step(in);
        } catch (const std::exception& e) {
            result = fail(std::string("the update step failed: ") + e.what());
        }
        end_update_step(session());
        answer(std::move(result));
    });
}

template <Step step>
void run_step(ShellEnv& env, const CommandArgs&, Answer answer) {
    start_step(env, std::move(answer), step);
}

const OperationEntry kUpdaterOperations[] = {
    {"check", nullptr, run_step<check>},
    {"download", nullptr, run_step<download>},
    {"install", nullptr, run_step<install>},
    {"download_and_install", nullptr, run_step<download_and_install>},
};

}  // namespace

bool updates_available_in(const AppContext& context) {
    return updates_available(settings_of(context));
}

std::string_view update_mode_in(const AppContext& context) {
    if (installed_bundle_type()) return "package";
    return updates_available_in(context) ? "yes" : "no";
}

const std::optional<std::string>& installed_bundle_type() {
    static const std::optional<std::string> type = bundle_type_of(
        std::filesystem::path(QCoreApplication::applicationFilePath().toStdString()));
    return type;
}

void repair_cut_update(const AppContext& context,
                       const std::function<void(std::function<void()>)>& spawn) {
    if (installed_bundle_type() || !updates_available_in(context) || !spawn) return;
    if (!begin_update_step(session())) return;
    spawn([dir = app_dir()] {
        auto repaired = repair_cut_install(dir);
        if (!repaired) {
            spdlog::warn("{}", repaired.error());
        } else if (*repaired) {
            spdlog::info("removed what a cut update left beside {}", dir.string());
        }
        end_update_step(session());
    });
}

std::span<const OperationEntry> updater_operations() {
    return kUpdaterOperations;
}

}  // namespace kivoro::shell
