#include "shell/quit_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

namespace kivoro::shell {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t write_fd = -1;

extern "C" void on_quit_signal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a request to quit.
    [[maybe_unused]] const ssize_t written = ::write(write_fd, &number, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    int fds[2];
    // Neither end reaches a program the application starts.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        spdlog::warn("quit signals keep their default action: {}", std::strerror(errno));
        return;
    }
    read_fd_ = fds[0];
    write_fd = fds[1];
    notifier_ = new QSocketNotifier(read_fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char numbers[16];
        const ssize_t n = ::read(read_fd_, numbers, sizeof numbers);
        if (n <= 0) return;
        spdlog::info("signal {} received: quitting", static_cast<int>(numbers[0]));
        emit quit_requested(numbers[0]);
    });
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kQuitSignals) ::sigaction(signal, &action, nullptr);
}

// The handlers and both ends of the pipe stay to the process's end: a signal on the rest of the
// way out is still no reason to die (and a write with no reader would raise SIGPIPE).
QuitSignals::~QuitSignals() = default;

}  // namespace kivoro::shell
