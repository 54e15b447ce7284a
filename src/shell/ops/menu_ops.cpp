// plugin:menu|…: menus and their items by handle, built from the page's items and shown as
// popups or as a tray icon's menu. Choosing an item sends kMenuEvent {"id"} to the page; the
// predefined items (copy, paste, quit, …) do their own work instead. The window is drawn
// without decorations, so it has no menu bar to carry an application or window menu.

#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QWebEnginePage>
#include <algorithm>
#include <functional>

#include "shell/main_window.hpp"
#include "shell/ops/image_arg.hpp"
#include "shell/ops/menu_nodes.hpp"
#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;
using NodePtr = std::shared_ptr<MenuNode>;
using NodeResult = Result<NodePtr, std::string>;

constexpr char kMacOnly[] = " exists only on macOS";

std::string next_id() {
    static std::uint64_t counter = 0;
    return "menu-item-" + std::to_string(++counter);
}

// What a predefined item does when chosen.
using PredefinedAction = void (*)(MainWindow* window, const AppContext& context);

void page_action(MainWindow* window, QWebEnginePage::WebAction action) {
    if (window != nullptr) window->page()->triggerAction(action);
}

void toggle_state(MainWindow* window, Qt::WindowState state) {
    if (window != nullptr) window->setWindowState(window->windowState() ^ state);
}

struct PredefinedItem {
    std::string_view name;
    const char* text;
    PredefinedAction run;  // nullptr: a separator
};

const PredefinedItem kPredefinedItems[] = {
    {"Separator", "", nullptr},
    {"Copy", "&Copy",
     [](MainWindow* w, const AppContext&) { page_action(w, QWebEnginePage::Copy); }},
    {"Cut", "Cu&t", [](MainWindow* w, const AppContext&) { page_action(w, QWebEnginePage::Cut); }},
    {"Paste", "&Paste",
     [](MainWindow* w, const AppContext&) { page_action(w, QWebEnginePage::Paste); }},
    {"SelectAll", "Select &All",
     [](MainWindow* w, const AppContext&) { page_action(w, QWebEnginePage::SelectAll); }},
    {"Undo", "&Undo",
     [](MainWindow* w, const AppContext&) { page_action(w, QWebEnginePage::Undo); }},
    {"Redo", "&Redo",
     [](MainWindow* w, const AppContext&) { page_action(w, QWebEnginePage::Redo); }},
    {"Minimize", "&Minimize",
     [](MainWindow* w, const AppContext&) {
         if (w != nullptr) w->showMinimized();
     }},
    {"Maximize", "Ma&ximize",
     [](MainWindow* w, const AppContext&) { toggle_state(w, Qt::WindowMaximized); }},
    {"Fullscreen", "Toggle &Full Screen",
     [](MainWindow* w, const AppContext&) { toggle_state(w, Qt::WindowFullScreen); }},
    {"Hide", "&Hide",
     [](MainWindow* w, const AppContext&) {
         if (w != nullptr) w->hide();
     }},
    {"CloseWindow", "C&lose Window",
     [](MainWindow* w, const AppContext&) {
         if (w != nullptr) w->close();
     }},
    {"Quit", "&Quit", [](MainWindow*, const AppContext&) { QApplication::quit(); }},
    {"About", "&About",
     [](MainWindow* w, const AppContext& c) {
         QMessageBox::about(w, qtext("About " + c.product_name),
                            qtext(c.product_name + " " + c.version));
     }},
};

constexpr std::string_view kMacOnlyItems[] = {"HideOthers", "ShowAll", "Services",
                                              "BringAllToFront"};

const PredefinedItem* find_predefined(std::string_view name) {
    for (const PredefinedItem& item : kPredefinedItems) {
        if (item.name == name) return &item;
    }
    return nullptr;
}

void rebuild(MenuNode& node) {
    node.menu->clear();
    for (const NodePtr& child : node.children) node.menu->addAction(child->action());
}

bool contains(const MenuNode& node, const MenuNode* wanted) {
    if (&node == wanted) return true;
    return std::any_of(node.children.begin(), node.children.end(),
                       [&](const NodePtr& child) { return contains(*child, wanted); });
}

json item_json(const NodePtr& node, ResourceId rid) {
    return json::array({rid, node->id, node->kind});
}

