// plugin:updater|…: the self-update of the application folder (the folder of the running
// program). The feed address and the public key are build settings. Only a test build
// (KIVORO_TEST_OVERRIDES) reads KIVORO_UPDATER_ENDPOINT and KIVORO_UPDATER_PUBKEY from the
// environment, and the key only when the build has none: the environment never replaces a
// built-in key; it also lets the download come from a loopback "http:" address. Without a key
// the feed is never asked and nothing is installed. Each step runs on a task of its own and
// answers when done; quitting cancels the step in flight and removes what it staged. A copy
// installed from the package asks no feed: the package manager updates it.

#include <spdlog/spdlog.h>
#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "lib/app/bundle_type.hpp"
#include "lib/updater/updater.hpp"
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

// The update found by the last check and the one staged by the last download; one step at a
// time. Reached from the window's thread and from the step's task.
struct UpdaterJobs {
    std::mutex mutex;
    std::optional<UpdateInfo> found;
    std::optional<StagedUpdate> staged;
    bool busy = false;
    // Set once the application quits: the step in flight gives up.
    CancelFlag quitting{false};
};

UpdaterJobs& jobs() {
    static UpdaterJobs instance;
    return instance;
}

void discard(const StagedUpdate& staged) {
    std::error_code ec;
    std::filesystem::remove_all(staged.staging, ec);
}

// The event loop has ended: the step in flight is cancelled (the task pool waits for it) and
// a download that was never installed is removed.
void on_quit() {
    UpdaterJobs& j = jobs();
    std::lock_guard lock(j.mutex);
    j.quitting = true;
    if (!j.busy && j.staged) {
        discard(*j.staged);
        j.staged.reset();
    }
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
    UpdaterJobs& j = jobs();
    auto found = check_for_update(in.settings, &j.quitting);
    if (!found) return fail(found.error());
    std::lock_guard lock(j.mutex);
    j.found = *found;
    return *found ? update_json(**found) : json(nullptr);
}

OperationResult download(const StepInput& in) {
    UpdaterJobs& j = jobs();
    std::optional<UpdateInfo> update;
    {
        std::lock_guard lock(j.mutex);
        update = j.found;
        // A new download replaces an earlier one.
        j.staged.reset();
    }
    if (!update) return fail("no update was found by the last check");
    auto staged = download_update(in.settings, *update, in.dir, &j.quitting);
    if (!staged) return fail(staged.error());
    std::lock_guard lock(j.mutex);
    if (j.quitting) {
        discard(*staged);
        return fail(kUpdateCancelled);
    }
    j.staged = std::move(staged).value();
    return json(nullptr);
}

OperationResult install(const StepInput& in) {
    UpdaterJobs& j = jobs();
    std::optional<StagedUpdate> staged;
    {
        std::lock_guard lock(j.mutex);
        staged.swap(j.staged);
        if (staged && j.quitting) {
            discard(*staged);
            return fail(kUpdateCancelled);
        }
    }
    if (!staged) return fail("no update has been downloaded");
    if (auto done = install_update(*staged, in.dir); !done) return fail(done.error());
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
    UpdaterJobs& j = jobs();
    std::optional<std::string> refused;
    {
        std::lock_guard lock(j.mutex);
        if (j.busy) {
            refused = "an update is already running";
        } else if (j.quitting) {
            refused = "the application is quitting";
        } else if (!env.spawn) {
            refused = "updates cannot run without the task pool";
        } else {
            j.busy = true;
        }
    }
    if (refused) {
        answer(fail(*refused));
        return;
    }
    env.spawn([in = std::move(in), answer = std::move(answer), step] {
        OperationResult result = fail("the update step failed");
        try {
            result = step(in);
        } catch (const std::exception& e) {
            result = fail(std::string("the update step failed: ") + e.what());
        }
        {
            std::lock_guard lock(jobs().mutex);
            jobs().busy = false;
        }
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
    UpdaterJobs& j = jobs();
    {
        std::lock_guard lock(j.mutex);
        if (j.busy) return;
        j.busy = true;
    }
    spawn([dir = app_dir()] {
        auto repaired = repair_cut_install(dir);
        if (!repaired) {
            spdlog::warn("{}", repaired.error());
        } else if (*repaired) {
            spdlog::info("removed what a cut update left beside {}", dir.string());
        }
        std::lock_guard lock(jobs().mutex);
        jobs().busy = false;
    });
}

std::span<const OperationEntry> updater_operations() {
    return kUpdaterOperations;
}

}  // namespace kivoro::shell
