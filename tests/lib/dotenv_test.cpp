/*
 * Checks the reading of .env files from text to environment. parse_dotenv turns text into entries
 * and stops at the first malformed line, find_dotenv walks from a start folder up to the home
 * folder, read_dotenv_file accepts regular files of limited size, and load_dotenv joins them and
 * sets the names that is_dotenv_variable permits. The environment and the default logger belong to
 * the whole process, so tests that change them put the old state back.
 */
#include "lib/app/dotenv.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// One input with the entries it must give. When stopped is true, entries holds what came before
// the malformed line, and nothing after that line counts.
struct ParseCase {
    const char* name;
    std::string text;
    Entries entries;
    bool stopped;
};

TEST(DotenvParse, Syntax) {
    // Substitution uses the values built so far: A is "one", B becomes "one-one", and "$A$B" then
    // gives "oneone-one". A dollar sign counts only before a valid name, so "$5" stays as text. An
    // unknown escape such as \x keeps its backslash. The NUL case passes its length, 13, because
    // the string would otherwise end at the NUL and the line would look well formed.
    const std::vector<ParseCase> cases = {
        {"plain lines", "A=1\nB=two words\n", {{"A", "1"}, {"B", "two words"}}, false},
        {"blank lines and comments", "# heading\n\n   \n  # indented\nA=1\n", {{"A", "1"}}, false},
        {"inline comment after a blank",
         "A=value # note\nB=x\t#tab note",
         {{"A", "value"}, {"B", "x"}},
         false},
        {"hash without a blank before it is data",
         "A=abc#def\nB=#x",
         {{"A", "abc#def"}, {"B", "#x"}},
         false},
        {"comment right after the equals sign", "A= # nothing", {{"A", ""}}, false},
        {"export prefix", "export A=1\nexport\tB=2", {{"A", "1"}, {"B", "2"}}, false},
        {"export as a key", "export=1", {{"export", "1"}}, false},
        {"blanks around key and value", "  A =  spaced  \n", {{"A", "spaced"}}, false},
        {"empty values", "A=\nB=\"\"\nC=''", {{"A", ""}, {"B", ""}, {"C", ""}}, false},
        {"key characters", "_a.b_9=1", {{"_a.b_9", "1"}}, false},
        {"value keeps equals signs", "A=b=c", {{"A", "b=c"}}, false},
        {"CRLF line ends", "A=1\r\nB='2'\r\n", {{"A", "1"}, {"B", "2"}}, false},
        {"single quotes are literal", "A='x # $B \\n \"q\"'", {{"A", "x # $B \\n \"q\""}}, false},
        {"double quote escapes",
         "A=\"l1\\nl2\\t\\\"q\\\" \\\\ \\$HOME \\x\"",
         {{"A", "l1\nl2\t\"q\" \\ $HOME \\x"}},
         false},
        {"comment after a closing quote", "A=\"x\" # c\nB='y'#c", {{"A", "x"}, {"B", "y"}}, false},
        {"quoted value keeps inner blanks and hashes",
         "A=\"  a # b  \"",
         {{"A", "  a # b  "}},
         false},
        {"quoted value over several lines",
         "A=\"l1\nl2\"\nB=2",
         {{"A", "l1\nl2"}, {"B", "2"}},
         false},
        {"backslashes in unquoted values stay", "A=C:\\dir\\file", {{"A", "C:\\dir\\file"}}, false},
        {"substitution from earlier lines",
         "A=one\nB=${A}-$A\nC=\"$A$B\"\nD='$A'",
         {{"A", "one"}, {"B", "one-one"}, {"C", "oneone-one"}, {"D", "$A"}},
         false},
        {"unknown names substitute as empty", "A=x${NOPE}y$NOPE2", {{"A", "xy"}}, false},
        {"a lone dollar stays", "A=cost $5 $\nB=\"$\"", {{"A", "cost $5 $"}, {"B", "$"}}, false},
        {"escaped dollar in unquoted value", "A=\\$HOME", {{"A", "$HOME"}}, false},
        {"third line malformed keeps the first two",
         "A=1\nB=2\nnot a line\nD=4",
         {{"A", "1"}, {"B", "2"}},
         true},
        {"key without equals sign", "A=1\nLONELY\nC=3", {{"A", "1"}}, true},
        {"bad key characters", "A=1\nA-B=2", {{"A", "1"}}, true},
        {"key starting with a digit", "1A=x", {}, true},
        {"export without a key", "export =1", {}, true},
        {"unclosed single quote", "A=1\nB='open\nC=3", {{"A", "1"}}, true},
        {"unclosed double quote", "A=\"open\\\"", {}, true},
        {"junk after a closing quote", "A=1\nB=\"x\" y\nC=3", {{"A", "1"}}, true},
        {"unclosed brace", "A=1\nB=${A\nC=3", {{"A", "1"}}, true},
        {"bad name in braces", "A=${1X}", {}, true},
        {"invalid UTF-8 line stops", "A=1\nB=\xFF\nC=3", {{"A", "1"}}, true},
        {"NUL byte stops", std::string("A=1\nB=x\0y\nC=3", 13), {{"A", "1"}}, true},
        {"empty file", "", {}, false},
    };
    for (const ParseCase& c : cases) {
        DotenvParse parsed = parse_dotenv(c.text);
        // Both results are compared for each row, as a stop and a normal end can give the same
        // entries.
        EXPECT_EQ(parsed.entries, c.entries) << c.name;
        EXPECT_EQ(parsed.stopped, c.stopped) << c.name;
    }
}

