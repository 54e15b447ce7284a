/*
 * Answers the operations a page calls by a "<group>|<operation>" name. The name is looked up in a
 * fixed table of functions that read their arguments from JSON, use the window, the autostart
 * functions, the context or the broadcast callback, and give back a JSON value. Helpers and
 * entries report failure by throwing, and run_shell_operation turns the exceptions into an error
 * text. Positions and sizes leave here in physical pixels, so what Qt gives in logical units is
 * multiplied by a scale first.
 */
#include "shell/shell_operations.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtGlobal>
#include <cmath>

#include "lib/window/autostart.hpp"
#include "shell/main_window.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

// Not derived from std::exception, so it needs the handler of its own in run_shell_operation. It
// also carries a missing window and autostart errors, not just bad arguments.
struct ArgError {
    std::string text;
};

// Reads a required argument, throwing ArgError with a readable text.
template <class T>
T arg(const json& args, const char* key) {
    // Arguments that are no object at all, such as null, get the same text as an absent key.
    if (!args.is_object() || !args.contains(key))
        throw ArgError{std::string("missing field `") + key + "`"};
    try {
        // A string or null read as a number throws here. A JSON number converts to an integer type
        // with its fraction cut, so 10.7 gives 10.
        return args.at(key).get<T>();
    } catch (const json::exception&) {
        throw ArgError{std::string("invalid type for `") + key + "`"};
    }
}

json position_json(std::int32_t x, std::int32_t y) {
    return {{"x", x}, {"y", y}};
}
json size_json(std::uint32_t w, std::uint32_t h) {
    return {{"width", w}, {"height", h}};
}

// Expects logical units. lround takes halves away from zero: at scale 1.5 an x of 101 is 151.5 and
// gives 152, and -101 gives -152.
json physical_rect_position(const QRect& r, double scale) {
    return position_json(static_cast<std::int32_t>(std::lround(r.x() * scale)),
                         static_cast<std::int32_t>(std::lround(r.y() * scale)));
}
// Width and height are rounded by themselves, not from the rounded edges. At scale 1.5 a rectangle
// with x 1 and width 1 gives position 2 and size 2, while its far edge alone would round to 3.
json physical_rect_size(const QRect& r, double scale) {
    return size_json(static_cast<std::uint32_t>(std::lround(r.width() * scale)),
                     static_cast<std::uint32_t>(std::lround(r.height() * scale)));
}

json monitor_json(const QScreen* screen) {
    // Having no screen is an answer and not an error: the page gets JSON null.
    if (screen == nullptr) return nullptr;
    const double scale = screen->devicePixelRatio();
    // geometry() is the whole screen, availableGeometry() leaves out what the desktop reserves,
    // such as panels. Both are logical and share the one scale.
    return {{"name", screen->name().toStdString()},
            {"position", physical_rect_position(screen->geometry(), scale)},
            {"size", physical_rect_size(screen->geometry(), scale)},
            {"scaleFactor", scale},
            {"workArea",
             {{"position", physical_rect_position(screen->availableGeometry(), scale)},
              {"size", physical_rect_size(screen->availableGeometry(), scale)}}}};
}

// Turns a null window into an error reply, which lets the entries chain calls on the result.
// Entries that do not call it work without a window.
MainWindow& window_of(ShellEnv& env) {
    if (env.window == nullptr) throw ArgError{"main window not found"};
    return *env.window;
}

// Built anew on each call from the same three context values, so that enabling, disabling and
// asking all concern the same entry.
AutostartEntry autostart_entry(const ShellEnv& env) {
    auto entry = autostart_entry_for(env.context.product_name, env.context.identifier,
                                     env.context.description);
    if (!entry) throw ArgError{entry.error()};
    return std::move(entry).value();
}

using Operation = json (*)(ShellEnv&, const json&);

// `run` is a plain function pointer: an entry cannot capture anything and gets its state through
// ShellEnv. `name` does not own its text, so it has to point at a literal.
struct OperationEntry {
    std::string_view name;  // "<group>|<operation>"
    Operation run;
};

