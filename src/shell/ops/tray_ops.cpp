// plugin:tray|…: tray icons with an optional menu. A click sends kTrayEvent to the page
// ({type, id, position, rect, button, buttonState}); the menu's items send kMenuEvent.

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <cmath>

#include "shell/main_window.hpp"
#include "shell/ops/image_arg.hpp"
#include "shell/ops/menu_nodes.hpp"
#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;
using TrayPtr = std::shared_ptr<TrayNode>;

// Qt gives logical pixels and the page gets physical ones, rounded to the nearest with halves
// going away from zero: (10, 7) at scale 1.5 becomes (15, 11), as 10.5 rounds up.
json point_json(const QPoint& p, double scale) {
    return {{"x", std::lround(p.x() * scale)}, {"y", std::lround(p.y() * scale)}};
}

// One row of the table below: the Qt reason and the two words the page receives for it.
struct Activation {
    QSystemTrayIcon::ActivationReason reason;
    const char* type;
    const char* button;
};

// A reason without a row, such as Unknown, sends no event. No reason appears twice, so one
// activation gives at most one event.
const Activation kActivations[] = {
    {QSystemTrayIcon::Trigger, "Click", "Left"},
    {QSystemTrayIcon::Context, "Click", "Right"},
    {QSystemTrayIcon::MiddleClick, "Click", "Middle"},
    {QSystemTrayIcon::DoubleClick, "DoubleClick", "Left"},
};

// Holds the tray weakly and locks it for the length of the call, so the node cannot go away while
// the menu opens or the sink runs. A tray that is already gone is ignored.
void on_activated(const std::weak_ptr<TrayNode>& weak, const EventSink& sink,
                  QSystemTrayIcon::ActivationReason reason) {
    const TrayPtr tray = weak.lock();
    if (!tray) return;
    // Only the plain left click opens the menu here; the right click is served by the context menu
    // set on the icon. popup() returns at once, so the click event below is still sent while the
    // menu is open.
    if (reason == QSystemTrayIcon::Trigger && tray->menu && tray->menu_on_left_click) {
        tray->menu->menu->popup(QCursor::pos());
    }
    // Without a sink every row is skipped, but the menu above has still been opened.
    for (const Activation& a : kActivations) {
        if (a.reason != reason || !sink) continue;
        // One application-wide factor converts both the pointer and the icon's rectangle, so the
        // two can be compared in the event.
        const double scale = qApp->devicePixelRatio();
        const QRect r = tray->icon->geometry();
        json event = {{"type", a.type},
                      {"id", tray->id},
                      {"position", point_json(QCursor::pos(), scale)},
                      {"rect",
                       {{"position", point_json(r.topLeft(), scale)},
                        {"size",
                         {{"width", std::lround(r.width() * scale)},
                          {"height", std::lround(r.height() * scale)}}}}},
                      {"button", a.button}};
        // A double click carries no buttonState; a click is reported once, as released.
        if (std::string_view(a.type) == "Click") event["buttonState"] = "Up";
        sink(kTrayEvent, event.dump());
    }
}

// The window's own icon comes first; with no window, or a window whose icon is null, the
// application's icon is used, which may itself be null.
QIcon default_icon(const ShellEnv& env) {
    if (env.window != nullptr && !env.window->windowIcon().isNull())
        return env.window->windowIcon();
    return QApplication::windowIcon();
}

// Shared by the operations that address a tray by its handle; a missing or unknown rid comes back
// as the error of the calling operation.
Result<TrayPtr, std::string> tray_of(const CommandArgs& args) {
    KIVORO_ARG(rid, args.required<ResourceId>("rid"));
    return find_tray(rid);
}

// Returns a shared pointer, so the caller's tray stays alive even after it is erased from the
// list. Null means that no tray has this id.
TrayPtr find_by_id(const std::string& id) {
    for (const TrayPtr& tray : tray_icons()) {
        if (tray->id == id) return tray;
    }
    return nullptr;
}

// The counter lasts as long as the process and is never turned back, so the number of a removed
// tray is not given out again.
std::string next_id() {
    static std::uint64_t counter = 0;
    return "tray-icon-" + std::to_string(++counter);
}

// Reads the options object of plugin:tray|new into a tray icon.
Status<std::string> apply_options(ShellEnv& env, const CommandArgs& options, TrayNode& tray) {
    // No icon in the options means the default icon, unlike set_icon, where it clears the image.
    KIVORO_ARG(icon, image_arg(options, "icon"));
    tray.icon->setIcon(icon ? QIcon(QPixmap::fromImage(*icon)) : default_icon(env));
    KIVORO_ARG(menu, menu_arg(options, "menu"));
    // The node must keep the menu: setContextMenu takes no ownership, so without this the icon
    // would point at a menu nobody holds.
    tray.menu = menu;
    if (menu) tray.icon->setContextMenu(menu->menu.get());
    KIVORO_ARG(tooltip, options.optional<std::string>("tooltip"));
    if (tooltip) tray.icon->setToolTip(qtext(*tooltip));
    KIVORO_ARG(on_left, options.optional<bool>("showMenuOnLeftClick"));
    KIVORO_ARG(on_left_old, options.optional<bool>("menuOnLeftClick"));
    // The newer name wins over the older one, and with neither the menu opens on a left click.
    // {"menuOnLeftClick": false} alone gives false; adding "showMenuOnLeftClick": true gives true.
    tray.menu_on_left_click = on_left.value_or(on_left_old.value_or(true));
    return {};
}