TEST(DotenvParse, SubstitutionPrefersTheFileOverTheLookup) {
    // The lookup also answers for A, which lets the test tell its value from the one in the file.
    DotenvLookup lookup = [](const std::string& name) -> std::optional<std::string> {
        if (name == "OUTSIDE" || name == "A") return "env-" + name;
        return std::nullopt;
    };
    // The order of lines matters. B is read before the file defines A and so gets env-A; C comes
    // after and gets "file". MISSING is known to neither side and leaves nothing between the slash
    // and the full stop.
    DotenvParse parsed = parse_dotenv("B=$A\nA=file\nC=${A}/$OUTSIDE/$MISSING.", lookup);
    EXPECT_FALSE(parsed.stopped);
    EXPECT_EQ(parsed.entries,
              (Entries{{"B", "env-A"}, {"A", "file"}, {"C", "file/env-OUTSIDE/."}}));
}

// Sets or removes variables for one test and puts the old values back.
class ScopedEnv {
  public:
    // Removes each variable after saving it, so a test starts without values from the developer's
    // shell.
    explicit ScopedEnv(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_) {
            const char* value = std::getenv(name.c_str());
            // The text is copied before unsetenv, which may invalidate the pointer from getenv.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name.c_str());
        }
    }
    ~ScopedEnv() {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            // A variable that was absent has to be removed again; setting it to an empty string
            // would be a different state.
            if (saved_[i]) {
                setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
            } else {
                unsetenv(names_[i].c_str());
            }
        }
    }

  private:
    std::vector<std::string> names_;
    // Runs parallel to names_: the value at an index belongs to the name at that index, and no
    // value means that the variable was not set.
    std::vector<std::optional<std::string>> saved_;
};

// Tells an unset variable from an empty one, which the tests need to prove that a name was left
// alone.
std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// Does not create folders: the parent must exist, or nothing is written.
void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(LoadDotenv, UsesTheNearestParentFileAndOverridesTheEnvironment) {
    ScopedEnv guard({"PODDO_LLM_MODEL", "PODDO_IMAGE_MODEL", "PODDO_STT_MODEL"});
    test::TempDir root;
    const auto start = root / "project" / "sub" / "deeper";
    std::filesystem::create_directories(start);
    write_file(root / ".env", "PODDO_STT_MODEL=outer\nPODDO_LLM_MODEL=outer\n");
    // The second line refers to the first. The result "from-parent!" shows that the file's own
    // value is used for it and not the inherited one set below.
    write_file(root / "project" / ".env",
               "PODDO_LLM_MODEL=from-parent\nPODDO_IMAGE_MODEL=\"${PODDO_LLM_MODEL}!\"\n");
    setenv("PODDO_LLM_MODEL", "inherited", 1);

    // The second argument is the home folder, where the upward search ends. Passing the temporary
    // root keeps the search away from real files on the machine.
    ASSERT_EQ(find_dotenv(start, root.path()), root / "project" / ".env");
    load_dotenv(start, root.path());

    EXPECT_EQ(env("PODDO_LLM_MODEL"), "from-parent");
    EXPECT_EQ(env("PODDO_IMAGE_MODEL"), "from-parent!");
    EXPECT_EQ(env("PODDO_STT_MODEL"), std::nullopt);  // only the nearest file is read
}

