#pragma once

// One running copy per data folder. The first start holds a lock file in the folder for the
// life of its process and listens on a local socket named after the folder; a later start finds
// the lock taken, asks the holder to show its window and ends. A lock left by a process that
// died is taken over.

#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>

class QLocalServer;
class QLockFile;

namespace kivoro::shell {

// How long a second start waits for the running copy to confirm that it shows its window.
inline constexpr std::chrono::milliseconds kHolderAnswerTimeout{5000};

enum class Claim {
    Held,            // this process holds the folder
    TakenByRunning,  // a live process holds the lock
    FolderReadOnly,  // the folder cannot be written, so no lock can be taken
};

// What a second start got from the running copy.
enum class RaiseAnswer {
    Raised,    // it confirmed the request
    NoAnswer,  // it took no request, or did not confirm it in time
};

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(const std::filesystem::path& data_dir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder's lock and starts listening. A lock that cannot be taken for another
    // reason than a live holder or a read-only folder is not in the way (Held, with a warning).
    Claim claim();
    // Asks the holder to show its window and waits up to `timeout` for its confirmation.
    RaiseAnswer ask_holder_to_raise(std::chrono::milliseconds timeout = kHolderAnswerTimeout) const;

  signals:
    void raise_requested();

  private:
    std::filesystem::path data_dir_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    QString server_name_;
};

}  // namespace kivoro::shell
