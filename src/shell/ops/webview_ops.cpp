// plugin:webview|…: the one web view, which fills the window "main", and its developer tools.

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cmath>

#include "shell/main_window.hpp"
#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

// The developer tools window, while it is open.
QPointer<QWebEngineView> g_devtools;

// Opens the tools, or closes them if they are open. The pointer clears itself when the view is
// deleted, so it also tells whether the user has closed the window by hand.
void toggle_devtools(MainWindow* window) {
    if (g_devtools) {
        window->page()->setDevToolsPage(nullptr);
        // Deletion waits for the event loop, so the page is detached first and g_devtools stays
        // set until then.
        g_devtools->deleteLater();
        return;
    }
    g_devtools = new QWebEngineView();
    // Without this a closed window would only be hidden, g_devtools would stay set, and the next
    // toggle would delete it instead of opening one.
    g_devtools->setAttribute(Qt::WA_DeleteOnClose);
    g_devtools->setWindowTitle(window->windowTitle() + QStringLiteral(" developer tools"));
    g_devtools->resize(900, 640);
    window->page()->setDevToolsPage(g_devtools->page());
    // The view has no parent, so this ties its life to the main window's.
    QObject::connect(window, &QObject::destroyed, g_devtools.data(), &QObject::deleteLater);
    g_devtools->show();
}

const OperationEntry kWebviewOperations[] = {
    {"get_all_webviews",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         if (env.window == nullptr) return json::array();
         return json::array({{{"windowLabel", "main"}, {"label", "main"}}});
     }},
    {"webview_position",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         // Asked for only so that a missing window is an error; the view starts at the window's
         // corner.
         KIVORO_ARG(window, main_window_of(env));
         return json{{"x", 0}, {"y", 0}};
     }},
    {"webview_size",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         // Logical size to physical: 401 wide at 1.25 is 501.25, answered as 501.
         const double scale = window->scale_factor();
         return json{{"width", std::lround(window->width() * scale)},
                     {"height", std::lround(window->height() * scale)}};
     }},
    {"internal_toggle_devtools",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         toggle_devtools(window);
         return json(nullptr);
     }},
};

}  // namespace

std::span<const OperationEntry> webview_operations() {
    return kWebviewOperations;
}

}  // namespace kivoro::shell
