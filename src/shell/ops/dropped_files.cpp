#include "shell/ops/dropped_files.hpp"

#include <QByteArray>
#include <mutex>
#include <set>

#include "lib/app/regular_file.hpp"
#include "lib/computer/protected_paths.hpp"
#include "lib/computer/user_paths.hpp"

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

// Takes `path` out of the dropped files; false when it is not one of them.
bool take_dropped(const std::string& path) {
    DroppedFiles& d = dropped();
    std::lock_guard lock(d.mutex);
    return d.paths.erase(path) > 0;
}

OperationResult read_dropped_file(ShellEnv&, const CommandArgs& args) {
    KIVORO_ARG(path, args.required<std::string>("path"));
    if (has_nul(path) || !take_dropped(path)) {
        return fail("forbidden path: " + path + " (outside the allowed file scope)");
    }
    // What a drop may not hand out, as for the file actions: the app's own data and the hidden
    // places of the home folder (which must be known to tell them).
    const std::filesystem::path home = user_home_dir().value_or("");
    if (!home.is_absolute() || is_protected_path(path, home)) {
        return fail("forbidden path: " + path + " (a hidden place or the app's own data)");
    }
    auto bytes = read_regular_file(path, kMaxDroppedFileBytes);
    if (!bytes) {
        switch (bytes.error()) {
            case FileReadError::not_a_file:
                return fail("not a regular file: " + path);
            case FileReadError::too_large:
                return fail("file too large: " + path);
            case FileReadError::unreadable:
                break;
        }
        return fail("failed to read file: " + path);
    }
    const std::string& data = bytes.value();
    const QByteArray raw =
        QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    return json(raw.toBase64().toStdString());
}

const OperationEntry kDroppedFileOperations[] = {
    {"read_file", read_dropped_file},
};

}  // namespace

void grant_dropped_files(const QStringList& paths) {
    DroppedFiles& d = dropped();
    std::lock_guard lock(d.mutex);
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