// Searched from the top, so the first of two equal names would win. The lambdas spell out `->
// json` because they convert to Operation only with exactly that return type; a returned nullptr
// becomes JSON null.
const OperationEntry kOperations[] = {
    {"app|version", [](ShellEnv& env, const json&) -> json { return env.context.version; }},
    {"app|name", [](ShellEnv& env, const json&) -> json { return env.context.product_name; }},
    {"app|identifier", [](ShellEnv& env, const json&) -> json { return env.context.identifier; }},
    {"app|shell_version", [](ShellEnv&, const json&) -> json { return std::string(qVersion()); }},
    {"autostart|enable",
     [](ShellEnv& env, const json&) -> json {
         if (auto r = enable_autostart(autostart_entry(env)); !r) throw ArgError{r.error()};
         return nullptr;
     }},
    {"autostart|disable",
     [](ShellEnv& env, const json&) -> json {
         if (auto r = disable_autostart(autostart_entry(env)); !r) throw ArgError{r.error()};
         return nullptr;
     }},
    {"autostart|is_enabled",
     [](ShellEnv& env, const json&) -> json { return autostart_enabled(autostart_entry(env)); }},
    {"event|listen", [](ShellEnv&, const json& a) -> json { return arg<std::string>(a, "event"); }},
    {"event|unlisten", [](ShellEnv&, const json&) -> json { return nullptr; }},
    {"event|emit",
     [](ShellEnv& env, const json& a) -> json {
         const auto name = arg<std::string>(a, "event");
         // Looking up an absent key in a const json with [] is undefined, hence the contains()
         // test. Without a payload, listeners get the text "null", which is still valid JSON.
         const json payload = a.is_object() && a.contains("payload") ? a["payload"] : json(nullptr);
         env.broadcast(name, payload.dump());
         return nullptr;
     }},
    {"window|scale_factor",
     [](ShellEnv& env, const json&) -> json { return window_of(env).scale_factor(); }},
    {"window|outer_position",
     [](ShellEnv& env, const json&) -> json {
         const PhysicalPosition p = window_of(env).outer_position();
         return position_json(p.x, p.y);
     }},
    {"window|outer_size",
     [](ShellEnv& env, const json&) -> json {
         const PhysicalSize s = window_of(env).outer_size();
         return size_json(s.width, s.height);
     }},
    {"window|set_min_size",
     [](ShellEnv& env, const json& a) -> json {
         // The window is looked up before the arguments are read, and the braces fix the order of
         // those: with both missing, the error names `width`.
         window_of(env).set_min_size(
             {arg<std::uint32_t>(a, "width"), arg<std::uint32_t>(a, "height")});
         return nullptr;
     }},
    {"window|set_size",
     [](ShellEnv& env, const json& a) -> json {
         window_of(env).set_size({arg<std::uint32_t>(a, "width"), arg<std::uint32_t>(a, "height")});
         return nullptr;
     }},
    {"window|set_position",
     [](ShellEnv& env, const json& a) -> json {
         window_of(env).set_position({arg<std::int32_t>(a, "x"), arg<std::int32_t>(a, "y")});
         return nullptr;
     }},
    {"window|set_ignore_cursor_events",
     [](ShellEnv& env, const json& a) -> json {
         window_of(env).set_ignore_cursor_events(arg<bool>(a, "ignore"));
         return nullptr;
     }},
    {"window|start_dragging",
     [](ShellEnv& env, const json&) -> json {
         if (!window_of(env).start_dragging()) throw ArgError{"dragging could not start"};
         return nullptr;
     }},
    {"window|current_monitor",
     [](ShellEnv& env, const json&) -> json { return monitor_json(window_of(env).screen()); }},
    {"window|primary_monitor",
     [](ShellEnv&, const json&) -> json { return monitor_json(QGuiApplication::primaryScreen()); }},
    {"window|cursor_position",
     [](ShellEnv& env, const json&) -> json {
         // The cursor comes in logical units and the main window's factor makes them physical, so
         // this entry fails without a window. At a factor of 1.25, 300 becomes 375.
         const QPoint p = QCursor::pos();
         const double scale = window_of(env).scale_factor();
         return position_json(static_cast<std::int32_t>(std::lround(p.x() * scale)),
                              static_cast<std::int32_t>(std::lround(p.y() * scale)));
     }},
    {"window|is_always_on_top",
     [](ShellEnv& env, const json&) -> json {
         // windowHandle() is null until the native window exists; the answer is then false.
         return window_of(env).windowHandle() != nullptr &&
                window_of(env).windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
     }},
    {"window|title",
     [](ShellEnv& env, const json&) -> json { return window_of(env).windowTitle().toStdString(); }},
};

}  // namespace

OperationResult run_shell_operation(ShellEnv& env, const ShellOperationName& op, const json& args) {
    const std::string key = op.group + "|" + op.operation;
    for (const OperationEntry& entry : kOperations) {
        if (entry.name != key) continue;
        // A `window|set_size` call without a width comes back as "plugin:window|set_size: missing
        // field `width`" instead of an exception in the caller.
        try {
            return entry.run(env, args);
        } catch (const ArgError& e) {
            return fail("plugin:" + key + ": " + e.text);
        } catch (const std::exception& e) {
            // Catches what the libraries throw, such as dump() on text that is not valid UTF-8.
            return fail("plugin:" + key + ": " + e.what());
        }
    }
    // Reached only when no name matched, since a matching entry returns from inside the loop.
    return fail("plugin:" + key + " is not available in this version");
}

}  // namespace kivoro::shell
