/*
 * Lets the page weigh and read the local files of the last drop, and refuses other paths. Granting
 * a drop replaces the shared set of paths, which a mutex guards. A stat leaves its path in the
 * set, while a read takes it out, so the size has to be asked for first. The event text carries
 * the paths in the same form as the set, and the page must send them back unchanged.
 */
#include "shell/ops/dropped_files.hpp"

#include <QByteArray>
#include <mutex>
#include <set>

#include "lib/computer/protected_paths.hpp"
#include "shell/ops/file_grant.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

struct DroppedFiles {
    std::mutex mutex;
    std::set<std::string> paths;
};

DroppedFiles& dropped() {
    static DroppedFiles files;
    return files;
}

bool is_dropped(const std::string& path) {
    DroppedFiles& d = dropped();
    std::lock_guard lock(d.mutex);
    return d.paths.contains(path);
}

// Takes `path` out of the dropped files; false when it is not one of them.
bool take_dropped(const std::string& path) {
    DroppedFiles& d = dropped();
    std::lock_guard lock(d.mutex);
    return d.paths.erase(path) > 0;
}

std::string outside_scope(const std::string& path) {
    return "forbidden path: " + path + " (outside the allowed file scope)";
}

// plugin:fs|stat: {size} of a dropped file, so the page can weigh it before reading it.
OperationResult stat_dropped_file(ShellEnv&, const CommandArgs& args) {
    KIVORO_ARG(path, args.required<std::string>("path"));
    if (has_nul(path) || !is_dropped(path)) return fail(outside_scope(path));
    auto size = granted_file_size(path, kMaxDroppedFileBytes);
    if (!size) return fail(grant_refusal_text(size.error(), path));
    return json{{"size", size.value()}};
}

OperationResult read_dropped_file(ShellEnv&, const CommandArgs& args) {
    KIVORO_ARG(path, args.required<std::string>("path"));
    // The path is looked up and erased under one lock, so of two reads only one gets it. It is
    // spent even when the read below fails.
    if (has_nul(path) || !take_dropped(path)) return fail(outside_scope(path));
    auto bytes = read_granted_file(path, kMaxDroppedFileBytes);
    if (!bytes) return fail(grant_refusal_text(bytes.error(), path));
    const std::string& data = bytes.value();
    // Borrows the bytes without a copy, so the result must outlive this array. Base64 lets any
    // bytes travel in a JSON string: 3 bytes become 4 characters.
    const QByteArray raw =
        QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    return json(raw.toBase64().toStdString());
}

const OperationEntry kDroppedFileOperations[] = {
    {"read_file", read_dropped_file},
    {"stat", stat_dropped_file},
};

}  // namespace

void grant_dropped_files(const QStringList& paths) {
    DroppedFiles& d = dropped();
    std::lock_guard lock(d.mutex);
    // A new drop ends what the earlier one granted; an empty list leaves nothing granted.
    d.paths.clear();
    for (const QString& path : paths) d.paths.insert(path.toStdString());
}

std::string drop_event_payload(const QStringList& paths, QPoint position) {
    json list = json::array();
    for (const QString& path : paths) list.push_back(path.toStdString());
    return json{
        {"type", "drop"}, {"paths", list}, {"position", {{"x", position.x()}, {"y", position.y()}}}}
        .dump();
}

std::span<const OperationEntry> dropped_file_operations() {
    return kDroppedFileOperations;
}

}  // namespace kivoro::shell
