/*
 * Maps plain numbers to shared shell objects, so that a page can name an image, menu or tray icon
 * by id. Entries are looked up by number or by object, and dropped one at a time or together. An
 * entry is one share of its object, so closing a handle destroys the object only if nothing else
 * holds it. Tray icons also sit in a separate list that closing a handle leaves alone.
 */
#include "shell/ops/resource_table.hpp"

#include <QCoreApplication>
#include <map>

#include "lib/commands/command_args.hpp"

namespace kivoro::shell {

namespace {

struct ResourceTable {
    std::map<ResourceId, Resource> entries;
    ResourceId next = 1;
};

ResourceTable& table() {
    static ResourceTable instance;
    // Lets the Qt objects go while the application object still exists, since static destructors
    // run only after main() has returned. The hook is tried on the first table() call alone, so
    // QCoreApplication must exist by then.
    static const bool hooked = [] {
        if (QCoreApplication::instance() != nullptr) {
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             close_all_resources);
        }
        return true;
    }();
    (void)hooked;
    return instance;
}

std::string not_open(ResourceId rid) {
    return "resource id " + std::to_string(rid) + " is not open";
}

template <class T>
Result<std::shared_ptr<T>, std::string> find_kind(ResourceId rid, const char* what) {
    KIVORO_ARG(resource, find_resource(rid));
    if (auto* value = std::get_if<std::shared_ptr<T>>(&resource)) return *value;
    std::string message = "resource id " + std::to_string(rid);
    message += " is not ";
    message += what;
    return fail(message);
}

}  // namespace

Result<ResourceId, std::string> add_resource(Resource resource) {
    ResourceTable& t = table();
    if (t.entries.size() >= kMaxOpenResources) return fail("too many open resources");
    // Ids count upward, so a closed id is not handed to the next object; a refused add uses none
    // up.
    const ResourceId rid = t.next++;
    t.entries.emplace(rid, std::move(resource));
    return rid;
}

Result<Resource, std::string> find_resource(ResourceId rid) {
    ResourceTable& t = table();
    const auto found = t.entries.find(rid);
    if (found == t.entries.end()) return fail(not_open(rid));
    return found->second;
}

Result<std::shared_ptr<QImage>, std::string> find_image(ResourceId rid) {
    return find_kind<QImage>(rid, "an image");
}
Result<std::shared_ptr<MenuNode>, std::string> find_menu_node(ResourceId rid) {
    return find_kind<MenuNode>(rid, "a menu or menu item");
}
Result<std::shared_ptr<TrayNode>, std::string> find_tray(ResourceId rid) {
    return find_kind<TrayNode>(rid, "a tray icon");
}

std::optional<ResourceId> handle_of(const Resource& resource) {
    // Compares the kind and the pointer, not the content. If an object has several handles, the
    // lowest id is returned.
    for (const auto& [rid, entry] : table().entries) {
        if (entry == resource) return rid;
    }
    return std::nullopt;
}

Result<ResourceId, std::string> handle_for(const Resource& resource) {
    if (auto rid = handle_of(resource)) return *rid;
    return add_resource(resource);
}

void close_handles_of(const Resource& resource) {
    std::erase_if(table().entries, [&](const auto& entry) { return entry.second == resource; });
}

Status<std::string> close_resource(ResourceId rid) {
    ResourceTable& t = table();
    if (t.entries.erase(rid) == 0) return fail(not_open(rid));
    return {};
}

void close_all_resources() {
    table().entries.clear();
    // This list holds its own shares, so clearing the table alone would leave the icons alive.
    tray_icons().clear();
}

std::vector<std::shared_ptr<TrayNode>>& tray_icons() {
    static std::vector<std::shared_ptr<TrayNode>> trays;
    return trays;
}

}  // namespace kivoro::shell
