#include "shell/bridge.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "shell/main_window.hpp"
#include "shell/ops/shell_operations.hpp"
#include "shell/web_page.hpp"

namespace kivoro::shell {

namespace {

constexpr char kMainWindow[] = "main";
// Argument texts of shell operations up to this many UTF-16 units are read on the window's
// thread.
constexpr qsizetype kReadOnWindowThread = 64 * 1024;

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool on_window_thread() {
    return QThread::currentThread() == qApp->thread();
}

// Runs `change` on the window's thread, behind what is queued there already, with the window
// it finds then (none: nothing happens).
void queue_window_change(const MainWindowLookup& lookup,
                         std::function<void(const WindowHandle&)> change) {
    QMetaObject::invokeMethod(
        qApp,
        [lookup, change = std::move(change)] {
            if (std::optional<WindowHandle> window = lookup()) change(*window);
        },
        Qt::QueuedConnection);
}

template <class Arg>
std::function<Status<std::string>(Arg)> queued_setter(
    const MainWindowLookup& lookup, Status<std::string> (*apply)(const WindowHandle&, Arg)) {
    return [lookup, apply](Arg value) -> Status<std::string> {
        queue_window_change(lookup,
                            [apply, value](const WindowHandle& w) { (void)apply(w, value); });
        return {};
    };
}

// The main window as a task command on a worker sees it: changes are queued to the window's
// thread (ahead of the command's reply, which is queued after them), the screens are those of
// the command's start, and reads fail.
WindowHandle queued_window(const MainWindowLookup& lookup,
                           const std::vector<DesktopBounds>& screens) {
    WindowHandle h;
    h.set_min_size = queued_setter<PhysicalSize>(
        lookup, [](const WindowHandle& w, PhysicalSize s) { return w.set_min_size(s); });
    h.set_size = queued_setter<PhysicalSize>(
        lookup, [](const WindowHandle& w, PhysicalSize s) { return w.set_size(s); });
    h.set_position = queued_setter<PhysicalPosition>(
        lookup, [](const WindowHandle& w, PhysicalPosition p) { return w.set_position(p); });
    h.set_always_on_top = queued_setter<bool>(
        lookup, [](const WindowHandle& w, bool on) { return w.set_always_on_top(on); });
    h.outer_position = []() -> Result<PhysicalPosition> {
        return fail(window_runtime_error("the window is read on its own thread only"));
    };
    h.outer_size = []() -> Result<PhysicalSize> {
        return fail(window_runtime_error("the window is read on its own thread only"));
    };
    h.screens = [screens] { return screens; };
    return h;
}

// The shell's window lookup for commands that may run on a worker; called on the window's
// thread, where it reads the screens for a worker's handle.
MainWindowLookup lookup_from_any_thread(MainWindowLookup lookup) {
    std::vector<DesktopBounds> screens;
    if (std::optional<WindowHandle> window = lookup(); window && window->screens) {
        screens = window->screens();
    }
    return [lookup = std::move(lookup),
            screens = std::move(screens)]() -> std::optional<WindowHandle> {
        if (on_window_thread()) return lookup();
        return queued_window(lookup, screens);
    };
}

}  // namespace

ShellBridge::ShellBridge(const AppContext& context, MainWindow* window, const Host& host,
                         QObject* parent)
    : QObject(parent), context_(context), window_(window), host_(host) {}

void ShellBridge::set_state(std::shared_ptr<AppState> state) {
    state_ = std::move(state);
}

void ShellBridge::emit_event(std::string_view name, std::string_view payload_json) {
    emit event(to_qstring(name), to_qstring(payload_json));
}

void ShellBridge::answer(const QString& id, const Result<std::string, std::string>& result) {
    if (result.ok()) {
        emit reply(id, true, to_qstring(result.value()));
    } else {
        emit reply(id, false, to_qstring(result.error()));
    }
}

void ShellBridge::invoke(const QString& id, const QString& name, const QString& args_json) {
    // Only our own pages may use the shell.
    if (window_ == nullptr || !window_->kivoro_page()->is_own_page()) {
        answer(id, fail("the shell is not available to this page"));
        return;
    }
    const std::string command = name.toStdString();
    const std::optional<ShellOperationName> op = parse_shell_operation(command);
    if (op && !is_granted(context_.permissions, kMainWindow, *op)) {
        answer(id, fail(command + " not allowed: the operation is not granted to window \"" +
                        kMainWindow + "\""));
        return;
    }
    if (!op && !state_) {
        answer(id, fail("state not managed for field `state` on command `" + command + "`"));
        return;
    }
    // A UTF-16 unit is at least one UTF-8 byte: longer than the bound here is longer in bytes.
    if (static_cast<std::size_t>(args_json.size()) > kMaxCommandArgsBytes) {
        answer(id, fail(args_too_large_error(command)));
        return;
    }
    if (!op) {
        run_command(id, command, args_json);
        return;
    }
    if (args_json.size() <= kReadOnWindowThread) {
        run_operation(id, *op, read_args(command, args_json));
        return;
    }
    // Large texts are converted and read on a worker; the operation itself runs back here.
    QPointer<ShellBridge> self(this);
    host_.spawn_blocking([self, id, command, op = *op, args_json] {
        Result<CommandArgs> args = read_args(command, args_json);
        QMetaObject::invokeMethod(
            qApp,
            [self, id, op, args = std::move(args)] {
                if (self) self->run_operation(id, op, args);
            },
            Qt::QueuedConnection);
    });
}

Result<CommandArgs> ShellBridge::read_args(const std::string& command, const QString& args_json) {
    const std::string text = args_json.toStdString();
    if (text.size() > kMaxCommandArgsBytes) return fail(args_too_large_error(command));
    return CommandArgs::read(command, text);
}

void ShellBridge::run_operation(const QString& id, const ShellOperationName& op,
                                const Result<CommandArgs>& args) {
    ShellEnv env{context_, window_, host_.send_event, host_.spawn};
    QPointer<ShellBridge> self(this);
    start_shell_operation(env, op, args, [self, id](OperationResult result) {
        Result<std::string, std::string> text =
            result.ok() ? Result<std::string, std::string>(result.value().dump(
                              -1, ' ', false, nlohmann::json::error_handler_t::replace))
                        : fail(result.error());
        if (on_window_thread()) {
            if (self) self->answer(id, text);
            return;
        }
        // An operation that answers later does so from its worker.
        QMetaObject::invokeMethod(
            qApp,
            [self, id, text = std::move(text)] {
                if (self) self->answer(id, text);
            },
            Qt::QueuedConnection);
    });
}

void ShellBridge::run_command(const QString& id, const std::string& command,
                              const QString& args_json) {
    Host host = host_;
    host.main_window = lookup_from_any_thread(host_.main_window);
    QPointer<ShellBridge> self(this);
    // The text is converted and read where the command runs, never on this thread.
    dispatch_command(
        state_, host, command, [command, args_json] { return read_args(command, args_json); },
        [self, id](Result<std::string, std::string> result) {
            QMetaObject::invokeMethod(
                qApp,
                [self, id, result = std::move(result)] {
                    if (self) self->answer(id, result);
                },
                Qt::QueuedConnection);
        });
}

}  // namespace kivoro::shell
