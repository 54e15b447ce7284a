#include "shell/single_instance.hpp"

#include <spdlog/spdlog.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <system_error>

namespace kivoro::shell {

namespace {

constexpr char kLockFileName[] = "kivoro.lock";
constexpr char kRaiseRequest[] = "raise\n";
constexpr int kConnectTimeoutMs = 2000;

QString path_text(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Socket names are short and live in a shared folder: a hash of the data folder's path.
QString server_name_for(const std::filesystem::path& data_dir) {
    const QByteArray hash =
        QCryptographicHash::hash(path_text(data_dir).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("kivoro-") + QString::fromLatin1(hash.toHex().left(24));
}

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& data_dir, QObject* parent)
    : QObject(parent), server_name_(server_name_for(data_dir)) {
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    lock_ = std::make_unique<QLockFile>(path_text(data_dir / kLockFileName));
    // Only a dead owner makes a lock stale, however old it is.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) return false;
        spdlog::warn("the data folder's lock could not be taken (error {}); starting without it",
                     static_cast<int>(lock_->error()));
        return true;
    }
    // We hold the lock: a socket of that name is left over from a process that died.
    QLocalServer::removeServer(server_name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(server_name_)) {
        spdlog::warn("a second start cannot reach this one: {}",
                     server_->errorString().toStdString());
        return true;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains('\n')) {
                    spdlog::info("a second start asked to show the window");
                    emit raise_requested();
                }
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::ask_holder_to_raise() const {
    QLocalSocket socket;
    socket.connectToServer(server_name_);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(kRaiseRequest);
    const bool sent = socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

}  // namespace kivoro::shell