Result<json, std::string> item_ref(const NodePtr& node) {
    KIVORO_ARG(rid, handle_for(node));
    return item_json(node, rid);
}

std::optional<std::string> text_member(const json& options, const char* key) {
    const auto found = options.find(key);
    if (found == options.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

bool bool_member(const json& options, const char* key, bool fallback) {
    const auto found = options.find(key);
    return found != options.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

// "CmdOrCtrl+Shift+K" and the like as a key sequence.
Result<QKeySequence, std::string> accelerator_of(const std::string& text) {
    static const std::pair<std::string_view, std::string_view> kModifiers[] = {
        {"CommandOrControl", "Ctrl"},
        {"CmdOrCtrl", "Ctrl"},
        {"CmdOrControl", "Ctrl"},
        {"Control", "Ctrl"},
        {"Command", "Meta"},
        {"Cmd", "Meta"},
        {"Super", "Meta"},
        {"Option", "Alt"},
    };
    std::string mapped;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('+', start), text.size());
        std::string part = text.substr(start, end - start);
        for (const auto& [from, to] : kModifiers) {
            if (part == from) part = to;
        }
        if (!mapped.empty()) mapped += '+';
        mapped += part;
        start = end + 1;
    }
    const QKeySequence sequence =
        QKeySequence::fromString(qtext(mapped), QKeySequence::PortableText);
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) {
        return fail("invalid accelerator: " + text);
    }
    return sequence;
}

struct MenuBuilder {
    ShellEnv& env;
    const CommandArgs& args;
    // The handles of the items made from options so far; closed again when the call fails.
    mutable std::vector<ResourceId> made = {};

    template <class T>
    Result<T, std::string> undone_on_failure(Result<T, std::string> result) const {
        if (!result) {
            for (ResourceId rid : made) (void)close_resource(rid);
        }
        return result;
    }

    std::function<void()> on_chosen(const std::string& id) const {
        EventSink sink = env.broadcast;
        return [sink, id] {
            if (sink) sink(kMenuEvent, json{{"id", id}}.dump());
        };
    }

    NodeResult item_node(const std::string& kind, const json& options) const {
        auto node = std::make_shared<MenuNode>();
        node->kind = kind;
        node->id = text_member(options, "id").value_or(next_id());
        if (kind == "Menu" || kind == "Submenu") {
            node->menu = std::make_unique<QMenu>();
            if (kind == "Submenu")
                node->menu->setTitle(qtext(text_member(options, "text").value_or("")));
            node->action()->setEnabled(bool_member(options, "enabled", true));
            if (const auto items = options.find("items"); items != options.end()) {
                KIVORO_ARG(added, add_items(*node, *items, node->children.size()));
            }
            return node;
        }
        if (kind == "Predefined") return predefined_node(std::move(node), options);
        node->own_action =
            std::make_unique<QAction>(qtext(text_member(options, "text").value_or("")));
        QAction* action = node->action();
        action->setEnabled(bool_member(options, "enabled", true));
        if (const auto accelerator = text_member(options, "accelerator")) {
            KIVORO_ARG(sequence, accelerator_of(*accelerator));
            action->setShortcut(sequence);
        }
        if (kind == "Check") {
            action->setCheckable(true);
            action->setChecked(bool_member(options, "checked", false));
        }
        if (kind == "Icon") {
            if (options.contains("nativeIcon"))
                return fail(std::string("native menu icons") + kMacOnly);
            KIVORO_ARG(icon, image_value(options.value("icon", json()), args, "icon"));
            if (icon) action->setIcon(QIcon(QPixmap::fromImage(*icon)));
        }
        QObject::connect(action, &QAction::triggered, action, on_chosen(node->id));
        return node;
    }

