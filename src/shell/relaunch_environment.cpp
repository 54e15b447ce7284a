/*
 * Keeps one process-wide list of NAME=value entries and lays it over the current environment on
 * request. A mutex guards the list, so both functions may be called from different threads.
 */
#include "shell/relaunch_environment.hpp"

#include <mutex>

namespace kivoro::shell {

namespace {

std::mutex kept_mutex;
std::vector<std::string> kept;

}  // namespace

void keep_for_relaunch(std::vector<std::string> secret_entries) {
    std::lock_guard lock(kept_mutex);
    kept = std::move(secret_entries);
}

QProcessEnvironment relaunch_environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::lock_guard lock(kept_mutex);
    for (const std::string& entry : kept) {
        // Only the first '=' splits: "A=b=c" sets A to "b=c".
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        env.insert(QString::fromStdString(entry.substr(0, eq)),
                   QString::fromStdString(entry.substr(eq + 1)));
    }
    return env;
}

}  // namespace kivoro::shell
