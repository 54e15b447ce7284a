// The kivoro application: loads .env, builds the application context on its own thread,
// and runs the window shell.

#include <spdlog/spdlog.h>
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "lib/app/app_context.hpp"
#include "lib/app/context_thread.hpp"
#include "lib/app/dotenv.hpp"
#include "lib/app/embedded_assets.hpp"
#include "lib/app/setup.hpp"
#include "lib/computer/child_environment.hpp"
#include "shell/asset_scheme.hpp"
#include "shell/desktop_motion.hpp"
#include "shell/engine_switches.hpp"
#include "shell/failure_box.hpp"
#include "shell/platform_choice.hpp"
#include "shell/quit_signals.hpp"
#include "shell/relaunch_environment.hpp"
#include "shell/render_path.hpp"
#include "shell/shell_app.hpp"
#include "shell/single_instance.hpp"

namespace {

// Why this start does not go on: the text told and the exit status.
struct RefusedStart {
    std::string text;
    int status = 0;
};

std::optional<RefusedStart> refused_start(kivoro::shell::SingleInstance& instance,
                                          const kivoro::AppContext& context,
                                          const std::filesystem::path& data_dir) {
    using kivoro::shell::Claim;
    const std::string& name = context.product_name;
    const std::string folder = data_dir.string();
    switch (instance.claim()) {
        case Claim::Held:
            return std::nullopt;
        case Claim::FolderReadOnly:
            return RefusedStart{name + " cannot start: its data folder " + folder +
                                    " is read-only, so it cannot be used.",
                                1};
        case Claim::TakenByRunning:
            break;
    }
    if (instance.ask_holder_to_raise() == kivoro::shell::RaiseAnswer::Raised) {
        return RefusedStart{name + " is already running for " + folder + "; its window was raised",
                            0};
    }
    return RefusedStart{name + " is already running for " + folder +
                            " but does not answer. Close it (or end its process), then start " +
                            name + " again.",
                        1};
}

int run(char* program) {
    // The strings the process started with, before a `.env` replaces any of them.
    const std::vector<char*> started_with = kivoro::environment_entries();
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    const char* home = std::getenv("HOME");
    if (!ec)
        kivoro::load_dotenv(
            cwd, home != nullptr ? std::filesystem::path(home) : std::filesystem::path());
    // The keys are read once, here, and then leave the environment: neither the web engine's
    // processes nor any program started later holds them, and their values are blanked in the
    // process's start environment too (/proc/<pid>/environ).
    kivoro::AiConfig ai = kivoro::AiConfig::from_env();
    kivoro::shell::keep_for_relaunch(kivoro::drop_secret_variables(started_with.data()));
    // Asked now, answered while the context is built.
    kivoro::shell::GsettingsQuery motion_query = kivoro::shell::start_gsettings_query();

    std::optional<kivoro::AppContext> context;
    std::string context_error;
    auto thread = kivoro::run_on_context_thread([&] {
        try {
            auto built = kivoro::build_app_context(
                kivoro::embedded_web_assets(), kivoro::embedded_bundle_json(),
                kivoro::embedded_permissions_json(), kivoro::embedded_window_icon_rgba());
            if (built) {
                context = std::move(built).value();
            } else {
                context_error = built.error();
            }
        } catch (const std::exception& e) {
            context_error = e.what();
        }
    });
    if (!thread) {
        std::fprintf(stderr, "%s\n", thread.error().c_str());
        return 101;
    }
    if (!context) {
        std::fprintf(stderr, "%s\n", context_error.c_str());
        std::fprintf(stderr, "the generated application context failed during its creation\n");
        return 101;
    }

    kivoro::shell::register_asset_scheme();
    // The application reads no arguments of its own; the web engine reads its switches there.
    std::vector<std::string> arguments = kivoro::shell::take_application_arguments(
        program, kivoro::shell::desktop_reduces_motion(std::move(motion_query)));
    // The platform goes in as an argument, not into the environment, so that programs the app
    // starts and a restarted copy see the user's own variables.
    const auto platform = kivoro::shell::choose_platform(kivoro::shell::display_environment());
    arguments = kivoro::shell::with_platform(std::move(arguments), platform);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());
    QApplication app(argc, argv.data());
    QApplication::setApplicationName(QString::fromStdString(context->identifier));
    QApplication::setApplicationDisplayName(QString::fromStdString(context->product_name));
    QApplication::setApplicationVersion(QString::fromStdString(context->version));
    // Desktops match the window to the installed entry "<identifier>.desktop" by this name.
    QGuiApplication::setDesktopFileName(QString::fromStdString(context->identifier));
    QApplication::setQuitOnLastWindowClosed(true);
    // From here on a quit signal ends the app the way Ctrl+Q does.
    kivoro::shell::QuitSignals quit_signals;
    spdlog::info("window platform: {} ({})", QGuiApplication::platformName().toStdString(),
                 platform.reason);

    // One running copy per data folder: a second start shows the first one's window.
    std::unique_ptr<kivoro::shell::SingleInstance> instance;
    if (auto data_dir = kivoro::default_app_data_dir(context->identifier)) {
        instance = std::make_unique<kivoro::shell::SingleInstance>(*data_dir);
        if (auto refused = refused_start(*instance, *context, *data_dir)) {
            std::fprintf(stderr, "%s\n", refused->text.c_str());
            if (refused->status != 0) {
                kivoro::shell::show_failure_box(context->product_name, refused->text);
            }
            return refused->status;
        }
    }

    // Before the first web view: the web engine and Qt Quick read it once.
    const auto render = kivoro::shell::choose_render_path();
    kivoro::shell::apply_render_path(render);
    kivoro::shell::ShellApp shell(std::move(*context), render, std::move(ai));
    if (instance) {
        QObject::connect(instance.get(), &kivoro::shell::SingleInstance::raise_requested, &shell,
                         &kivoro::shell::ShellApp::raise_window);
    }
    QObject::connect(&quit_signals, &kivoro::shell::QuitSignals::quit_requested, &shell,
                     &kivoro::shell::ShellApp::quit);
    QTimer::singleShot(0, &shell, [&shell] { shell.on_ready(); });
    const int status = app.exec();
    if (!shell.finish_tasks()) {
        // A task that outlives the bound (a computer action's program, say) is not waited for:
        // the store's journal keeps its file whole, and the folder is given up for the next start.
        spdlog::warn("tasks still running {} ms after the quit: ending without them",
                     kivoro::shell::kQuitDrainTimeout.count());
        instance.reset();
        spdlog::shutdown();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

}  // namespace

int main(int, char** argv) {
    return run(argv[0]);
}