// Builds the tray completely before it is shown or listed, so an error on the way drops the local
// node and leaves no icon behind. Answers [rid, id], as the page may not have chosen the id
// itself.
OperationResult new_tray(ShellEnv& env, const CommandArgs& args) {
    KIVORO_ARG(raw, args.raw("options"));
    // Absent options and an explicit null both read as an empty object, which gives a tray with
    // defaults only.
    const std::string text = raw && *raw != "null" ? std::string(*raw) : "{}";
    KIVORO_ARG(options, CommandArgs::read(args.command(), text));
    KIVORO_ARG(id, options.optional<std::string>("id"));
    // next_id() runs even when the page names an id, so a number can be skipped: one named tray
    // followed by one unnamed tray gives "tray-icon-2".
    const std::string tray_id = id.value_or(next_id());
    // Ids must stay unique, because find_by_id stops at the first match and a second tray with the
    // same id could not be reached by it.
    if (find_by_id(tray_id)) return fail("a tray icon with id " + tray_id + " already exists");
    auto tray = std::make_shared<TrayNode>();
    tray->id = tray_id;
    tray->icon = std::make_unique<QSystemTrayIcon>();
    KIVORO_ARG(applied, apply_options(env, options, *tray));
    KIVORO_ARG(rid, add_resource(tray));
    const EventSink sink = env.broadcast;
    // The node owns the icon and the icon's connection owns the lambda, so a strong pointer
    // captured here would be a cycle that keeps the tray alive for good. With the icon as context,
    // the connection ends when the icon is destroyed.
    QObject::connect(tray->icon.get(), &QSystemTrayIcon::activated, tray->icon.get(),
                     [weak = std::weak_ptr<TrayNode>(tray), sink](auto reason) {
                         on_activated(weak, sink, reason);
                     });
    tray->icon->show();
    tray_icons().push_back(tray);
    return json::array({rid, tray_id});
}

const OperationEntry kTrayOperations[] = {
    {"new", new_tray},
    {"get_by_id",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(id, args.required<std::string>("id"));
         const TrayPtr tray = find_by_id(id);
         // An unknown id is an answer of null, not an error.
         if (!tray) return json(nullptr);
         KIVORO_ARG(rid, handle_for(tray));
         return json(rid);
     }},
    {"remove_by_id",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(id, args.required<std::string>("id"));
         const TrayPtr tray = find_by_id(id);
         if (!tray) return json(nullptr);
         // Hidden explicitly, because another holder of the node could keep the icon alive after
         // the handles and the list entry are gone. The local pointer keeps the tray valid through
         // all three steps.
         tray->icon->hide();
         close_handles_of(tray);
         std::erase(tray_icons(), tray);
         return json(nullptr);
     }},
    {"set_icon",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(tray, tray_of(args));
         KIVORO_ARG(icon, image_arg(args, "icon"));
         // A missing icon sets an empty one; the default icon is not brought back.
         tray->icon->setIcon(icon ? QIcon(QPixmap::fromImage(*icon)) : QIcon());
         return json(nullptr);
     }},
    {"set_menu",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(tray, tray_of(args));
         KIVORO_ARG(menu, menu_arg(args, "menu"));
         // The icon is turned to the new menu, or to none, before the node lets go of the old one,
         // whose last owner may be the node.
         tray->icon->setContextMenu(menu ? menu->menu.get() : nullptr);
         tray->menu = menu;
         return json(nullptr);
     }},
    {"set_tooltip",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(tray, tray_of(args));
         KIVORO_ARG(tooltip, args.optional<std::string>("tooltip"));
         // A missing tooltip clears the text.
         tray->icon->setToolTip(qtext(tooltip.value_or("")));
         return json(nullptr);
     }},
    {"set_title",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(tray, tray_of(args));
         return fail("tray icons here show no title; use the tooltip");
     }},
    {"set_visible",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(tray, tray_of(args));
         KIVORO_ARG(visible, args.required<bool>("visible"));
         tray->icon->setVisible(visible);
         return json(nullptr);
     }},
    // The icon is handed to the desktop directly; no file is written anywhere.
    {"set_temp_dir_path",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(tray, tray_of(args));
         KIVORO_ARG(path, args.optional<std::string>("path"));
         return json(nullptr);
     }},
    {"set_icon_as_template",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(tray, tray_of(args));
         return fail("template tray icons exist only on macOS");
     }},
    {"set_show_menu_on_left_click",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(tray, tray_of(args));
         KIVORO_ARG(on_left, args.required<bool>("onLeft"));
         // Nothing on the icon changes; on_activated reads the flag at the next left click.
         tray->menu_on_left_click = on_left;
         return json(nullptr);
     }},
};

}  // namespace

std::span<const OperationEntry> tray_operations() {
    return kTrayOperations;
}

}  // namespace kivoro::shell