TEST(LoadDotenv, StartDirectoryFileWinsAndADirectoryNamedEnvIsSkipped) {
    test::TempDir root;
    const auto start = root / "a" / "b";
    // The name matches but it is not a file, so the search must go on to the parent and not end
    // here.
    std::filesystem::create_directories(start / ".env");  // a directory, not a file
    write_file(root / "a" / ".env", "X=1\n");
    EXPECT_EQ(find_dotenv(start, root.path()), root / "a" / ".env");

    std::filesystem::create_directories(root / "c");
    write_file(root / "c" / ".env", "Y=1\n");
    EXPECT_EQ(find_dotenv(root / "c", root.path()), root / "c" / ".env");
    // A trailing separator adds an empty last component. The expected path shows that the start
    // folder is still searched first.
    EXPECT_EQ(find_dotenv(root.path() / "c" / "", root.path()),
              root / "c" / ".env");  // trailing separator
}

TEST(LoadDotenv, MalformedThirdLineKeepsTheFirstTwo) {
    ScopedEnv guard({"PODDO_TTS_MODEL", "PODDO_TTS_VOICE", "GOOGLE_TTS_VOICE"});
    test::TempDir root;
    write_file(root / ".env",
               "PODDO_TTS_MODEL=one\nPODDO_TTS_VOICE='two'\nthis line is broken\n"
               "GOOGLE_TTS_VOICE=four\n");
    setenv("GOOGLE_TTS_VOICE", "before", 1);

    load_dotenv(root.path(), root.path());

    EXPECT_EQ(env("PODDO_TTS_MODEL"), "one");
    EXPECT_EQ(env("PODDO_TTS_VOICE"), "two");
    // This line is well formed but follows the broken one, so the value from before the load
    // stays. The two lines ahead of it have been applied.
    EXPECT_EQ(env("GOOGLE_TTS_VOICE"), "before");
}

// The walk upwards happens only when the start lies inside an absolute home folder, and home is
// the last folder searched. In other cases just the start folder counts.
TEST(LoadDotenv, TheSearchStopsAtTheHomeFolder) {
    test::TempDir root;
    const auto home = root / "home";
    const auto deep = home / "projects" / "app";
    const auto outside = root / "srv" / "app";
    std::filesystem::create_directories(deep);
    std::filesystem::create_directories(outside);
    // These two files are the traps: one lies directly above home, the other directly above the
    // start folder that is outside home. Finding either means that the search went too far.
    write_file(root / ".env", "ABOVE_HOME=1\n");
    write_file(root / "srv" / ".env", "OUTSIDE_PARENT=1\n");

    struct Case {
        const char* name;
        std::filesystem::path start;
        std::filesystem::path home;
        std::optional<std::filesystem::path> found;
    };
    // These rows must run before home gets a file of its own, since the first, fifth and sixth
    // would then find it. The last two spell the same home differently, and a plain text
    // comparison would miss it and climb on to the file above.
    const Case before_home_file[] = {
        {"nothing between the start and home", deep, home, std::nullopt},
        {"outside home only the start folder counts", outside, home, std::nullopt},
        {"no home: only the start folder", deep, "", std::nullopt},
        {"a relative home: only the start folder", deep, "home", std::nullopt},
        {"home given with a trailing separator", deep, home / "", std::nullopt},
        {"home reached through .. parts", deep, deep / ".." / "..", std::nullopt},
    };
    for (const Case& c : before_home_file)
        EXPECT_EQ(find_dotenv(c.start, c.home), c.found) << c.name;

    write_file(home / ".env", "HOME_FILE=1\n");
    // Home itself is still searched, both from a folder below it and as the start.
    EXPECT_EQ(find_dotenv(deep, home), home / ".env");
    EXPECT_EQ(find_dotenv(home, home), home / ".env");
    // The file now exists, but with no home given the search does not leave the start folder.
    EXPECT_EQ(find_dotenv(deep, ""), std::nullopt);
    write_file(outside / ".env", "HERE=1\n");
    EXPECT_EQ(find_dotenv(outside, home), outside / ".env");
}

// The start uses the real path and home is given as a link, so the walk never meets the link's
// spelling. It must recognise the home folder as the same directory.
TEST(LoadDotenv, HomeFolderReachedThroughALink) {
    test::TempDir root;
    const auto real_home = root / "real-home";
    std::filesystem::create_directories(real_home / "work");
    std::filesystem::create_symlink(real_home, root / "home-link");
    write_file(real_home / ".env", "X=1\n");
    write_file(root / ".env", "ABOVE=1\n");
    const auto found = find_dotenv(real_home / "work", root / "home-link");
    ASSERT_TRUE(found.has_value());
    // Both sides are made canonical, so the test does not depend on which spelling the search
    // returns.
    EXPECT_EQ(std::filesystem::canonical(*found), std::filesystem::canonical(real_home / ".env"));
    // With the home file gone, the one above would be the next candidate. Finding nothing shows
    // that the walk really stopped at home and did not merely succeed early.
    std::filesystem::remove(real_home / ".env");
    EXPECT_EQ(find_dotenv(real_home / "work", root / "home-link"), std::nullopt);
}

