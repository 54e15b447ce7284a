#include "shell/engine_switches.hpp"

#include <QProcess>
#include <QString>
#include <cstdlib>

namespace kivoro::shell {

namespace {

constexpr char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kMarker[] = "--webEngineArgs";
constexpr char kTunablesVariable[] = "GLIBC_TUNABLES";
// glibc's own starting values, held fixed: without them a large block once freed raises both
// thresholds for good, and memory freed later stays with the process.
constexpr char kAllocatorTunables[] =
    "glibc.malloc.trim_threshold=131072:glibc.malloc.mmap_threshold=131072";

constexpr std::string_view kSwitches[] = {
    // Sound effects play from the browser process: no audio service process of its own, which
    // otherwise stays for the rest of the run after the first sound (about 20 MiB).
    "--disable-features=AudioServiceOutOfProcess",
    // V8 without its optimising compilers: the page's scripts are small and mostly idle, and
    // compiled code and type feedback cost about 20 MiB within a few minutes. `gc()` for the page,
    // which collects as the pet comes to rest, a moment when nothing moves.
    "--js-flags=--lite-mode --expose-gc",
};

constexpr char kReducedMotion[] = "--force-prefers-reduced-motion";

}  // namespace

std::vector<std::string> application_arguments(std::string_view program,
                                               std::optional<std::string_view> user_flags,
                                               bool reduce_motion) {
    std::vector<std::string> out{std::string(program), kMarker};
    for (std::string_view s : kSwitches) out.emplace_back(s);
    if (reduce_motion) out.emplace_back(kReducedMotion);
    if (user_flags) {
        const QString flags =
            QString::fromUtf8(user_flags->data(), static_cast<qsizetype>(user_flags->size()));
        for (const QString& word : QProcess::splitCommand(flags)) {
            out.push_back(word.toStdString());
        }
    }
    return out;
}

std::vector<std::string> take_application_arguments(std::string_view program, bool reduce_motion) {
    const char* flags = std::getenv(kFlagsVariable);
    std::optional<std::string> user;
    if (flags != nullptr) user = flags;
    ::unsetenv(kFlagsVariable);
    return application_arguments(program, user, reduce_motion);
}

bool begin_engine_allocator() {
    if (std::getenv(kTunablesVariable) != nullptr) return false;
    return ::setenv(kTunablesVariable, kAllocatorTunables, 0) == 0;
}

void end_engine_allocator(bool began) {
    if (began) ::unsetenv(kTunablesVariable);
}

}  // namespace kivoro::shell