    NodeResult predefined_node(NodePtr node, const json& options) const {
        const json item = options.value("item", json());
        std::string name;
        json about;
        if (item.is_string()) {
            name = item.get<std::string>();
        } else if (item.is_object() && item.size() == 1) {
            name = item.begin().key();
            about = item.begin().value();
        }
        if (std::find(std::begin(kMacOnlyItems), std::end(kMacOnlyItems), name) !=
            std::end(kMacOnlyItems)) {
            return fail("the predefined menu item " + name + kMacOnly);
        }
        const PredefinedItem* predefined = find_predefined(name);
        if (predefined == nullptr) return fail("unknown predefined menu item: " + item.dump());
        node->own_action = std::make_unique<QAction>();
        QAction* action = node->action();
        if (predefined->run == nullptr) {
            action->setSeparator(true);
            return node;
        }
        std::string text = predefined->text;
        AppContext context = env.context;
        if (about.is_object()) {
            if (auto n = text_member(about, "name")) context.product_name = *n;
            if (auto v = text_member(about, "version")) context.version = *v;
        }
        if (name == "About") text += " " + context.product_name;
        action->setText(qtext(text_member(options, "text").value_or(text)));
        QPointer<MainWindow> window(env.window);
        const PredefinedAction run = predefined->run;
        QObject::connect(action, &QAction::triggered, action,
                         [window, run, context] { run(window.data(), context); });
        return node;
    }

    // An item given as [rid, kind] (an existing one) or as its options (a new one).
    NodeResult item_from(const json& value) const {
        if (value.is_array() && !value.empty() && value[0].is_number_unsigned()) {
            KIVORO_ARG(node, find_menu_node(value[0].get<ResourceId>()));
            return node;
        }
        if (!value.is_object()) {
            return fail(command_args_error(args.command(), "items",
                                           "expected [rid, kind] or the options of an item"));
        }
        const char* kind = value.contains("item")      ? "Predefined"
                           : value.contains("items")   ? "Submenu"
                           : value.contains("checked") ? "Check"
                           : value.contains("icon")    ? "Icon"
                                                       : "MenuItem";
        KIVORO_ARG(node, item_node(kind, value));
        KIVORO_ARG(rid, add_resource(node));
        made.push_back(rid);
        return node;
    }

    Status<std::string> add_items(MenuNode& parent, const json& items, std::size_t position) const {
        if (!items.is_array()) {
            return fail(command_args_error(args.command(), "items", "expected a list"));
        }
        if (position > parent.children.size()) return fail("position out of range");
        std::vector<NodePtr> added;
        for (const json& value : items) {
            KIVORO_ARG(node, item_from(value));
            if (node->kind == "Menu") return fail("a menu cannot be an item of another menu");
            if (contains(*node, &parent)) return fail("a menu cannot contain itself");
            added.push_back(std::move(node));
        }
        parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(position),
                               added.begin(), added.end());
        rebuild(parent);
        return {};
    }
};

// The node named by `rid`, checked against `kind` when the page gives one.
NodeResult node_of(const CommandArgs& args) {
    KIVORO_ARG(rid, args.required<ResourceId>("rid"));
    KIVORO_ARG(kind, args.optional<std::string>("kind"));
    KIVORO_ARG(node, find_menu_node(rid));
    if (kind && *kind != node->kind) {
        return fail("resource id " + std::to_string(rid) + " is a " + node->kind + ", not a " +
                    *kind);
    }
    return node;
}

NodeResult menu_of(const CommandArgs& args) {
    KIVORO_ARG(node, node_of(args));
    if (!node->has_items()) return fail("a " + node->kind + " has no items");
    return node;
}

NodeResult item_of(const CommandArgs& args, std::initializer_list<std::string_view> kinds) {
    KIVORO_ARG(node, node_of(args));
    if (std::find(kinds.begin(), kinds.end(), node->kind) == kinds.end()) {
        return fail("a " + node->kind + " has no such property");
    }
    return node;
}

OperationResult new_pair(const NodePtr& node) {
    KIVORO_ARG(rid, add_resource(node));
    return json::array({rid, node->id});
}

OperationResult insert_items(ShellEnv& env, const CommandArgs& args,
                             std::optional<std::size_t> position) {
    KIVORO_ARG(menu, menu_of(args));
    KIVORO_ARG(raw, args.raw("items"));
    if (!raw) return fail("command " + args.command() + " missing required key items");
    std::size_t at = menu->children.size();
    if (position) at = *position;
    const MenuBuilder builder{env, args};
    KIVORO_ARG(done, builder.undone_on_failure(
                         builder.add_items(*menu, json::parse(*raw, nullptr, false), at)));
    return json(nullptr);
}

