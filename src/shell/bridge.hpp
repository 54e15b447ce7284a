/*
 * Takes calls from page script into native code, with ids, names and JSON all passed as strings.
 * `invoke` returns nothing, so the page matches a `reply` to its call by the id it sent.
 */
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app/app_context.hpp"
#include "lib/commands/command_dispatch.hpp"

namespace kivoro {
struct AppState;
}

namespace kivoro::shell {

class MainWindow;

// The object behind window.__KIVORO_SHELL__: one per page, reached over QWebChannel. Every
// call is answered once through `reply`; events go to the page through `event`.
class ShellBridge : public QObject {
    Q_OBJECT
  public:
    ShellBridge(const AppContext& context, MainWindow* window, const Host& host, QObject* parent);

    // `state_` is a null pointer until this is called, since the constructor takes no state.
    void set_state(std::shared_ptr<AppState> state);
    void emit_event(std::string_view name, std::string_view payload_json);

    Q_INVOKABLE void invoke(const QString& id, const QString& name, const QString& args_json);

  signals:
    void reply(const QString& id, bool ok, const QString& value);
    void event(const QString& name, const QString& payload);

  private:
    static Result<CommandArgs> read_args(const std::string& command, const QString& args_json);
    // Takes the parsed arguments still wrapped in their Result, so a failed parse can arrive here;
    // `run_command` gets the raw JSON text instead.
    void run_operation(const QString& id, const ShellOperationName& op,
                       const Result<CommandArgs>& args);
    void run_command(const QString& id, const std::string& command, const QString& args_json);
    void answer(const QString& id, const Result<std::string, std::string>& result);

    // Held by reference, as is `host_`: both objects must outlive the bridge.
    const AppContext& context_;
    MainWindow* window_;
    std::shared_ptr<AppState> state_;
    const Host& host_;
};

}  // namespace kivoro::shell
