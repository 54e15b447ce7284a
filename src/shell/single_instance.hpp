#pragma once

// One running copy per data folder. The first start holds a lock file in the folder for the
// life of its process and listens on a local socket named after the folder; a later start finds
// the lock taken, asks the holder to show its window and ends. A lock left by a process that
// died is taken over.

#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>

class QLocalServer;
class QLockFile;

namespace kivoro::shell {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(const std::filesystem::path& data_dir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder's lock and starts listening; false when a live process holds it. A lock
    // that cannot be taken for any other reason (say, a read-only folder) is not in the way.
    bool claim();
    // Asks the holder to show its window; true when it got the request.
    bool ask_holder_to_raise() const;

  signals:
    void raise_requested();

  private:
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    QString server_name_;
};

}  // namespace kivoro::shell