Result<QPoint, std::string> popup_point(const ShellEnv& env, const CommandArgs& args) {
    KIVORO_ARG(raw, args.raw("at"));
    const json at = raw ? json::parse(*raw, nullptr, false) : json();
    if (at.is_null() || env.window == nullptr) return QCursor::pos();
    json point = at;
    double scale = 1.0;
    if (at.is_object() && at.contains("Physical")) {
        point = at["Physical"];
        scale = env.window->scale_factor();
    } else if (at.is_object() && at.contains("Logical")) {
        point = at["Logical"];
    }
    if (!point.is_object() || !point.value("x", json()).is_number() ||
        !point.value("y", json()).is_number()) {
        return fail(command_args_error(args.command(), "at", "expected a position {x, y}"));
    }
    const QPoint logical(static_cast<int>(std::lround(point["x"].get<double>() / scale)),
                         static_cast<int>(std::lround(point["y"].get<double>() / scale)));
    return env.window->mapToGlobal(logical);
}

const NodePtr* find_by_id(const MenuNode& menu, const std::string& id) {
    for (const NodePtr& child : menu.children) {
        if (child->id == id) return &child;
        if (child->has_items()) {
            if (const NodePtr* found = find_by_id(*child, id)) return found;
        }
    }
    return nullptr;
}

