// plugin:window|…: the main window's geometry, pass-through, dragging and monitors, in physical
// pixels.

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/main_window.hpp"
#include "shell/ops/shell_operations.hpp"
#include "shell/platform_choice.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

// The upper limit of watch_pointer's margin. The refusal there spells the number out, so both must
// change together.
constexpr double kMaxPointerMargin = 1000;

// Signed, since a screen left of or above the origin has negative coordinates.
json position_json(std::int32_t x, std::int32_t y) {
    return {{"x", x}, {"y", y}};
}
// The global cursor in physical pixels.
json cursor_json(double scale) {
    const QPoint p = QCursor::pos();
    return position_json(static_cast<std::int32_t>(std::lround(p.x() * scale)),
                         static_cast<std::int32_t>(std::lround(p.y() * scale)));
}
// Unsigned, matching the sizes the page sends in.
json size_json(std::uint32_t w, std::uint32_t h) {
    return {{"width", w}, {"height", h}};
}

// Logical to physical pixels, halves rounded away from zero: x = -3 at scale 1.5 is -4.5 and
// becomes -5. Position and size are rounded separately, so x = 1 and width = 1 at 1.5 give 2 and
// 2, though the right edge itself lies at 3.
json physical_rect_position(const QRect& r, double scale) {
    return position_json(static_cast<std::int32_t>(std::lround(r.x() * scale)),
                         static_cast<std::int32_t>(std::lround(r.y() * scale)));
}
// The scale must be the one used for the position of the same rectangle, or the two halves of the
// answer do not fit together.
json physical_rect_size(const QRect& r, double scale) {
    return size_json(static_cast<std::uint32_t>(std::lround(r.width() * scale)),
                     static_cast<std::uint32_t>(std::lround(r.height() * scale)));
}

// Each monitor is converted with its own ratio, not the window's, so screens with different scales
// each report their own physical size. workArea is what the desktop leaves free of panels and
// docks.
json monitor_json(const QScreen* screen) {
    // No screen becomes JSON null, which current_monitor and primary_monitor pass on as their
    // answer.
    if (screen == nullptr) return nullptr;
    const double scale = screen->devicePixelRatio();
    return {{"name", screen->name().toStdString()},
            {"position", physical_rect_position(screen->geometry(), scale)},
            {"size", physical_rect_size(screen->geometry(), scale)},
            {"scaleFactor", scale},
            {"workArea",
             {{"position", physical_rect_position(screen->availableGeometry(), scale)},
              {"size", physical_rect_size(screen->availableGeometry(), scale)}}}};
}

// The native window's flags are preferred, as they are the ones in force; before the native window
// exists, the widget's flags stand in.
Qt::WindowFlags flags_of(const MainWindow* window) {
    return window->windowHandle() != nullptr ? window->windowHandle()->flags()
                                             : window->windowFlags();
}

// A title-bar button: shown unless the flags pick the buttons and leave this one out.
bool has_button(const MainWindow* window, Qt::WindowType button) {
    const Qt::WindowFlags flags = flags_of(window);
    // Without CustomizeWindowHint the window has the default buttons, so a missing button flag
    // does not mean a missing button. With the hint, only the flags that are set count.
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(button);
}

// A window is fixed when its minimum and maximum are equal. Both dimensions must match: fixing the
// width alone still counts as resizable.
bool is_resizable(const MainWindow* window) {
    return window->minimumSize() != window->maximumSize();
}

// A yes-or-no question about the main window.
template <bool (*Ask)(const MainWindow*)>
OperationResult window_query(ShellEnv& env, const CommandArgs&) {
    // The question is a template argument, so each instance is a plain function that fits the
    // operation table. Without a main window the answer is an error, not false.
    KIVORO_ARG(window, main_window_of(env));
    return json(Ask(window));
}

