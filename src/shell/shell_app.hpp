#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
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
class PageRecovery;
class ShellBridge;

// How long the way out waits for the tasks in flight once their requests are cancelled.
inline constexpr std::chrono::milliseconds kQuitDrainTimeout{2000};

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

    // Brings the window "main" to the front (a second start asked for it), and the page with it
    // when its renderer is gone.
    void raise_window();

    // Quits as Ctrl+Q does: the window's place saved, then the event loop ends with status 0.
    // On the way out (however the loop ends) every request is cancelled.
    void quit();
    // After the event loop: waits up to kQuitDrainTimeout for the tasks; false when some still
    // run (the process then ends without them).
    bool finish_tasks() const;

  private:
    void save_window_place();
    void end_after_renderer_losses();
    // Puts the shell's API in the page's document scripts, in place of the one there:
    // `recovered` is what its documents find as __KIVORO_SHELL__.recovered (JSON text).
    void install_shell_api(const std::string& recovered);

    AppContext context_;
    RenderPath render_;
    AiConfig ai_;
    QWebEngineProfile* profile_ = nullptr;
    QPointer<MainWindow> window_;
    ShellBridge* bridge_ = nullptr;
    QWebChannel* channel_ = nullptr;
    GlobalShortcut* shortcut_ = nullptr;
    PageRecovery* recovery_ = nullptr;
    // The desktop notice the page is told, known once the setup has run.
    std::string desktop_notice_;
    bool quitting_ = false;
    std::shared_ptr<AppState> state_;
    // What the core reaches of the shell; filled once in on_ready.
    Host host_;
    TaskRuntime runtime_{4};
};

}  // namespace kivoro::shell
