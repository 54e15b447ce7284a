// The web engine's switches in the program's arguments, the user's own flags after ours.

#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/engine_switches.hpp"

namespace kivoro::shell {
namespace {

using Args = std::vector<std::string>;

TEST(EngineSwitches, UserFlagsFollowOursAfterTheMarker) {
    // The list without user flags is the baseline for the rest of the test. It needs at least 3
    // entries: the program, the marker and one switch of our own.
    const Args ours = application_arguments("kivoro", std::nullopt);
    ASSERT_GE(ours.size(), 3u);
    EXPECT_EQ(ours[0], "kivoro");
    EXPECT_EQ(ours[1], "--webEngineArgs");
    EXPECT_EQ(application_arguments("kivoro", ""), ours);

    Args expected = ours;
    // Blanks and tabs split the text, and quotes hold a piece together and are dropped, so
    // "--user-agent=a b" is one argument. The blanks at both ends add no empty arguments.
    expected.insert(expected.end(),
                    {"--disable-gpu", "--user-agent=a b", "--js-flags=--no-lite-mode"});
    EXPECT_EQ(application_arguments(
                  "kivoro", "  --disable-gpu \"--user-agent=a b\"\t--js-flags=--no-lite-mode "),
              expected);
}

TEST(EngineSwitches, TakingTheFlagsClearsTheEnvironment) {
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    const Args args = take_application_arguments("kivoro");
    EXPECT_EQ(args.back(), "--disable-gpu");
    EXPECT_EQ(std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"), nullptr);
    // With the variable gone, a second call gives the same list as no flags at all.
    EXPECT_EQ(take_application_arguments("kivoro"), application_arguments("kivoro", std::nullopt));
}

TEST(EngineSwitches, AllocatorSettingsOnlyWhileTheEngineStartsAndNeverOverTheUsers) {
    ::unsetenv("GLIBC_TUNABLES");
    // The result says whether the variable was set here. It goes to end_engine_allocator, which
    // clears the variable after true and leaves the user's value alone after false.
    const bool began = begin_engine_allocator();
    EXPECT_TRUE(began);
    ASSERT_NE(std::getenv("GLIBC_TUNABLES"), nullptr);
    EXPECT_NE(std::string(std::getenv("GLIBC_TUNABLES")).find("glibc.malloc.trim_threshold="),
              std::string::npos);
    end_engine_allocator(began);
    EXPECT_EQ(std::getenv("GLIBC_TUNABLES"), nullptr);

    ::setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=1", 1);
    const bool again = begin_engine_allocator();
    EXPECT_FALSE(again);
    end_engine_allocator(again);
    EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.arena_max=1");
    ::unsetenv("GLIBC_TUNABLES");
}

}  // namespace
}  // namespace kivoro::shell
