#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string_view>

#include "lib/app_context.hpp"
#include "lib/command_dispatch.hpp"
#include "lib/task_runtime.hpp"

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
    ShellBridge(const AppContext& context, MainWindow* window, QObject* parent);

    void set_state(std::shared_ptr<AppState> state);
    void emit_event(std::string_view name, std::string_view payload_json);

    Q_INVOKABLE void invoke(const QString& id, const QString& name, const QString& args_json);

  signals:
    void reply(const QString& id, bool ok, const QString& value);
    void event(const QString& name, const QString& payload);

  private:
    void answer(const QString& id, const Result<std::string, std::string>& result);

    const AppContext& context_;
    MainWindow* window_;
    std::shared_ptr<AppState> state_;
    CommandEnv command_env_;
    TaskRuntime runtime_{4, 4};
};

}  // namespace kivoro::shell
