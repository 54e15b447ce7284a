// The credential store against a real Secret Service: each outer test starts a program run of
// its own (inside a fresh D-Bus session with the keyring daemon, or with no bus at all), and
// the inner tests of that run do the work.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <chrono>
#include <cstdlib>

#include "run_operation.hpp"
#include "shell/credential_store.hpp"
#include "shell/ops/shell_operations.hpp"
#include "support/temp_dir.hpp"

namespace kivoro::shell {
namespace {

constexpr char kService[] = "com.kivoro.desktop.test";
constexpr char kName[] = "kivoro-cloud-session-v1";

bool inner_run() {
    const char* inner = std::getenv("KIVORO_KEYRING_INNER");
    return inner != nullptr && std::string_view(inner) == "1";
}

// Runs this program again with `filter`; its output and exit code.
struct RunResult {
    int code;
    std::string output;
};
RunResult run_self(const QString& program, QStringList arguments, const QString& filter,
                   QProcessEnvironment env) {
    env.insert("KIVORO_KEYRING_INNER", "1");
    arguments << QCoreApplication::applicationFilePath() << "--gtest_filter=" + filter;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(90'000)) {
        process.kill();
        process.waitForFinished();
        return {-1, "timed out: " + process.readAll().toStdString()};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

TEST(CredentialStore, KeepsTheSessionInARealSecretService) {
    if (inner_run()) GTEST_SKIP() << "an outer test: it starts the inner run";
    ASSERT_FALSE(QStandardPaths::findExecutable("dbus-run-session").isEmpty());
    ASSERT_FALSE(QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty());
    test::TempDir home;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.path().string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path().string()));
    const auto run = run_self("dbus-run-session", {"--"}, "CredentialStoreInner.RealStore", env);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

TEST(CredentialStore, WithoutAStoreNothingIsKept) {
    if (inner_run()) GTEST_SKIP() << "an outer test: it starts the inner run";
    test::TempDir home;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.path().string()));
    env.insert("DBUS_SESSION_BUS_ADDRESS",
               QString::fromStdString("unix:path=" + (home / "no-bus").string()));
    const auto direct = [&] {
        env.insert("KIVORO_KEYRING_INNER", "1");
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_filter=CredentialStoreInner.NoStore"});
        process.waitForFinished(90'000);
        return RunResult{process.exitCode(), process.readAll().toStdString()};
    }();
    EXPECT_EQ(direct.code, 0) << direct.output;
    EXPECT_NE(direct.output.find("[  PASSED  ] 1 test"), std::string::npos) << direct.output;
}

TEST(CredentialStoreInner, RealStore) {
    if (!inner_run()) GTEST_SKIP() << "an inner test: its outer test runs it";
    QProcess daemon;
    daemon.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    ASSERT_TRUE(daemon.waitForStarted(10'000));
    // The daemon reads the password up to the end of its input before it takes its bus name;
    // nothing here runs an event loop that would send it, so it is sent and closed now.
    daemon.write("test-password");
    ASSERT_TRUE(daemon.waitForBytesWritten(10'000));
    daemon.closeWriteChannel();

    // A call to the Secret Service before this daemon owns its name would make the bus start
    // a second daemon of its own, one that is locked and asks for a password nobody can give.
    // Asking whether the name has an owner starts nothing.
    auto* bus = QDBusConnection::sessionBus().interface();
    ASSERT_NE(bus, nullptr);
    QElapsedTimer waited;
    waited.start();
    while (!bus->isServiceRegistered("org.freedesktop.secrets").value() &&
           daemon.state() == QProcess::Running && waited.elapsed() < 60'000) {
        QThread::msleep(50);
    }
    ASSERT_TRUE(bus->isServiceRegistered("org.freedesktop.secrets").value())
        << "the keyring daemon did not take the Secret Service name: "
        << daemon.readAllStandardError().toStdString();

    // It may still be making the login keyring.
    Status<std::string> written = fail("not tried");
    while (!written && waited.elapsed() < 60'000) {
        written = write_credential(kService, kName, R"({"userId":1})");
        if (!written) QThread::msleep(200);
    }
    ASSERT_TRUE(written.ok()) << written.error();

    auto read = read_credential(kService, kName);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->value_or(""), R"({"userId":1})");
    ASSERT_TRUE(write_credential(kService, kName, "second").ok());
    EXPECT_EQ(read_credential(kService, kName)->value_or(""), "second");
    ASSERT_TRUE(delete_credential(kService, kName).ok());
    auto gone = read_credential(kService, kName);
    ASSERT_TRUE(gone.ok()) << gone.error();
    EXPECT_FALSE(gone->has_value());
    EXPECT_TRUE(delete_credential(kService, kName).ok());

    daemon.terminate();
    if (!daemon.waitForFinished(5'000)) daemon.kill();
    daemon.waitForFinished(5'000);
}

TEST(CredentialStoreInner, NoStore) {
    if (!inner_run()) GTEST_SKIP() << "an inner test: its outer test runs it";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(write_credential(kService, kName, "secret").ok());
    EXPECT_FALSE(read_credential(kService, kName).ok());
    EXPECT_LT(std::chrono::steady_clock::now() - started, kCredentialTimeout * 2);
}

TEST(CredentialOperations, OnlyTheSessionNameIsReachable) {
    AppContext context;
    context.identifier = kService;
    ShellEnv env{context, nullptr, {}};
    for (const char* op : {"get", "set", "delete"}) {
        auto result =
            run_on_text(env, {"credentials", op}, R"({"name":"other-secret","value":"x"})");
        ASSERT_FALSE(result.ok()) << op;
        EXPECT_EQ(result.error(), "credential name not allowed: other-secret");
    }
    auto too_long = run_on_text(
        env, {"credentials", "set"},
        R"({"name":"kivoro-cloud-session-v1","value":")" + std::string(20'000, 'a') + "\"}");
    EXPECT_FALSE(too_long.ok());
}

TEST(FileScope, EveryPathIsRefused) {
    AppContext context;
    ShellEnv env{context, nullptr, {}};
    for (const char* op : {"exists", "mkdir", "read_dir", "read_file", "read_text_file_lines"}) {
        auto result = run_on_text(env, {"fs", op}, R"({"path":"/etc/passwd"})");
        ASSERT_FALSE(result.ok()) << op;
        EXPECT_NE(result.error().find("forbidden path: /etc/passwd"), std::string::npos) << op;
    }
}

}  // namespace
}  // namespace kivoro::shell
