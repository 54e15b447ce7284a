#pragma once

// The handles the page holds on shell objects (images, menus and their items, tray icons):
// plain numbers ("rid") that name an entry here until plugin:resources|close drops it.

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "records/result.hpp"

namespace kivoro::shell {

using ResourceId = std::uint32_t;

// One menu, submenu or menu item. Menus and submenus own a QMenu (a submenu's action is its
// menuAction()); the other kinds own their QAction. A node may sit in several menus.
struct MenuNode {
    std::string kind;  // "Menu", "Submenu", "MenuItem", "Check", "Icon" or "Predefined"
    std::string id;
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<QAction> own_action;
    std::vector<std::shared_ptr<MenuNode>> children;

    QAction* action() const { return own_action ? own_action.get() : menu->menuAction(); }
    bool has_items() const { return menu != nullptr; }
};

struct TrayNode {
    std::string id;
    std::shared_ptr<MenuNode> menu;
    std::unique_ptr<QSystemTrayIcon> icon;
    bool menu_on_left_click = true;
};

using Resource =
    std::variant<std::shared_ptr<QImage>, std::shared_ptr<MenuNode>, std::shared_ptr<TrayNode>>;

// At most this many handles are open at once.
inline constexpr std::size_t kMaxOpenResources = 4096;

// A new handle, or "too many open resources".
Result<ResourceId, std::string> add_resource(Resource resource);
// The entry of a handle, or "resource id {rid} is not open".
Result<Resource, std::string> find_resource(ResourceId rid);
Result<std::shared_ptr<QImage>, std::string> find_image(ResourceId rid);
Result<std::shared_ptr<MenuNode>, std::string> find_menu_node(ResourceId rid);
Result<std::shared_ptr<TrayNode>, std::string> find_tray(ResourceId rid);
// The open handle of an object, if the page holds one.
std::optional<ResourceId> handle_of(const Resource& resource);
// The open handle of an object, or a new one.
Result<ResourceId, std::string> handle_for(const Resource& resource);
Status<std::string> close_resource(ResourceId rid);
// Drops every handle that points at `resource`.
void close_handles_of(const Resource& resource);
// Drops every handle and every tray icon (before the application object goes away).
void close_all_resources();

// The tray icons that exist; they stay when their handle is closed.
std::vector<std::shared_ptr<TrayNode>>& tray_icons();

}  // namespace kivoro::shell