// Shared by set_min_size and set_size. Negative numbers do not fit the unsigned type, and the
// width is read first, so its error is the one reported when both are wrong.
Result<PhysicalSize, std::string> size_arg(const CommandArgs& args) {
    KIVORO_ARG(width, args.required<std::uint32_t>("width"));
    KIVORO_ARG(height, args.required<std::uint32_t>("height"));
    return PhysicalSize{width, height};
}

// At most a few rectangles: the page keeps the pet and its quick-chat field.
constexpr std::size_t kMaxKeptRects = 8;
// The largest signed 16-bit value. Each field is held to it alone, so x + width can reach 65534,
// which still fits in an int.
constexpr int kMaxRectCoordinate = 32767;

// The optional `keep` of set_ignore_cursor_events and keep_on_work_area: rectangles {x, y, width,
// height} in window pixels, each inside the X protocol's 16-bit range and not empty.
Result<std::vector<QRect>, std::string> kept_rects_arg(const CommandArgs& args) {
    // Takes the raw text because the argument is a list. An absent value, null and an empty list
    // all end as an empty vector.
    KIVORO_ARG(raw, args.raw("keep"));
    std::vector<QRect> rects;
    if (!raw) return rects;
    // Parsing without exceptions: text that is not JSON gives a discarded value, refused below
    // like any other wrong shape.
    const json value = json::parse(raw->begin(), raw->end(), nullptr, false);
    if (value.is_null()) return rects;
    // The text names the limit of 8 itself, so it has to follow kMaxKeptRects.
    const std::string refusal = "keep must be a list of at most 8 rectangles {x, y, width, height}";
    if (value.is_discarded() || !value.is_array() || value.size() > kMaxKeptRects) {
        return fail(refusal);
    }
    // Only JSON integers pass: 10.0 is refused because the parser stores it as a floating number.
    // The type test comes first, since get would throw on a string.
    const auto coordinate = [](const json& v, int low) {
        return v.is_number_integer() && v.get<std::int64_t>() >= low &&
               v.get<std::int64_t>() <= kMaxRectCoordinate;
    };
    for (const json& r : value) {
        // The order matters: operator[] on a const object may not be used with a key that is
        // absent, so contains() goes first. x and y may be negative, but width and height start at
        // 1.
        if (!r.is_object() || !r.contains("x") || !r.contains("y") || !r.contains("width") ||
            !r.contains("height") || !coordinate(r["x"], -kMaxRectCoordinate) ||
            !coordinate(r["y"], -kMaxRectCoordinate) || !coordinate(r["width"], 1) ||
            !coordinate(r["height"], 1)) {
            // One bad rectangle refuses the whole list, so a caller never works with part of it.
            return fail(refusal);
        }
        rects.emplace_back(r["x"].get<int>(), r["y"].get<int>(), r["width"].get<int>(),
                           r["height"].get<int>());
    }
    return rects;
}

