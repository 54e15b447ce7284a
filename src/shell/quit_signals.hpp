#pragma once

// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C in a terminal) end the application the
// way Ctrl+Q does. The handler does nothing but write the signal's number into a pipe; the event
// loop reads it and asks for the quit. A signal that comes again while the application quits
// changes nothing: a session manager may send SIGTERM and SIGHUP one after the other.

#include <QObject>

class QSocketNotifier;

namespace kivoro::shell {

class QuitSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers; once per process. Without a pipe (logged) the signals keep their
    // default action.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

  signals:
    void quit_requested(int signal);

  private:
    int read_fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kivoro::shell
