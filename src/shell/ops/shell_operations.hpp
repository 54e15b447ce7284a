#pragma once

// The shell and plugin operations that pages call as "plugin:<group>|<operation>", one file
// per group. The permission set is checked by the caller before an operation runs. Arguments
// are read like the core commands' (lib/commands/command_args.hpp).

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "lib/app/app_context.hpp"
#include "lib/app/host.hpp"
#include "lib/commands/command_args.hpp"
#include "lib/window/push_to_talk.hpp"
#include "records/result.hpp"

namespace kivoro::shell {

class MainWindow;

struct ShellEnv {
    const AppContext& context;
    MainWindow* window;
    EventSink broadcast;
    // The task pool, for operations that answer later.
    Spawner spawn = {};
};

using OperationResult = Result<nlohmann::json, std::string>;
using Operation = OperationResult (*)(ShellEnv&, const CommandArgs&);
// Takes the result of an operation that answers later; called once, from any thread.
using Answer = std::function<void(OperationResult)>;
// An operation that works off the window's thread: it returns at once and answers when done.
using LaterOperation = void (*)(ShellEnv&, const CommandArgs&, Answer);

struct OperationEntry {
    std::string_view name;  // the operation within its group
    Operation run;
    LaterOperation run_later = nullptr;  // instead of `run`
};

// The operations of each group.
std::span<const OperationEntry> app_operations();
std::span<const OperationEntry> autostart_operations();
// The cloud session record in the platform's credential store.
std::span<const OperationEntry> credential_operations();
std::span<const OperationEntry> dialog_operations();
std::span<const OperationEntry> event_operations();
// The one write and read by path: only at the path the last save or open dialog returned.
std::span<const OperationEntry> fs_operations();
// The rest of file access by path: refused, the page's file scope is empty.
std::span<const OperationEntry> fs_scope_operations();
// Images by handle: decoded from bytes, from a path inside the file scope, or raw RGBA.
std::span<const OperationEntry> image_operations();
// Menus by handle, shown as popups or as a tray icon's menu.
std::span<const OperationEntry> menu_operations();
std::span<const OperationEntry> path_operations();
std::span<const OperationEntry> process_operations();
// Closing the handles of images, menus and tray icons.
std::span<const OperationEntry> resources_operations();
std::span<const OperationEntry> tray_operations();
std::span<const OperationEntry> updater_operations();
std::span<const OperationEntry> webview_operations();
std::span<const OperationEntry> window_operations();

// The build (and, in a test build, the environment) gives a feed and an update key, and the
// copy was not installed from the package.
bool updates_available_in(const AppContext& context);
// What the page is told of updates: "yes" (this copy updates itself), "package" (the package
// manager updates it) or "no".
std::string_view update_mode_in(const AppContext& context);
// How the running copy was installed ("deb": from the package), read once.
const std::optional<std::string>& installed_bundle_type();
// At start, on a task: removes what a cut update left beside the application folder.
void repair_cut_update(const AppContext& context,
                       const std::function<void(std::function<void()>)>& spawn);

// Events to the page: a menu item was chosen ({"id"}), a tray icon was clicked.
inline constexpr char kMenuEvent[] = "kivoro://menu-event";
inline constexpr char kTrayEvent[] = "kivoro://tray-icon-event";

// The path the last open dialog returned, taken (used up) when `path` is exactly it.
Result<QString, std::string> take_opened_path(const std::string& path);

// UTF-8 text as a QString.
inline QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The main window, or "main window not found".
Result<MainWindow*, std::string> main_window_of(const ShellEnv& env);

// Whether the operation has a body.
bool has_shell_operation(const ShellOperationName& op);

// Runs one operation on its arguments (CommandArgs::read with the whole "plugin:..." name); an
// operation without a body answers "plugin:<name> is not available in this version".
OperationResult run_shell_operation(ShellEnv& env, const ShellOperationName& op,
                                    const Result<CommandArgs>& args);

// The same for every operation, those that answer later included: `answer` gets the result,
// at once or later from another thread.
void start_shell_operation(ShellEnv& env, const ShellOperationName& op,
                           const Result<CommandArgs>& args, Answer answer);

}  // namespace kivoro::shell