// Maps each operation name to its handler. The handlers capture nothing and reach the window
// through env on every call, so none holds a window pointer between calls.
const OperationEntry kWindowOperations[] = {
    {"is_closable",
     window_query<[](const MainWindow* w) { return has_button(w, Qt::WindowCloseButtonHint); }>},
    {"is_maximizable", window_query<[](const MainWindow* w) {
         // Both are needed: a window of fixed size is not maximizable even when its title bar has
         // the button.
         return is_resizable(w) && has_button(w, Qt::WindowMaximizeButtonHint);
     }>},
    {"is_minimizable",
     window_query<[](const MainWindow* w) { return has_button(w, Qt::WindowMinimizeButtonHint); }>},
    {"is_decorated", window_query<[](const MainWindow* w) {
         return !flags_of(w).testFlag(Qt::FramelessWindowHint);
     }>},
    {"is_enabled", window_query<[](const MainWindow* w) { return w->isEnabled(); }>},
    {"is_focused", window_query<[](const MainWindow* w) { return w->isActiveWindow(); }>},
    {"is_fullscreen", window_query<[](const MainWindow* w) { return w->isFullScreen(); }>},
    {"is_maximized", window_query<[](const MainWindow* w) { return w->isMaximized(); }>},
    {"is_minimized", window_query<[](const MainWindow* w) { return w->isMinimized(); }>},
    {"is_resizable", window_query<is_resizable>},
    {"is_visible", window_query<[](const MainWindow* w) { return w->isVisible(); }>},
    {"inner_position",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         // geometry() leaves out the window frame, unlike outer_position below.
         KIVORO_ARG(window, main_window_of(env));
         return physical_rect_position(window->geometry(), window->scale_factor());
     }},
    {"inner_size",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         return physical_rect_size(window->geometry(), window->scale_factor());
     }},
    {"internal_toggle_maximize",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         // A fixed-size window is left as it is, and the page still gets a normal answer.
         if (!is_resizable(window)) return json(nullptr);
         if (window->isMaximized()) {
             window->showNormal();
         } else {
             window->showMaximized();
         }
         return json(nullptr);
     }},
    {"theme",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         // Derived from the window's background colour, not from a theme setting. Lightness runs
         // from 0 to 255, so 127 answers "dark" and 128 answers "light".
         const bool dark = window->palette().color(QPalette::Window).lightness() < 128;
         return json(dark ? "dark" : "light");
     }},
    {"get_all_windows",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         // No window gives an empty list here, where most other operations on the window give an
         // error.
         if (env.window == nullptr) return json::array();
         return json::array({"main"});
     }},
    {"available_monitors",
     [](ShellEnv&, const CommandArgs&) -> OperationResult {
         json monitors = json::array();
         for (const QScreen* screen : QGuiApplication::screens()) {
             monitors.push_back(monitor_json(screen));
         }
         return monitors;
     }},
    {"monitor_from_point",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(x, args.required<double>("x"));
         KIVORO_ARG(y, args.required<double>("y"));
         // The point is in physical pixels, so each screen's logical rectangle is scaled by its
         // own ratio before the test, and the first match wins.
         for (const QScreen* screen : QGuiApplication::screens()) {
             const double scale = screen->devicePixelRatio();
             const QRect r = screen->geometry();
             // The left and top edges belong to the screen, the right and bottom ones do not: a
             // screen 1920 wide at x = 0 and scale 1 holds 1919.5 but not 1920, which is left to a
             // neighbour starting there. x() + width() is used because QRect's right() is one
             // less.
             if (x >= r.x() * scale && x < (r.x() + r.width()) * scale && y >= r.y() * scale &&
                 y < (r.y() + r.height()) * scale) {
                 return monitor_json(screen);
             }
         }
         // A point on no screen is answered with null, not an error.
         return json(nullptr);
     }},
    {"scale_factor",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         return json(window->scale_factor());
     }},
    {"outer_position",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         // Already in physical pixels, so it must not be scaled again; the same holds for
         // outer_size.
         const PhysicalPosition p = window->outer_position();
         return position_json(p.x, p.y);
     }},
    {"outer_size",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         const PhysicalSize s = window->outer_size();
         return size_json(s.width, s.height);
     }},
    {"set_min_size",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         // The window is looked up before the arguments are read, so a missing window is the error
         // reported first.
         KIVORO_ARG(window, main_window_of(env));
         KIVORO_ARG(size, size_arg(args));
         window->set_min_size(size);
         return json(nullptr);
     }},
    {"set_size",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         KIVORO_ARG(size, size_arg(args));
         window->set_size(size);
         return json(nullptr);
     }},
    {"set_position",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         KIVORO_ARG(x, args.required<std::int32_t>("x"));
         KIVORO_ARG(y, args.required<std::int32_t>("y"));
         // Physical pixels, and negative values are accepted for screens left of or above the
         // origin.
         window->set_position({x, y});
         return json(nullptr);
     }},
    {"set_ignore_cursor_events",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         KIVORO_ARG(ignore, args.required<bool>("ignore"));
         // Read before the window is touched, so a malformed list leaves the current pass-through
         // state as it was.
         KIVORO_ARG(keep, kept_rects_arg(args));
         window->set_ignore_cursor_events(ignore, std::move(keep));
         return json(nullptr);
     }},
    // `keep`: the parts (window pixels) kept on the work area after every move, as one
    // rectangle around them; none: the window goes where it is moved.
    {"keep_on_work_area",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         KIVORO_ARG(keep, kept_rects_arg(args));
         // Stays empty when no rectangle is given, which lifts the restriction. Otherwise it grows
         // to the bounding box: (0, 0, 10, 10) and (20, 30, 10, 10) give (0, 0, 30, 40), including
         // the gap between them.
         std::optional<QRect> part;
         for (const QRect& r : keep) part = part ? part->united(r) : r;
         window->keep_part_on_work_area(part);
         return json(nullptr);
     }},
    {"start_dragging",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         // A refused drag is reported, so the page does not wait for a move that will not come.
         if (!window->start_dragging()) return fail("dragging could not start");
         return json(nullptr);
     }},
    {"current_monitor",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         return monitor_json(window->screen());
     }},
    {"primary_monitor",
     [](ShellEnv&, const CommandArgs&) -> OperationResult {
         return monitor_json(QGuiApplication::primaryScreen());
     }},
    {"cursor_position",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         // Scaled by the window's factor, whichever screen the pointer is on.
         return cursor_json(window->scale_factor());
     }},
    // The pass-through poll's three readings in one round trip.
    {"cursor_reading",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         // Read once, so the cursor figure and the scale sent with it belong together. The outer
         // position is physical already and is passed through unscaled.
         const double scale = window->scale_factor();
         const PhysicalPosition at = window->outer_position();
         return json{{"cursor", cursor_json(scale)},
                     {"outer", position_json(at.x, at.y)},
                     {"scale", scale}};
     }},
    {"watch_pointer",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         KIVORO_ARG(margin, args.required<double>("margin"));
         // isfinite is needed for NaN, for which both comparisons are false and which would
         // otherwise pass. The margin is tested before the platform, so a bad one is named as such
         // everywhere.
         if (!std::isfinite(margin) || margin < 0 || margin > kMaxPointerMargin) {
             return fail("invalid args `margin`: a number of pixels from 0 to 1000");
         }
         // Elsewhere the pointer's place is known only while it is over the window.
         if (!on_x11()) return fail("the pointer can be watched only on X11");
         return json(window->watch_pointer(margin));
     }},
    {"set_file_drops",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         KIVORO_ARG(accept, args.required<bool>("accept"));
         window->set_file_drops(accept);
         return json(nullptr);
     }},
    // What the page shows of its window, kept for a page loaded after a lost renderer
    // (lib/window/page_view.hpp): {panelOpen, panelSide: "left" | "right", petX, petY}, the
    // pet's centre in the window in physical pixels.
    {"set_page_view",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         KIVORO_ARG(panel_open, args.required<bool>("panelOpen"));
         KIVORO_ARG(panel_side, args.required<std::string>("panelSide"));
         KIVORO_ARG(pet_x, args.required<std::int64_t>("petX"));
         KIVORO_ARG(pet_y, args.required<std::int64_t>("petY"));
         // Checks and combines the four values; if it refuses them, the view stored earlier stays
         // in place.
         KIVORO_ARG(view, page_view_of(panel_open, panel_side, pet_x, pet_y));
         window->set_page_view(view);
         return json(nullptr);
     }},
    {"is_always_on_top",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         // Reads the native window only: before it exists the answer is false, whatever the
         // widget's flags say.
         return json(window->windowHandle() != nullptr &&
                     window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
     }},
    {"title",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         return json(window->windowTitle().toStdString());
     }},
};

}  // namespace

// The span points at a static array, so it stays valid for the life of the program.
std::span<const OperationEntry> window_operations() {
    return kWindowOperations;
}

}  // namespace kivoro::shell
