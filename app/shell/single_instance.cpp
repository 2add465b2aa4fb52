#include "shell/single_instance.h"

#include "core/service_registry.h"

#include <QCoroLocalSocket>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <chrono>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rudo {
namespace {

constexpr char kComeForward[] = "one-gel\n";
constexpr char kCameForward[] = "one-geldi\n";
constexpr char kNoWindow[] = "pencere-yok\n";
constexpr auto kAnswerTime = std::chrono::seconds(3);

std::unique_ptr<QLocalServer> g_server;

// Whether the other end of a local socket runs as this user: a name of the
// abstract namespace can be taken by any user.
bool peerIsThisUser(const QLocalSocket& socket)
{
    struct ucred peer {};
    socklen_t length = sizeof peer;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
           && peer.uid == ::geteuid();
}

// Restores a minimised window and asks the desktop to raise and activate it
// (a desktop may only mark it as wanting attention).
bool bringForward(QWidget* window)
{
    if (!window || !window->isVisible())
        return false;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
    return true;
}

void answerLaterStarts(QLocalServer* server, QPointer<QWidget> window)
{
    QObject::connect(server, &QLocalServer::newConnection, server, [server, window] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, window] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > 64)
                        socket->abort();
                    return;
                }
                const bool asked = socket->readLine() == kComeForward;
                socket->write(asked && bringForward(window) ? kCameForward : kNoWindow);
                socket->disconnectFromServer(); // once the answer is written
            });
        }
    });
}

} // namespace

QString instanceServerName(const QString& folder)
{
    // The folder itself (its device and inode) as well as its path: the
    // abstract namespace is shared by every mount namespace of the network
    // namespace, where one path may lead to different folders (a sandbox or
    // container with a home of its own).
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    QByteArray identity = QFile::encodeName(path);
    struct stat st {};
    if (::stat(identity.constData(), &st) == 0)
        identity += '\0' + QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
    const QByteArray digest = QCryptographicHash::hash(identity, QCryptographicHash::Sha256);
    return QStringLiteral("RUDO-%1-%2").arg(::geteuid()).arg(QString::fromLatin1(digest.toHex().left(32)));
}

FolderClaim claimDataFolder(const QString& folder, QPointer<QWidget> window)
{
    ServiceRegistry::add(
        QStringLiteral("InstanceServer"), [] { g_server.reset(); }, [] { g_server.reset(); });
    const QString name = instanceServerName(folder);
    // A holder that ends between the failed listen and the connection leaves
    // the name free: listen again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto server = std::make_unique<QLocalServer>();
        server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (server->listen(name)) {
            answerLaterStarts(server.get(), window);
            g_server = std::move(server);
            return {FolderClaim::Holder::thisStart, nullptr};
        }
        if (server->serverError() != QAbstractSocket::AddressInUseError)
            return {};
        auto connection = std::make_shared<QLocalSocket>();
        connection->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        connection->connectToServer(name);
        // A local connection is made at once, or refused.
        if (connection->state() == QLocalSocket::ConnectedState || connection->waitForConnected(500)) {
            if (!peerIsThisUser(*connection))
                return {};
            return {FolderClaim::Holder::otherRudo, connection};
        }
    }
    return {};
}

QCoro::Task<bool> askToComeForward(std::shared_ptr<QLocalSocket> connection)
{
    connection->write(kComeForward);
    connection->flush();
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    while (!connection->canReadLine()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                - std::chrono::steady_clock::now());
        if (left.count() <= 0 || connection->state() != QLocalSocket::ConnectedState)
            break;
        const bool ready = co_await qCoro(*connection).waitForReadyRead(left);
        if (!ready)
            break;
    }
    co_return connection->canReadLine() && connection->readLine() == kCameForward;
}

} // namespace rudo
