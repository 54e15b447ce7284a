/*
 * Starts real child processes through the command runner and checks what comes back: arguments,
 * output, exit codes, error texts, time-outs and the environment a child sees. The programs are
 * shell scripts that the fixture writes into a temp bin folder, which is also the whole PATH, so a
 * script reaches system tools by absolute path. A test writes its script first, runs it by bare
 * name, then reads the result and the files the script left under logs. Two tests at the end call
 * the text and environment helpers directly, without a child.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "computer_fixture.hpp"
#include "lib/computer/child_environment.hpp"
#include "lib/computer/command_runner.hpp"
#include "records/text.hpp"

namespace kivoro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using test::read_file;
using test::ScopedEnv;

// Gone, or a zombie waiting for its new parent.
bool process_gone(pid_t pid) {
    // Signal 0 delivers nothing and just asks whether the pid can be signalled; a failure of any
    // kind counts as gone.
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    // The stat line starts like "4711 (sleep) S", so the third word is the state as long as the
    // name has no space. If the process vanishes before the file is opened, state stays empty and
    // the answer is false; the polling caller then asks again.
    std::string pid_field, name, state;
    stat >> pid_field >> name >> state;
    return state == "Z";
}

struct CommandRunnerTest : test::ComputerFixture {};

TEST_F(CommandRunnerTest, PassesTheExactArgumentsAndCollectsTheOutput) {
    fake("tool", test::FakeBehaviour{3, "out", "boom", false});
    // The empty argument and the quotes, spaces and $(x) would be dropped, split or expanded if a
    // shell parsed the command line on the way.
    auto out = run_command_output_with_timeout({"tool", "-e", "a b", "", "$(x) \"q\" 'y'"});
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(out->exit_code, 3);
    EXPECT_FALSE(out->success());
    EXPECT_EQ(out->stdout_bytes, "out");
    EXPECT_EQ(out->stderr_bytes, "boom");
    // One call with four arguments: the log ends every argument with a separator, so the empty one
    // is still counted.
    EXPECT_EQ(calls("tool"),
              (std::vector<std::vector<std::string>>{{"-e", "a b", "", "$(x) \"q\" 'y'"}}));
}

TEST_F(CommandRunnerTest, MissingProgramIsTheSystemError) {
    auto out = run_command_output_with_timeout({"no-such-tool"});
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "No such file or directory (os error 2): no-such-tool");
    // The current folder is never searched, not even through an empty PATH entry.
    test::ScopedEnv path{"PATH", ":" + bin.string()};
    fake("tool");
    EXPECT_TRUE(run_command_output_with_timeout({"tool"}).ok());
}

TEST_F(CommandRunnerTest, OutputLargerThanAPipeDoesNotStallTheRun) {
    // The script fills standard output first and standard error second, both beyond a default
    // Linux pipe's 64 KiB. A runner that read after the exit, or read one stream to its end before
    // the other, would leave the script blocked in a write.
    raw_fake(
        "talky",
        "#!/bin/sh\n/usr/bin/head -c 300000 /dev/zero\n/usr/bin/head -c 200000 /dev/zero >&2\n");
    auto out = run_command_output_with_timeout({"talky"}, 5s);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_TRUE(out->success());
    EXPECT_EQ(out->stdout_bytes.size(), 300000u);
    EXPECT_EQ(out->stderr_bytes.size(), 200000u);
}

TEST_F(CommandRunnerTest, HangingProgramAndItsChildAreKilledAtTheTimeOut) {
    const auto pid_file = logs / "child.pid";
    // The child holds the output pipe for ten minutes: a runner that waited for it would hang
    // until the test's own time-out.
    raw_fake("hang", "#!/bin/sh\n/bin/sleep 600 &\necho $! > '" + pid_file.string() + "'\nwait\n");
    const auto start = Clock::now();
    // The script's shell stays in wait, so the 1 s limit is what ends this run.
    auto out = run_command_output_with_timeout({"hang"}, 1s, 50ms);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "command timed out after 1 seconds");
    // Only the lower bound is checked: it shows the program got its full second, and a slow
    // machine cannot fail it.
    EXPECT_GE(Clock::now() - start, 1s);
    // std::stoi throws on an empty string, so the script must have written the pid before the
    // limit struck.
    const pid_t child = std::stoi(test::read_file(pid_file));
    // The kill may take a moment to show, hence the polling. 60 s is far below the child's 600 s
    // sleep, so its natural end cannot be mistaken for a kill.
    const auto until = Clock::now() + 60s;
    while (!process_gone(child) && Clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(process_gone(child)) << "the hung program's child outlived the time-out";
}

TEST_F(CommandRunnerTest, InputReachesStandardInputAndAProgramThatIgnoresItIsFine) {
    fake("sink", test::records_stdin());
    // The fake's cat ends at end of input, so this run finishes only if the runner closes the pipe
    // after writing.
    auto out = run_command_with_input({"sink"}, "  two\nlines  ");
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(stdin_of("sink"), "  two\nlines  ");

    // A program that exits without reading: the write fails quietly, no SIGPIPE.
    fake("deaf", test::exits(0));
    // 4 << 20 is 4194304 bytes, more than a pipe buffers by default, so the write cannot finish
    // before the program has exited.
    auto deaf = run_command_with_input({"deaf"}, std::string(4 << 20, 'x'), 5s);
    ASSERT_TRUE(deaf.ok()) << deaf.error();
    EXPECT_TRUE(deaf->success());

    // A program that never reads nor exits is ended by the time-out, not blocked on.
    raw_fake("stuck", "#!/bin/sh\nexec /bin/sleep 30\n");
    auto stuck = run_command_with_input({"stuck"}, std::string(4 << 20, 'x'), 1s, 50ms);
    ASSERT_FALSE(stuck.ok());
    EXPECT_EQ(stuck.error(), "command timed out after 1 seconds");
}

TEST_F(CommandRunnerTest, DetachedStartIsNotWaitedFor) {
    // The program waits for a line the test writes only once the start has returned: a start
    // that waited for it would never return.
    const auto fifo = logs / "go";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer opens it, which holds the program here
    // until the block below.
    raw_fake("slow", "#!/bin/sh\nexec /bin/cat '" + fifo.string() + "'\n");
    EXPECT_TRUE(spawn_detached({"slow"}).ok());
    {
        // Opening the write end waits for cat to open its end, so the line is not lost. Leaving
        // the block closes the FIFO and lets cat finish.
        std::ofstream go(fifo);
        go << "go\n";
    }
    EXPECT_EQ(spawn_detached({"missing"}).error(),
              "No such file or directory (os error 2): missing");
}

// The descriptors `ls -l /proc/self/fd` lists, without ls's own handle on that folder.
std::vector<std::string> inherited_descriptors(const std::string& listing) {
    std::vector<std::string> fds;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        // Skips the entry whose target ends in "/fd", such as "3 -> /proc/4711/fd", which ls
        // opened itself to read the folder.
        if (line.find("/fd", arrow) != std::string::npos && line.ends_with("/fd")) continue;
        const auto name_end = arrow;
        // Searches backwards from the last character of the name: in "... 00:00 12 -> /x" it stops
        // at the space before 12, and the substring is "12".
        const auto name_start = line.rfind(' ', name_end - 1) + 1;
        fds.push_back(line.substr(name_start, name_end - name_start));
    }
    return fds;
}

TEST_F(CommandRunnerTest, ChildrenGetNeitherSecretsNorTheAppsDescriptors) {
    // The four secret values share the ending "-secret", so one search below also finds a value
    // passed on under another name.
    ScopedEnv openai{"OPENAI_API_KEY", "sk-secret"};
    ScopedEnv google{"GOOGLE_TTS_API_KEY", "g-secret"};
    ScopedEnv token{"CLOUD_TOKEN", "t-secret"};
    ScopedEnv secret{"SYNC_SECRET", "s-secret"};
    ScopedEnv plain{"KIVORO_PLAIN", "kept"};
    // A descriptor without close-on-exec, as a library might leave one.
    const int leaked = ::open((root / "marker").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(leaked, 0);
    // The listing goes to a .part file and is then renamed, so once the .fd file exists it is
    // complete, and the .env file was written before it.
    raw_fake("probe",
             "#!/bin/sh\n/usr/bin/env > \"$1.env\"\n"
             "/bin/ls -l /proc/self/fd > \"$1.part\" && /bin/mv \"$1.part\" \"$1.fd\"\n");

    for (const bool detached : {false, true}) {
        const std::string base = (logs / (detached ? "detached" : "waited")).string();
        if (detached) {
            ASSERT_TRUE(spawn_detached({"probe", base}).ok());
        } else {
            auto ran = run_command_output_with_timeout({"probe", base});
            ASSERT_TRUE(ran.ok() && ran->success());
        }
        // The waited run has its file by now; the detached one may still be working.
        const auto until = Clock::now() + 5s;
        while (!fs::exists(base + ".fd") && Clock::now() < until) std::this_thread::sleep_for(10ms);
        const std::string env = read_file(base + ".env");
        EXPECT_NE(env.find("KIVORO_PLAIN=kept\n"), std::string::npos) << env;
        EXPECT_NE(env.find("PATH="), std::string::npos);
        for (const char* hidden :
             {"OPENAI_API_KEY", "GOOGLE_TTS_API_KEY", "CLOUD_TOKEN", "SYNC_SECRET", "-secret"}) {
            EXPECT_EQ(env.find(hidden), std::string::npos) << hidden << " in\n" << env;
        }
        const std::string listing = read_file(base + ".fd");
        EXPECT_EQ(inherited_descriptors(listing), (std::vector<std::string>{"0", "1", "2"}))
            << listing;
    }
    ::close(leaked);
}

TEST(ChildEnvironment, SecretNames) {
    // The true rows end in _API_KEY, _TOKEN or _SECRET. API_KEYS, TOKENIZER and SECRET are near
    // misses that must still reach a child.
    const std::pair<const char*, bool> names[] = {
        {"OPENAI_API_KEY", true},  {"GOOGLE_TTS_API_KEY", true}, {"ANY_API_KEY", true},
        {"GITHUB_TOKEN", true},    {"CLIENT_SECRET", true},      {"PATH", false},
        {"API_KEYS", false},       {"TOKENIZER", false},         {"SECRET", false},
        {"OPENAI_BASE_URL", false}};
    for (const auto& [name, secret] : names) EXPECT_EQ(is_secret_variable(name), secret) << name;
    char a[] = "PATH=/bin";
    char b[] = "X_TOKEN=t";
    char c[] = "EMPTY=";
    char* env[] = {a, b, c, nullptr};
    // Order is kept and a variable with an empty value stays; just X_TOKEN is dropped.
    EXPECT_EQ(child_environment(env), (std::vector<std::string>{"PATH=/bin", "EMPTY="}));
}

TEST(CommandText, LossyUtf8ReplacesInvalidBytes) {
    // The valid pair C3 A9 passes unchanged, while the lone FF becomes U+FFFD, encoded as EF BF
    // BD.
    EXPECT_EQ(lossy_utf8("ok \xC3\xA9 \xFF end"), "ok \xC3\xA9 \xEF\xBF\xBD end");
    EXPECT_EQ(system_error_text(2), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kivoro
