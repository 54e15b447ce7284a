/*
 * Finds the operation a page names by group and name, and runs it with uniform error handling.
 * start_shell_operation() is the general entry: it gives operations with a `run_later` body the
 * answer callback and sends the rest, along with unknown names and unreadable arguments, through
 * run_shell_operation(). Both turn a std::exception into a failed result that carries the
 * operation's full name.
 */
#include "shell/ops/shell_operations.hpp"

#include "shell/ops/dropped_files.hpp"

namespace kivoro::shell {

namespace {

struct OperationGroup {
    std::string_view name;
    std::span<const OperationEntry> (*operations)();
};

const OperationGroup kGroups[] = {
    {"app", app_operations},
    {"autostart", autostart_operations},
    {"credentials", credential_operations},
    {"dialog", dialog_operations},
    {"event", event_operations},
    {"fs", fs_operations},
    {"fs", dropped_file_operations},
    {"fs", fs_scope_operations},
    {"image", image_operations},
    {"menu", menu_operations},
    {"path", path_operations},
    {"process", process_operations},
    {"resources", resources_operations},
    {"tray", tray_operations},
    {"updater", updater_operations},
    {"webview", webview_operations},
    {"window", window_operations},
};

// A group may appear more than once; its operations are looked up in every entry.
const OperationEntry* find_operation(const ShellOperationName& op) {
    for (const OperationGroup& group : kGroups) {
        if (group.name != op.group) continue;
        // The first match wins. The returned pointer leads into the group's own array, which
        // therefore has to outlive the call.
        for (const OperationEntry& entry : group.operations()) {
            if (entry.name == op.operation) return &entry;
        }
    }
    return nullptr;
}

}  // namespace

Result<MainWindow*, std::string> main_window_of(const ShellEnv& env) {
    if (env.window == nullptr) return fail("main window not found");
    return env.window;
}

// Also true for an entry that has only `run_later`.
bool has_shell_operation(const ShellOperationName& op) {
    return find_operation(op) != nullptr;
}

OperationResult run_shell_operation(ShellEnv& env, const ShellOperationName& op,
                                    const Result<CommandArgs>& args) {
    const std::string name = "plugin:" + op.group + "|" + op.operation;
    const OperationEntry* entry = find_operation(op);
    if (entry == nullptr) return fail(name + " is not available in this version");
    if (!args) return fail(args.error());
    // Window and web view operations may name theirs by label; "main" is the only one.
    if (op.group == "window" || op.group == "webview") {
        KIVORO_ARG(label, args.value().optional<std::string>("label"));
        if (label && *label != "main") return fail(op.group + " not found");
    }
    // Reached when an operation that has only `run_later` is called without a callback to answer
    // through.
    if (entry->run == nullptr) return fail(name + " answers only later");
    try {
        return entry->run(env, args.value());
    } catch (const std::exception& e) {
        return fail(name + ": " + e.what());
    }
}

void start_shell_operation(ShellEnv& env, const ShellOperationName& op,
                           const Result<CommandArgs>& args, Answer answer) {
    const OperationEntry* entry = find_operation(op);
    // run_shell_operation() words the failures for unknown names and bad arguments, so in these
    // cases `answer` gets its result at once, on the calling thread.
    if (entry == nullptr || entry->run_later == nullptr || !args) {
        answer(run_shell_operation(env, op, args));
        return;
    }
    try {
        // `answer` is passed as a copy so that the catch below can still use it. An operation must
        // not throw once it has answered, or `answer` would be called twice.
        entry->run_later(env, args.value(), answer);
    } catch (const std::exception& e) {
        answer(fail("plugin:" + op.group + "|" + op.operation + ": " + e.what()));
    }
}

}  // namespace kivoro::shell