TEST(ReadDotenvFile, OnlyRegularFilesUpToTheLimit) {
    test::TempDir root;
    // Two characters for "A=", one for the line feed and the rest filled with x add up to exactly
    // the limit, which is still accepted. One byte more is refused as a whole and not cut off.
    const std::string at_limit = "A=" + std::string(kMaxDotenvBytes - 3, 'x') + "\n";
    ASSERT_EQ(at_limit.size(), kMaxDotenvBytes);
    write_file(root / "small", "A=1\n");
    write_file(root / "at-limit", at_limit);
    write_file(root / "over-limit", at_limit + "B");
    write_file(root / "empty", "");
    std::filesystem::create_symlink(root / "small", root / "link-to-small");
    // This device never reports an end, so reading until the end would not return.
    std::filesystem::create_symlink("/dev/zero", root / "link-to-zero");
    std::filesystem::create_symlink(root / "missing", root / "dangling");
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    // Links are followed, so what counts is the kind of file at the end: the link to a small file
    // is read, while this one is refused like the pipe itself.
    std::filesystem::create_symlink(root / "fifo", root / "link-to-fifo");
    std::filesystem::create_directories(root / "folder");

    struct Case {
        const char* name;
        // An empty file gives an empty string; no value means that the file was not accepted.
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"small", "A=1\n"},
        {"at-limit", at_limit},
        {"over-limit", std::nullopt},
        {"empty", ""},
        {"link-to-small", "A=1\n"},
        {"link-to-zero", std::nullopt},
        {"dangling", std::nullopt},
        {"fifo", std::nullopt},
        {"link-to-fifo", std::nullopt},
        {"folder", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read_dotenv_file(root / c.name), c.text) << c.name;
}

TEST(LoadDotenv, AFifoOrDeviceChangesNothingAndDoesNotBlock) {
    ScopedEnv guard({"KIVORO_RENDER"});
    test::TempDir root;
    std::filesystem::create_directories(root / "fifo-dir");
    ASSERT_EQ(mkfifo((root / "fifo-dir" / ".env").c_str(), 0600), 0);
    std::filesystem::create_directories(root / "zero-dir");
    std::filesystem::create_symlink("/dev/zero", root / "zero-dir" / ".env");
    // A parent file is not a fallback for a nearer one that cannot be read.
    write_file(root / ".env", "KIVORO_RENDER=parent\n");

    // No writer ever opens the FIFO: a blocking open or read would hang here until the
    // test's time-out.
    load_dotenv(root / "fifo-dir", root.path());
    // The parent folder holds a readable file in both cases, so the unset variable also shows that
    // the search chose the nearer one and then gave up.
    load_dotenv(root / "zero-dir", root.path());
    EXPECT_EQ(env("KIVORO_RENDER"), std::nullopt);

    std::filesystem::create_directories(root / "big-dir");
    // The text is 18 bytes over the limit. Its first line is valid and would set the variable if
    // the start of the file were used.
    write_file(root / "big-dir" / ".env",
               "KIVORO_RENDER=big\n" + std::string(kMaxDotenvBytes, '#'));
    load_dotenv(root / "big-dir", root.path());
    EXPECT_EQ(env("KIVORO_RENDER"), std::nullopt);
}

