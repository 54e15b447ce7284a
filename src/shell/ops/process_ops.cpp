// plugin:process|…: ending and restarting the application. A restart starts the new copy only
// once this process has ended, since one data folder runs one copy at a time.

#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include "shell/ops/shell_operations.hpp"
#include "shell/relaunch_environment.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

// Waits for `pid` to end, then runs the program with its arguments; nothing is put into the
// script text itself.
constexpr char kRelaunchScript[] =
    "pid=$1; shift; while kill -0 \"$pid\" 2>/dev/null; do sleep 0.1; done; exec \"$@\"";

void quit_soon(int code) {
    // After the reply has left.
    QTimer::singleShot(0, qApp, [code] { QCoreApplication::exit(code); });
}

const OperationEntry kProcessOperations[] = {
    {"exit",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(code, args.optional<std::int32_t>("code"));
         quit_soon(code.value_or(0));
         return json(nullptr);
     }},
    {"restart",
     [](ShellEnv&, const CommandArgs&) -> OperationResult {
         QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(kRelaunchScript),
                               QStringLiteral("kivoro-relaunch"),
                               QString::number(static_cast<qint64>(::getpid())),
                               QCoreApplication::applicationFilePath()};
         arguments << QCoreApplication::arguments().mid(1);
         QProcess relaunch;
         relaunch.setProgram(QStringLiteral("/bin/sh"));
         relaunch.setArguments(arguments);
         relaunch.setProcessEnvironment(relaunch_environment());
         if (!relaunch.startDetached()) {
             return fail("the application could not be restarted");
         }
         quit_soon(0);
         return json(nullptr);
     }},
};

}  // namespace

std::span<const OperationEntry> process_operations() {
    return kProcessOperations;
}

}  // namespace kivoro::shell
