#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "ai/config/ai_config.hpp"
#include "lib/app/app_context.hpp"
#include "lib/app/host.hpp"
#include "lib/app/task_runtime.hpp"
#include "shell/render_path.hpp"

class QWebChannel;
class QWebEngineProfile;

namespace kivoro {
struct AppState;
}

namespace kivoro::shell {

class GlobalShortcut;
class MainWindow;
class ShellBridge;

// The window shell: the web profile with our scheme, the window "main" with its bridge, the
// global shortcut, the async runtime, and the setup step.
class ShellApp : public QObject {
    Q_OBJECT
  public:
    // `ai` is the AI configuration read before the secrets left the environment.
    ShellApp(AppContext context, RenderPath render, AiConfig ai);
    ~ShellApp() override;

    // Called once the event loop runs: creates the window, runs the setup step and loads the
    // page. A setup failure prints its message and ends the application.
    void on_ready();

    // Brings the window "main" to the front (a second start asked for it).
    void raise_window();

  private:
    AppContext context_;
    RenderPath render_;
    AiConfig ai_;
    QWebEngineProfile* profile_ = nullptr;
    QPointer<MainWindow> window_;
    ShellBridge* bridge_ = nullptr;
    QWebChannel* channel_ = nullptr;
    GlobalShortcut* shortcut_ = nullptr;
    std::shared_ptr<AppState> state_;
    // What the core reaches of the shell; filled once in on_ready.
    Host host_;
    TaskRuntime runtime_{4};
};

}  // namespace kivoro::shell
