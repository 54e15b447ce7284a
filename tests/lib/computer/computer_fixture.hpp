#pragma once

// Test scaffolding for the computer actions: environment variables set for a scope, fake
// programs on PATH that record their argument lists (and standard input), and a home folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace kivoro::test {

namespace fs = std::filesystem;

// Sets (or unsets) one environment variable for the scope; TZ changes are applied at once.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        apply(value);
    }
    ~ScopedEnv() { apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
        if (name_ == "TZ") ::tzset();
    }
    std::string name_;
    std::optional<std::string> old_;
};

inline std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void write_file(const fs::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// What a fake program does besides recording its call.
struct FakeBehaviour {
    int exit_code = 0;
    std::string stdout_text;
    std::string stderr_text;
    bool record_stdin = false;
};

inline FakeBehaviour exits(int code, std::string stderr_text = {}) {
    return FakeBehaviour{code, {}, std::move(stderr_text), false};
}
inline FakeBehaviour prints(std::string stdout_text) {
    return FakeBehaviour{0, std::move(stdout_text), {}, false};
}
inline FakeBehaviour records_stdin() {
    return FakeBehaviour{0, {}, {}, true};
}

// A temp folder with a bin folder that is the whole PATH (the fakes call system tools by
// absolute path), a home folder that is HOME, and XDG data folders inside it.
struct ComputerFixture : ::testing::Test {
    TempDir root;
    fs::path bin = root / "bin";
    fs::path home = root / "home";
    fs::path logs = root / "logs";
    fs::path outside = root / "outside";
    bool made = [this] {
        for (const fs::path& dir : {bin, home, logs, outside}) fs::create_directories(dir);
        return true;
    }();
    ScopedEnv path_env{"PATH", bin.string()};
    ScopedEnv home_env{"HOME", home.string()};
    ScopedEnv profile_env{"USERPROFILE", std::nullopt};
    ScopedEnv data_home_env{"XDG_DATA_HOME", (home / ".local" / "share").string()};
    ScopedEnv data_dirs_env{"XDG_DATA_DIRS", (root / "share").string()};

    // A program on PATH that appends its arguments to logs/<name>.log: each argument ends with
    // \x1f, each call with \x1e. A call is written whole in one go, so two calls running at
    // once (a program started without waiting, then the next) never mix their arguments.
    void fake(const std::string& name, const FakeBehaviour& behaviour = {}) {
        const std::string log = (logs / (name + ".log")).string();
        std::string script = "#!/bin/sh\n";
        if (behaviour.record_stdin)
            script += "/bin/cat > '" + (logs / (name + ".stdin")).string() + "'\n";
        const std::string part = "'" + log + "'.$$";
        script += "{ for a in \"$@\"; do printf '%s\\037' \"$a\"; done; printf '\\036'; } > " +
                  part + "\n";
        script += "/bin/cat " + part + " >> '" + log + "'\n/bin/rm -f " + part + "\n";
        if (!behaviour.stdout_text.empty())
            script += "printf '%s' '" + behaviour.stdout_text + "'\n";
        if (!behaviour.stderr_text.empty()) {
            script += "printf '%s' '" + behaviour.stderr_text + "' >&2\n";
        }
        script += "exit " + std::to_string(behaviour.exit_code) + "\n";
        raw_fake(name, script);
    }

    void raw_fake(const std::string& name, const std::string& script) {
        const fs::path file = bin / name;
        write_file(file, script);
        ::chmod(file.c_str(), 0755);
    }

    // The recorded calls of a fake, each its argument list.
    std::vector<std::vector<std::string>> calls(const std::string& name) const {
        std::vector<std::vector<std::string>> out;
        const std::string log = read_file(logs / (name + ".log"));
        std::vector<std::string> args;
        std::string arg;
        for (char c : log) {
            if (c == '\x1f') {
                args.push_back(arg);
                arg.clear();
            } else if (c == '\x1e') {
                out.push_back(args);
                args.clear();
            } else {
                arg.push_back(c);
            }
        }
        return out;
    }

    // Waits (up to 5 s) until a fake that is not waited for has been called `count` times.
    std::vector<std::vector<std::string>> await_calls(const std::string& name,
                                                      std::size_t count = 1) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (calls(name).size() < count && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return calls(name);
    }

    std::string stdin_of(const std::string& name) const {
        return read_file(logs / (name + ".stdin"));
    }

    // A desktop entry in the user's data folder.
    void desktop_entry(const std::string& id) {
        const fs::path dir = home / ".local" / "share" / "applications";
        fs::create_directories(dir);
        write_file(dir / (id + ".desktop"), "[Desktop Entry]\nType=Application\nName=" + id + "\n");
    }
};

}  // namespace kivoro::test