const OperationEntry kMenuOperations[] = {
    {"new",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(kind, args.required<std::string>("kind"));
         constexpr std::string_view kKinds[] = {"Menu",  "Submenu", "MenuItem",
                                                "Check", "Icon",    "Predefined"};
         if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) {
             return fail("unknown menu item kind: " + kind);
         }
         KIVORO_ARG(raw, args.raw("options"));
         json options = raw ? json::parse(*raw, nullptr, false) : json::object();
         if (options.is_null()) options = json::object();
         if (!options.is_object()) {
             return fail(command_args_error(args.command(), "options", "expected an object"));
         }
         const MenuBuilder builder{env, args};
         KIVORO_ARG(node, builder.undone_on_failure(builder.item_node(kind, options)));
         return new_pair(node);
     }},
    {"create_default",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         const json items = json::array({
             {{"text", "File"}, {"items", {{{"item", "CloseWindow"}}, {{"item", "Quit"}}}}},
             {{"text", "Edit"},
              {"items",
               {{{"item", "Undo"}},
                {{"item", "Redo"}},
                {{"item", "Separator"}},
                {{"item", "Cut"}},
                {{"item", "Copy"}},
                {{"item", "Paste"}},
                {{"item", "SelectAll"}}}}},
             {{"text", "Window"},
              {"items",
               {{{"item", "Minimize"}}, {{"item", "Maximize"}}, {{"item", "CloseWindow"}}}}},
             {{"text", "Help"}, {"items", {{{"item", "About"}}}}},
         });
         KIVORO_ARG(node, (MenuBuilder{env, args}.item_node("Menu", {{"items", items}})));
         return new_pair(node);
     }},
    {"append",
     [](ShellEnv& env, const CommandArgs& args) { return insert_items(env, args, std::nullopt); }},
    {"prepend", [](ShellEnv& env, const CommandArgs& args) { return insert_items(env, args, 0); }},
    {"insert",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(position, args.required<std::uint32_t>("position"));
         return insert_items(env, args, position);
     }},
    {"remove",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(menu, menu_of(args));
         KIVORO_ARG(raw, args.raw("item"));
         const json item = raw ? json::parse(*raw, nullptr, false) : json();
         if (!item.is_array() || item.empty() || !item[0].is_number_unsigned()) {
             return fail(command_args_error(args.command(), "item", "expected [rid, kind]"));
         }
         KIVORO_ARG(node, find_menu_node(item[0].get<ResourceId>()));
         const auto found = std::find(menu->children.begin(), menu->children.end(), node);
         if (found == menu->children.end()) return fail("the item is not in this menu");
         menu->children.erase(found);
         rebuild(*menu);
         return json(nullptr);
     }},
    {"remove_at",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(menu, menu_of(args));
         KIVORO_ARG(position, args.required<std::uint32_t>("position"));
         if (position >= menu->children.size()) return json(nullptr);
         const NodePtr node = menu->children[position];
         menu->children.erase(menu->children.begin() + position);
         rebuild(*menu);
         return item_ref(node);
     }},
    {"items",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(menu, menu_of(args));
         json items = json::array();
         for (const NodePtr& child : menu->children) {
             KIVORO_ARG(ref, item_ref(child));
             items.push_back(std::move(ref));
         }
         return items;
     }},
    {"get",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(menu, menu_of(args));
         KIVORO_ARG(id, args.required<std::string>("id"));
         const NodePtr* found = find_by_id(*menu, id);
         if (found == nullptr) return json(nullptr);
         return item_ref(*found);
     }},
    {"popup",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(menu, menu_of(args));
         KIVORO_ARG(at, popup_point(env, args));
         menu->menu->popup(at);
         return json(nullptr);
     }},
    {"set_as_app_menu",
     [](ShellEnv&, const CommandArgs&) -> OperationResult {
         return fail("the window \"main\" has no menu bar: it is drawn without decorations");
     }},
    {"set_as_window_menu",
     [](ShellEnv&, const CommandArgs&) -> OperationResult {
         return fail("the window \"main\" has no menu bar: it is drawn without decorations");
     }},
    {"set_as_help_menu_for_nsapp",
     [](ShellEnv&, const CommandArgs&) -> OperationResult {
         return fail(std::string("the application's help menu") + kMacOnly);
     }},
    {"set_as_windows_menu_for_nsapp",
     [](ShellEnv&, const CommandArgs&) -> OperationResult {
         return fail(std::string("the application's windows menu") + kMacOnly);
     }},
    {"text",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(node, item_of(args, {"Submenu", "MenuItem", "Check", "Icon", "Predefined"}));
         return json(node->action()->text().toStdString());
     }},
    {"set_text",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(node, item_of(args, {"Submenu", "MenuItem", "Check", "Icon", "Predefined"}));
         KIVORO_ARG(text, args.required<std::string>("text"));
         node->action()->setText(qtext(text));
         return json(nullptr);
     }},
    {"is_enabled",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(node, item_of(args, {"Submenu", "MenuItem", "Check", "Icon"}));
         return json(node->action()->isEnabled());
     }},
    {"set_enabled",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(node, item_of(args, {"Submenu", "MenuItem", "Check", "Icon"}));
         KIVORO_ARG(enabled, args.required<bool>("enabled"));
         node->action()->setEnabled(enabled);
         return json(nullptr);
     }},
    {"set_accelerator",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(node, item_of(args, {"MenuItem", "Check", "Icon"}));
         KIVORO_ARG(accelerator, args.optional<std::string>("accelerator"));
         QKeySequence sequence;
         if (accelerator) {
             KIVORO_ARG(parsed, accelerator_of(*accelerator));
             sequence = parsed;
         }
         node->action()->setShortcut(sequence);
         return json(nullptr);
     }},
    {"is_checked",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(node, item_of(args, {"Check"}));
         return json(node->action()->isChecked());
     }},
    {"set_checked",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(node, item_of(args, {"Check"}));
         KIVORO_ARG(checked, args.required<bool>("checked"));
         node->action()->setChecked(checked);
         return json(nullptr);
     }},
    {"set_icon",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(node, item_of(args, {"Icon"}));
         KIVORO_ARG(icon, image_arg(args, "icon"));
         node->action()->setIcon(icon ? QIcon(QPixmap::fromImage(*icon)) : QIcon());
         return json(nullptr);
     }},
};

}  // namespace

Result<std::shared_ptr<MenuNode>, std::string> menu_arg(const CommandArgs& args,
                                                        std::string_view key) {
    KIVORO_ARG(raw, args.raw(key));
    if (!raw) return NodePtr();
    const json value = json::parse(*raw, nullptr, false);
    if (value.is_null()) return NodePtr();
    if (!value.is_array() || value.empty() || !value[0].is_number_unsigned()) {
        return fail(command_args_error(args.command(), key, "expected [rid, kind] of a menu"));
    }
    KIVORO_ARG(node, find_menu_node(value[0].get<ResourceId>()));
    if (!node->has_items()) return fail("a " + node->kind + " is not a menu");
    return node;
}

std::span<const OperationEntry> menu_operations() {
    return kMenuOperations;
}

}  // namespace kivoro::shell
