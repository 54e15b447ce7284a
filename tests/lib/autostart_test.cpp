/*
 * Tests the autostart entry from two sides: by reading the written desktop file back with a small
 * parser kept in this file, and by letting the desktop's own tools start it. entry_keys splits the
 * text into keys, exec_arguments undoes the quoting of Exec, and starts_exactly compares the
 * result with the program path. kProgramCases feeds both the parsing test and the launching test,
 * and lay_program puts a real script at each path. The tests write inside a TempDir; the one that
 * looks at the user's folder only changes XDG_CONFIG_HOME and puts it back.
 */
#include "lib/window/autostart.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as "", so a missing marker or entry shows up as a plain
// mismatch in the caller's comparison.
std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The entry's keys and values: a group line, then one key=value a line, each key once; nullopt
// for anything else (a value that broke its line shows up here).
std::optional<std::map<std::string, std::string>> entry_keys(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    // An empty text ends here too, because getline then reads nothing.
    if (!std::getline(in, line) || line != "[Desktop Entry]") return std::nullopt;
    std::map<std::string, std::string> keys;
    while (std::getline(in, line)) {
        // Only the first '=' splits the line, so a path such as key=value/kivoro stays whole
        // inside its value. Blank lines, comments and a second group line hold no usable key and
        // are refused.
        const auto eq = line.find('=');
        if (eq == std::string::npos || eq == 0) return std::nullopt;
        const std::string key = line.substr(0, eq);
        // The cast is needed because isalnum is undefined for negative char values, which bytes
        // above 0x7f can be.
        for (char c : key) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return std::nullopt;
        }
        // emplace does not overwrite. If a path with a line break slipped in a second Exec= line,
        // the repeat is refused here instead of quietly replacing the first.
        if (!keys.emplace(key, line.substr(eq + 1)).second) return std::nullopt;
    }
    return keys;
}

// An Exec value read as the desktop entry rules say: the string escapes undone, then the
// arguments split and unquoted, then %% as %; nullopt for what the rules do not allow.
std::optional<std::vector<std::string>> exec_arguments(const std::string& value) {
    // The value has two layers of escaping, undone in the order a launcher does it. This first
    // pass works on the whole string: two backslashes and a dollar in the file become one
    // backslash and a dollar, and the quoted-argument loop below then makes that a plain dollar.
    std::string line;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            line += value[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end has nothing to
        // escape.
        if (++i == value.size()) return std::nullopt;
        static const std::map<char, char> kEscapes = {
            {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
        const auto escape = kEscapes.find(value[i]);
        // A single backslash before $ or " is refused at this layer, so a writer that forgets to
        // double its backslashes fails here.
        if (escape == kEscapes.end()) return std::nullopt;
        line += escape->second;
    }
    // These characters may stand only inside a quoted argument; the unquoted branch refuses them.
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size()) {
        // Runs of spaces separate arguments without making empty ones; an empty argument can come
        // only from "".
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (line[i] == '"') {
            // The loop has no condition of its own: it ends at the closing quote, or gives up when
            // the line runs out first.
            for (++i;; ++i) {
                if (i == line.size()) return std::nullopt;
                if (line[i] == '"') break;
                if (line[i] == '\\') {
                    // Inside quotes a backslash may stand only before a double quote, a backtick,
                    // a dollar or another backslash, and only that second character is kept.
                    if (++i == line.size() ||
                        std::string("\"`$\\").find(line[i]) == std::string::npos) {
                        return std::nullopt;
                    }
                }
                arg += line[i];
            }
            ++i;
            // A closing quote must end the argument, so "a"b is refused rather than joined.
            if (i < line.size() && line[i] != ' ') return std::nullopt;
        } else {
            for (; i < line.size() && line[i] != ' '; ++i) {
                if (reserved.find(line[i]) != std::string::npos) return std::nullopt;
                arg += line[i];
            }
        }
        std::string expanded;
        for (std::size_t j = 0; j < arg.size(); ++j) {
            // The second percent of a pair is the one appended: 50%%f gives 50%f. A lone percent
            // at the end, or a field code such as %f, is refused, because a launcher would replace
            // it with something else.
            if (arg[j] == '%' && (++j == arg.size() || arg[j] != '%')) return std::nullopt;
            expanded += arg[j];
        }
        args.push_back(expanded);
    }
    return args;
}

// The program alone, or sh running its $0 (for a path holding %).
bool starts_exactly(const std::vector<std::string>& args, const std::string& program) {
    // Whole lists are compared, so one extra or split argument fails. In the sh form the path is
    // passed as data after the script and expanded within quotes, so the shell does not split or
    // interpret it.
    return args == std::vector<std::string>{program} ||
           args == std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\"", program};
}

