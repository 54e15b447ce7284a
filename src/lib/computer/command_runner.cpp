#include "lib/computer/command_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "lib/computer/child_environment.hpp"
#include "lib/computer/platform_programs.hpp"
#include "records/text.hpp"

extern char** environ;

namespace kivoro {

namespace {

using Clock = std::chrono::steady_clock;

// Output kept per stream; the rest is read and dropped so the child never blocks on a full pipe.
constexpr std::size_t kOutputLimit = 4 * 1024 * 1024;

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

Result<Pipe> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(system_error_text(errno));
    return Pipe{Fd(fds[0]), Fd(fds[1])};
}

void set_non_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// posix_spawn attributes: the child leads a new process group, with an empty signal mask and
// default handling of the signals a parent may have changed.
struct SpawnAttr {
    posix_spawnattr_t attr;
    SpawnAttr() {
        posix_spawnattr_init(&attr);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2}) {
            sigaddset(&defaults, sig);
        }
        short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_CLOEXEC_DEFAULT
        flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;  // only the descriptors the file actions set up
#endif
        posix_spawnattr_setflags(&attr, flags);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
    }
    ~SpawnAttr() {
        posix_spawnattr_destroy(&attr);
    }
    SpawnAttr(const SpawnAttr&) = delete;
    SpawnAttr& operator=(const SpawnAttr&) = delete;
};

// Runs last in the child: every descriptor above standard error is closed, whatever its
// close-on-exec flag (the web engine's and libraries' descriptors included).
void close_inherited_descriptors(posix_spawn_file_actions_t& actions) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#else
    (void)actions;
#endif
}

struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

Result<pid_t> spawn(const std::vector<std::string>& argv, FileActions& actions) {
    if (argv.empty()) return fail(system_error_text(EINVAL));
    // An argument with a NUL would reach the program cut short.
    for (const std::string& arg : argv) {
        if (arg.find('\0') != std::string::npos) return fail(system_error_text(EINVAL));
    }
    const auto program = find_on_path(argv.front());
    if (!program) return fail(system_error_text(ENOENT) + ": " + argv.front());
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_entries = child_environment(environ);
    std::vector<char*> env;
    env.reserve(env_entries.size() + 1);
    for (std::string& entry : env_entries) env.push_back(entry.data());
    env.push_back(nullptr);
    close_inherited_descriptors(actions.actions);
    SpawnAttr attr;
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program->c_str(), &actions.actions, &attr.attr, args.data(),
                                 env.data());
    if (rc != 0) return fail(system_error_text(rc));
    return pid;
}

// Reads what is available without blocking (a bounded amount, so a child that never stops
// writing cannot hold the loop); closes the descriptor at end of file.
void drain(Fd& fd, std::string& into) {
    char buffer[8192];
    for (int reads = 0; reads < 64 && fd.open(); ++reads) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            const std::size_t room = kOutputLimit - std::min(kOutputLimit, into.size());
            into.append(buffer, std::min(room, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) fd.reset();
        return;
    }
}

// Writes what the pipe takes without blocking. SIGPIPE is held back for this thread, so a child
// that stops reading gives EPIPE instead of ending the process. Closes the descriptor when the
// input is done or the child is gone.
void feed(Fd& fd, std::string_view& pending) {
    if (!fd.open()) return;
    sigset_t pipe_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
    while (!pending.empty()) {
        const ssize_t n = ::write(fd.get(), pending.data(), pending.size());
        if (n > 0) {
            pending.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE) {
            const timespec zero{0, 0};
            sigtimedwait(&pipe_set, nullptr, &zero);
            pending = {};
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            pending = {};
        }
        break;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (pending.empty()) fd.reset();
}

void kill_group_and_reap(pid_t pid) {
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string timed_out_text(std::chrono::milliseconds timeout) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    return "command timed out after " + std::to_string(seconds) + " seconds";
}

Result<CommandOutput> run(const std::vector<std::string>& argv, const std::string_view* input,
                          std::chrono::milliseconds timeout, std::chrono::milliseconds poll_every) {
    auto out = make_pipe();
    if (!out.ok()) return fail(out.error());
    auto err = make_pipe();
    if (!err.ok()) return fail(err.error());
    Pipe in;
    if (input) {
        auto made = make_pipe();
        if (!made.ok()) return fail(made.error());
        in = std::move(made).value();
    }
    FileActions actions;
    posix_spawn_file_actions_adddup2(&actions.actions, out->write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions.actions, err->write.get(), STDERR_FILENO);
    if (input) posix_spawn_file_actions_adddup2(&actions.actions, in.read.get(), STDIN_FILENO);

    auto spawned = spawn(argv, actions);
    out->write.reset();
    err->write.reset();
    in.read.reset();
    if (!spawned.ok()) return fail(spawned.error());
    const pid_t pid = spawned.value();

    set_non_blocking(out->read.get());
    set_non_blocking(err->read.get());
    std::string_view pending = input ? *input : std::string_view{};
    if (input) set_non_blocking(in.write.get());

    CommandOutput output;
    const auto start = Clock::now();
    // Once every pipe is closed the child is exiting: wait for it in short, growing steps
    // instead of whole poll intervals.
    std::chrono::milliseconds exit_wait = std::min(std::chrono::milliseconds{1}, poll_every);
    while (true) {
        feed(in.write, pending);
        drain(out->read, output.stdout_bytes);
        drain(err->read, output.stderr_bytes);

        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            drain(out->read, output.stdout_bytes);
            drain(err->read, output.stderr_bytes);
            if (WIFEXITED(status)) output.exit_code = WEXITSTATUS(status);
            return output;
        }
        if (done < 0 && errno != EINTR) {
            const int e = errno;
            kill_group_and_reap(pid);
            return fail(system_error_text(e));
        }
        if (Clock::now() - start >= timeout) {
            kill_group_and_reap(pid);
            return fail(timed_out_text(timeout));
        }
        // Sleep one poll interval, woken early when output arrives or a pipe closes.
        pollfd fds[3];
        nfds_t count = 0;
        if (out->read.open()) fds[count++] = pollfd{out->read.get(), POLLIN, 0};
        if (err->read.open()) fds[count++] = pollfd{err->read.get(), POLLIN, 0};
        if (in.write.open()) fds[count++] = pollfd{in.write.get(), POLLOUT, 0};
        if (count == 0) {
            ::poll(nullptr, 0, static_cast<int>(exit_wait.count()));
            exit_wait = std::min(exit_wait * 2, poll_every);
            continue;
        }
        ::poll(fds, count, static_cast<int>(poll_every.count()));
    }
}

}  // namespace

Result<CommandOutput> run_command_output_with_timeout(const std::vector<std::string>& argv,
                                                      std::chrono::milliseconds timeout,
                                                      std::chrono::milliseconds poll) {
    return run(argv, nullptr, timeout, poll);
}

Result<CommandOutput> run_command_with_input(const std::vector<std::string>& argv,
                                             std::string_view input,
                                             std::chrono::milliseconds timeout,
                                             std::chrono::milliseconds poll) {
    return run(argv, &input, timeout, poll);
}

Status<std::string> spawn_detached(const std::vector<std::string>& argv) {
    FileActions actions;
    auto spawned = spawn(argv, actions);
    if (!spawned.ok()) return fail(spawned.error());
    const pid_t pid = spawned.value();
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a reaper thread the finished child stays a zombie until the process ends.
    }
    return {};
}

std::string system_error_text(int error) {
    return std::generic_category().message(error) + " (os error " + std::to_string(error) + ")";
}

}  // namespace kivoro
