#include "shell/single_instance.hpp"

#include <signal.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <cerrno>
#include <system_error>

namespace kivoro::shell {

namespace {

constexpr char kLockFileName[] = "kivoro.lock";
constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaisedAnswer[] = "raised\n";

QString path_text(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Socket names are short and live in a shared folder: a hash of the data folder's path.
QString server_name_for(const std::filesystem::path& data_dir) {
    const QByteArray hash =
        QCryptographicHash::hash(path_text(data_dir).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("kivoro-") + QString::fromLatin1(hash.toHex().left(24));
}

// A folder on a read-only file system, or one this user may not write. (The permission bits
// do not stop the superuser, a read-only mount does.)
bool folder_is_read_only(const std::filesystem::path& dir) {
    if (::access(dir.c_str(), W_OK) == 0) return false;
    return errno == EROFS || errno == EACCES || errno == EPERM;
}

// The process named in the lock file still exists (stopped or not).
bool holder_is_alive(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& data_dir, QObject* parent)
    : QObject(parent), data_dir_(data_dir), server_name_(server_name_for(data_dir)) {
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    lock_ = std::make_unique<QLockFile>(path_text(data_dir / kLockFileName));
    // Only a dead owner makes a lock stale, however old it is.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

Claim SingleInstance::claim() {
    if (!lock_->tryLock(0)) {
        const bool taken = lock_->error() == QLockFile::LockFailedError;
        if (taken && holder_is_alive(*lock_)) return Claim::TakenByRunning;
        // A stale lock in a read-only folder cannot be taken over: that is the folder's fault,
        // not a running copy's.
        if (folder_is_read_only(data_dir_)) return Claim::FolderReadOnly;
        if (taken) return Claim::TakenByRunning;
        spdlog::warn("the data folder's lock could not be taken (error {}); starting without it",
                     static_cast<int>(lock_->error()));
        return Claim::Held;
    }
    // We hold the lock: a socket of that name is left over from a process that died.
    QLocalServer::removeServer(server_name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(server_name_)) {
        spdlog::warn("a second start cannot reach this one: {}",
                     server_->errorString().toStdString());
        return Claim::Held;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains('\n')) {
                    spdlog::info("a second start asked to show the window");
                    emit raise_requested();
                    socket->write(kRaisedAnswer);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return Claim::Held;
}

RaiseAnswer SingleInstance::ask_holder_to_raise(std::chrono::milliseconds timeout) const {
    // A frozen holder's socket still accepts and buffers: only its answer shows it is alive.
    const QDeadlineTimer deadline(timeout.count());
    QLocalSocket socket;
    socket.connectToServer(server_name_);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        return RaiseAnswer::NoAnswer;
    }
    socket.write(kRaiseRequest);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        return RaiseAnswer::NoAnswer;
    }
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
        answer += socket.readAll();
    }
    socket.abort();
    return answer.startsWith(kRaisedAnswer) ? RaiseAnswer::Raised : RaiseAnswer::NoAnswer;
}

}  // namespace kivoro::shell