// Nothing here creates the autostart folder, so enabling has to cope with its absence. The fourth
// value comes back as the Icon key.
AutostartEntry entry_in(const test::TempDir& dir, const fs::path& program) {
    return {dir / "autostart" / "com.kivoro.desktop.desktop", program, "Kivoro",
            "com.kivoro.desktop", "Kivoro desktop companion"};
}

// The folder name holds double quotes and a space, the file name a dollar, so the Exec line needs
// both layers of escaping.
TEST(Autostart, EnableWritesAnEntryThatStartsTheProgramAndDisableRemovesIt) {
    test::TempDir dir;
    const fs::path program = dir / "My \"Pets\"" / "kivoro$1";
    fs::create_directory(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\n";
    AutostartEntry entry = entry_in(dir, program);
    EXPECT_FALSE(autostart_enabled(entry));
    ASSERT_TRUE(enable_autostart(entry).ok());
    EXPECT_TRUE(autostart_enabled(entry));
    const std::string text = read_text(entry.file);
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    // Each escaped character carries two backslashes in the file. For the quote in My "Pets", the
    // string rules turn \\" into \" and the quoting rules turn that into the bare quote.
    EXPECT_NE(text.find("Exec=\"" + dir.path().string() + "/My \\\\\"Pets\\\\\"/kivoro\\\\$1\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Name=Kivoro\n"), std::string::npos);
    // Enabling twice is fine; disabling twice too.
    EXPECT_TRUE(enable_autostart(entry).ok());
    ASSERT_TRUE(disable_autostart(entry).ok());
    EXPECT_FALSE(autostart_enabled(entry));
    EXPECT_TRUE(disable_autostart(entry).ok());
}

TEST(Autostart, TheEntryLivesInTheUsersAutostartFolder) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. Later on, old
    // serves only to tell an unset variable from one that was set, perhaps to nothing.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/kivoro-config", 1);
    auto entry = autostart_entry_for("/usr/bin/kivoro", "Kivoro", "com.kivoro.desktop", "d");
    ASSERT_TRUE(entry.ok());
    EXPECT_EQ(entry->file, "/tmp/kivoro-config/autostart/com.kivoro.desktop.desktop");
    EXPECT_EQ(entry->program, "/usr/bin/kivoro");
    // A bare name is refused: the entry needs an absolute path, not one looked up at login.
    EXPECT_FALSE(autostart_entry_for("kivoro", "Kivoro", "com.kivoro.desktop", "d").ok());
    if (old) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

// The entry starts an installed copy: an unpacked release's own path, never a build folder, and
// never a program file that is not there.
TEST(Autostart, StartsAnInstalledCopyAndNeverABuildFolder) {
    test::TempDir dir;
    for (const char* folder : {"release", "build"}) {
        fs::create_directory(dir / folder);
        std::ofstream(dir / folder / "kivoro") << "#!/bin/sh\n";
    }
    // Both folders hold the same script; they differ in their name and in this CMake cache file.
    std::ofstream(dir / "build" / "CMakeCache.txt") << "# cache\n";
    struct Case {
        fs::path program;
        bool written;
        const char* refusal;
    } cases[] = {
        {dir / "release" / "kivoro", true, ""},
        {dir / "build" / "kivoro", false, "runs from the build folder"},
        {dir / "release" / "gone", false, "cannot find the program file"},
    };
    for (const Case& c : cases) {
        AutostartEntry entry = entry_in(dir, c.program);
        auto enabled = enable_autostart(entry);
        EXPECT_EQ(enabled.ok(), c.written) << c.program;
        EXPECT_EQ(autostart_enabled(entry), c.written) << c.program;
        if (!c.written) {
            EXPECT_NE(enabled.error().find(c.refusal), std::string::npos) << enabled.error();
        }
        // The cases share one entry file, so it is removed before the next case checks whether
        // autostart is enabled. For refused cases this also shows that disabling succeeds with
        // nothing written.
        ASSERT_TRUE(disable_autostart(entry).ok());
    }
}

// Program folders as people name them, and paths that would break the entry's lines.
struct ProgramCase {
    const char* label;
    const char* folder;
    const char* refusal;  // empty: the entry is written
};

// Both table-driven tests walk these rows; the launching test skips those with a refusal, which is
// matched as part of the error text. A slash in a folder makes nested folders. The line break row
// would add its own Exec and Name lines if written raw, and in the last row 0xe9 is followed by a
// letter, where UTF-8 needs a continuation byte.
const ProgramCase kProgramCases[] = {
    {"spaces", "My Apps/Kivoro Pet", ""},
    {"double quotes", "the \"best\" pets", ""},
    {"single quotes", "Rina's apps", ""},
    {"a field code", "discount 50%f", ""},
    {"a doubled percent", "100%%", ""},
    {"a dollar", "cost $HOME $1", ""},
    {"backticks", "run `id`", ""},
    {"backslashes", "back\\slash\\\\two", ""},
    {"every quoted escape at once", "a\\\"b`$c%d", ""},
    {"shell words", "a;b&c|d<e>f(g)*?#~", ""},
    {"an equals sign", "key=value", ""},
    {"non-ASCII", "Aplikasi Peliharaan \xc3\xa9\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x90\xb1", ""},
    {"a line break", "x\nExec=/bin/false\nName=Evil", "control character"},
    {"a tab", "tab\there", "control character"},
    {"a carriage return", "cr\rhere", "control character"},
    {"an escape byte", "esc\x1b[31m", "control character"},
    {"a delete byte", "del\x7f", "control character"},
    {"bytes that are not UTF-8", "latin \xe9t\xe9", "in UTF-8"},
};

// The program `folder/kivoro` under `dir`: a script that writes its own path to `marker` (in
// one move, so that the marker is whole once it is there).
fs::path lay_program(const test::TempDir& dir, const char* folder, const fs::path& marker) {
    const fs::path program = dir / "programs" / folder / "kivoro";
    fs::create_directories(program.parent_path());
    // The single quotes keep the shell from interpreting the marker path, which therefore must not
    // contain a single quote itself.
    const std::string to = "'" + marker.string() + "'";
    // printf '%s' adds no newline, so the marker can be compared byte for byte with the program
    // path.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$0\" > " << to << ".tmp && mv " << to
                           << ".tmp " << to << "\n";
    // A file made by ofstream has no execute permission, and without it the launcher could not
    // start the script.
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

TEST(Autostart, TheEntryStartsExactlyTheProgramOrIsRefused) {
    test::TempDir dir;
    for (const ProgramCase& c : kProgramCases) {
        SCOPED_TRACE(c.label);
        // The script is laid for the refused cases as well, so a missing program file cannot be
        // the reason for the refusal.
        const fs::path program = lay_program(dir, c.folder, dir / "marker");
        AutostartEntry entry = entry_in(dir, program);
        auto text = autostart_file_text(entry);
        auto enabled = enable_autostart(entry);
        if (*c.refusal != '\0') {
            ASSERT_FALSE(text.ok());
            ASSERT_FALSE(enabled.ok());
            EXPECT_NE(enabled.error().find(c.refusal), std::string::npos) << enabled.error();
            // The refusal shows the path on one line.
            EXPECT_EQ(enabled.error().find_first_of("\n\r\t\x1b\x7f"), std::string::npos);
            // Earlier cases remove their entry at the end of the loop, so an entry found here
            // could only come from this refused one.
            EXPECT_FALSE(autostart_enabled(entry));
            continue;
        }
        ASSERT_TRUE(text.ok()) << text.error();
        ASSERT_TRUE(enabled.ok()) << enabled.error();
        EXPECT_EQ(read_text(entry.file), *text);
        auto keys = entry_keys(*text);
        ASSERT_TRUE(keys) << *text;
        // operator[] gives "" for an absent key, so a missing line fails the comparison instead of
        // crashing.
        EXPECT_EQ((*keys)["Name"], "Kivoro");
        EXPECT_EQ((*keys)["Icon"], "com.kivoro.desktop");
        auto args = exec_arguments((*keys)["Exec"]);
        ASSERT_TRUE(args) << (*keys)["Exec"];
        EXPECT_TRUE(starts_exactly(*args, program.string())) << (*keys)["Exec"];
        ASSERT_TRUE(disable_autostart(entry).ok());
    }
}

// Names and comments are string values too: they never break a line.
TEST(Autostart, NameAndCommentStayOnTheirLines) {
    test::TempDir dir;
    // Only the text is built and nothing is enabled, so no program is laid at this path.
    AutostartEntry entry = entry_in(dir, "/usr/bin/kivoro");
    // The leading space has to come out as \s, since readers drop spaces after the equals sign.
    // The line break has to become \n, or entry_keys would meet a second Exec line.
    entry.name = " Kivoro\nExec=/bin/false";
    // Tab, backslash and carriage return have escapes of their own; byte 0x01 has none and is
    // dropped, while the space after it stays.
    entry.description = "tab\there\\ and\r\x01 more";
    auto text = autostart_file_text(entry);
    ASSERT_TRUE(text.ok());
    auto keys = entry_keys(*text);
    ASSERT_TRUE(keys) << *text;
    EXPECT_EQ((*keys)["Name"], "\\sKivoro\\nExec=/bin/false");
    EXPECT_EQ((*keys)["Comment"], "tab\\there\\\\ and\\r more");
    EXPECT_EQ((*keys)["Exec"], "\"/usr/bin/kivoro\"");
}

// status is what pclose returns, a wait status rather than a bare exit code: 0 means the command
// exited with 0. It is -1 if the command could not be started.
struct Ran {
    int status;
    std::string output;
};

// The command goes through the shell, so callers quote their paths. Error output is joined to the
// normal output to show up in test messages.
Ran run(const std::string& command) {
    Ran result{-1, {}};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
    // The pipe is read to its end first, so a command with much output is neither blocked nor cut
    // off before its status is collected.
    result.status = pclose(pipe);
    return result;
}

bool has_tool(const char* name) {
    return run(std::string("command -v ") + name).status == 0;
}

// The written entries as the desktop's own tools take them: desktop-file-validate passes each,
// and gio launch (GLib's launcher, which needs no display for a program without a terminal)
// starts exactly that program.
TEST(Autostart, TheDesktopsToolsStartExactlyTheProgram) {
    if (!has_tool("desktop-file-validate") || !has_tool("gio")) {
        GTEST_SKIP() << "needs desktop-file-validate (desktop-file-utils) and gio (libglib2.0-bin)";
    }
    test::TempDir dir;
    int n = 0;
    for (const ProgramCase& c : kProgramCases) {
        if (*c.refusal != '\0') continue;
        SCOPED_TRACE(c.label);
        // Each case gets a marker of its own, so a script still running from an earlier case
        // cannot satisfy this one.
        const fs::path marker = dir / ("marker" + std::to_string(n++));
        const fs::path program = lay_program(dir, c.folder, marker);
        AutostartEntry entry = entry_in(dir, program);
        ASSERT_TRUE(enable_autostart(entry).ok());
        const std::string file = "'" + entry.file.string() + "'";
        const Ran valid = run("desktop-file-validate " + file);
        EXPECT_EQ(valid.status, 0) << valid.output;
        // Empty output is required as well, because the validator can print warnings and still
        // exit with 0.
        EXPECT_EQ(valid.output, "");
        // timeout ends a hanging launch and then reports a status other than 0.
        const Ran launched = run("timeout 20 gio launch " + file);
        ASSERT_EQ(launched.status, 0) << launched.output;
        // gio may return before the started script has written its marker, so the test polls every
        // 20 ms for up to 10 seconds. If the marker never comes, read_text gives "" and the
        // comparison fails.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(marker) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(read_text(marker), program.string());
    }
}

}  // namespace
}  // namespace kivoro
