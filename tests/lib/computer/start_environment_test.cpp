// The keys leave the kernel's copy of the start environment (/proc/self/environ), which only a
// process started with them has: the outer test starts this program again with a chosen
// environment, and the inner test runs in that copy.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/computer/child_environment.hpp"

namespace kivoro {
namespace {

constexpr char kInnerVariable[] = "KIVORO_START_ENV_INNER";

// The values the inner run starts with; none may be left in its start environment.
constexpr const char* kStartValues[] = {"sk-start-openai-1234", "g-start-google-5678",
                                        "sk-older-prefix-9012", "tok-cloud-3456"};

std::string start_environment() {
    std::ifstream in("/proc/self/environ", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct InnerRun {
    int status = -1;
    std::string output;
};

// This program again, running the inner tests with exactly `env`.
InnerRun run_inner(std::vector<std::string> env) {
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=StartEnvironmentInner.*";
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), filter.data(), nullptr};
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    InnerRun run;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
            run.output.append(buffer, static_cast<std::size_t>(n));
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
        }
    }
    ::close(pipe_fds[0]);
    return run;
}

TEST(StartEnvironment, KeysLeaveTheKernelsCopyAndStayInTheApps) {
    const InnerRun run = run_inner({
        std::string(kInnerVariable) + "=1",
        std::string("OPENAI_API_KEY=") + kStartValues[0],
        std::string("GOOGLE_TTS_API_KEY=") + kStartValues[1],
        std::string("BEXO_OPENAI_API_KEY=") + kStartValues[2],
        std::string("CLOUD_TOKEN=") + kStartValues[3],
        "KIVORO_PLAIN=kept",
    });
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("[  PASSED  ] 1 test"));
}

// Runs only in the copy the outer test starts: the environment it was given is its start one.
TEST(StartEnvironmentInner, DroppingTheKeysBlanksTheirStartValues) {
    if (std::getenv(kInnerVariable) == nullptr) GTEST_SKIP() << "started by the outer test";
    const std::vector<char*> started_with = environment_entries();
    // As a `.env` does: the key's new value lives in memory, its old one in the start strings.
    setenv("GOOGLE_TTS_API_KEY", "g-from-dotenv", 1);
    for (const char* value : kStartValues) {
        ASSERT_THAT(start_environment(), testing::HasSubstr(value));
    }

    const std::vector<std::string> kept = drop_secret_variables(started_with.data());

    EXPECT_THAT(kept,
                testing::UnorderedElementsAre(std::string("OPENAI_API_KEY=") + kStartValues[0],
                                              "GOOGLE_TTS_API_KEY=g-from-dotenv",
                                              std::string("BEXO_OPENAI_API_KEY=") + kStartValues[2],
                                              std::string("CLOUD_TOKEN=") + kStartValues[3]));
    const std::string after = start_environment();
    for (const char* value : kStartValues) {
        EXPECT_THAT(after, testing::Not(testing::HasSubstr(value)));
    }
    EXPECT_THAT(after, testing::HasSubstr("KIVORO_PLAIN=kept"));
    for (const char* name :
         {"OPENAI_API_KEY", "GOOGLE_TTS_API_KEY", "BEXO_OPENAI_API_KEY", "CLOUD_TOKEN"}) {
        EXPECT_EQ(std::getenv(name), nullptr) << name;
    }
    EXPECT_STREQ(std::getenv("KIVORO_PLAIN"), "kept");
}

}  // namespace
}  // namespace kivoro