// The README's "Environment" table with its older prefixes, and names the app does not read.
TEST(DotenvVariables, OnlyTheNamesTheAppReads) {
    // Names must match exactly, including case and length. The older prefixes are not accepted in
    // general: BEXO_OPENAI_API_KEY is on the list but BEXO_OPENAI_BASE_URL is not. Names that
    // steer the loader, the search path or the browser engine stay out of a file's reach.
    const std::pair<const char*, bool> names[] = {
        {"OPENAI_API_KEY", true},
        {"PODDO_OPENAI_API_KEY", true},
        {"BEXO_OPENAI_API_KEY", true},
        {"OPENAI_BASE_URL", true},
        {"PODDO_LLM_MODEL", true},
        {"BEXO_LLM_MODEL", true},
        {"PODDO_IMAGE_MODEL", true},
        {"BEXO_IMAGE_MODEL", true},
        {"PODDO_STT_MODEL", true},
        {"BEXO_STT_MODEL", true},
        {"PODDO_TTS_PROVIDER", true},
        {"BEXO_TTS_PROVIDER", true},
        {"PODDO_TTS_MODEL", true},
        {"BEXO_TTS_MODEL", true},
        {"PODDO_TTS_VOICE", true},
        {"BEXO_TTS_VOICE", true},
        {"GOOGLE_TTS_API_KEY", true},
        {"PODDO_GOOGLE_TTS_API_KEY", true},
        {"BEXO_GOOGLE_TTS_API_KEY", true},
        {"GOOGLE_TTS_VOICE", true},
        {"KIVORO_RENDER", true},
        {"QT_QPA_PLATFORM", true},
        {"LD_PRELOAD", false},
        {"LD_LIBRARY_PATH", false},
        {"PATH", false},
        {"HOME", false},
        {"QTWEBENGINE_REMOTE_DEBUGGING", false},
        {"QTWEBENGINE_CHROMIUM_FLAGS", false},
        {"QT_PLUGIN_PATH", false},
        {"KIVORO_TEST_DIALOG_PATH", false},
        {"openai_api_key", false},
        {"OPENAI_API_KEY_", false},
        {"BEXO_OPENAI_BASE_URL", false},
        {"", false},
    };
    for (const auto& [name, allowed] : names) EXPECT_EQ(is_dotenv_variable(name), allowed) << name;
}

TEST(LoadDotenv, OtherNamesKeepTheirValuesAndAreLoggedByNameOnly) {
    ScopedEnv guard({"OPENAI_API_KEY", "OPENAI_BASE_URL", "LD_PRELOAD",
                     "QTWEBENGINE_REMOTE_DEBUGGING", "PATH", "LOCAL", "OPENAI_APIKEY"});
    // The guard has just removed PATH, so a known value is set to show that the file does not
    // replace it.
    setenv("PATH", "/kept/bin", 1);
    test::TempDir root;
    // LOCAL is not a permitted name but supplies part of OPENAI_BASE_URL. Entries are therefore
    // filtered after parsing; dropping them earlier would leave "/v1" as the address.
    write_file(root / ".env",
               "LD_PRELOAD=/tmp/evil.so\n"
               "QTWEBENGINE_REMOTE_DEBUGGING=9222\n"
               "PATH=/evil/bin\n"
               "OPENAI_API_KEY=sk-from-file\n"
               "OPENAI_APIKEY=sk-misspelt\n"
               "LOCAL=http://127.0.0.1:9\n"
               "OPENAI_BASE_URL=${LOCAL}/v1\n");
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    // Only the message text is kept. A time or a process number in the line could contain digits
    // such as 9222 and upset the search for values below.
    sink->set_pattern("%v");
    const auto previous = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("dotenv", sink));
    load_dotenv(root.path(), root.path());
    // Put back before the first assertion, so later tests do not log into this buffer.
    spdlog::set_default_logger(previous);

    EXPECT_EQ(env("OPENAI_API_KEY"), "sk-from-file");
    // An ignored name still serves the file's own substitutions.
    EXPECT_EQ(env("OPENAI_BASE_URL"), "http://127.0.0.1:9/v1");
    EXPECT_EQ(env("LD_PRELOAD"), std::nullopt);
    EXPECT_EQ(env("QTWEBENGINE_REMOTE_DEBUGGING"), std::nullopt);
    EXPECT_EQ(env("PATH"), "/kept/bin");
    EXPECT_EQ(env("OPENAI_APIKEY"), std::nullopt);
    EXPECT_EQ(env("LOCAL"), std::nullopt);

    std::string log;
    for (const std::string& line : sink->last_formatted()) log += line;
    for (const char* name :
         {"LD_PRELOAD", "QTWEBENGINE_REMOTE_DEBUGGING", "PATH", "OPENAI_APIKEY", "LOCAL"}) {
        // The blanks around the name make it match as a whole word, so PATH is not found inside a
        // longer name.
        EXPECT_NE(log.find(std::string(" ") + name + " "), std::string::npos)
            << name << ": " << log;
    }
    // The fragments stand for the values of ignored lines, which may be secrets under a misspelt
    // name. "sk-" covers both keys, the accepted one and the misspelt one.
    for (const char* value : {"evil", "9222", "sk-", "127.0.0.1"}) {
        EXPECT_EQ(log.find(value), std::string::npos) << value << ": " << log;
    }
    // A permitted name is applied without a message, so the log lists just what was ignored.
    EXPECT_EQ(log.find("OPENAI_API_KEY "), std::string::npos) << log;
}

}  // namespace
}  // namespace kivoro
