/*
 * Serves registered files and byte arrays over HTTP from one background thread. The constructor
 * starts that thread and blocks until it reports the port, so url() works as soon as the object
 * exists. Each connection is read, looked up, answered and closed before the next is accepted. The
 * entry table is shared with the calling threads under a mutex, and the destructor raises the stop
 * flag before it joins.
 */
#include "loopback_site.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <future>
#include <memory>

namespace rudo::bench {
namespace {

// This limits each single wait, not a whole request, so a slow client that keeps making progress
// is not cut off.
constexpr int kWaitMs = 10000;
constexpr qint64 kPiece = qint64(256) << 10;

// The target of the request line ("GET /x HTTP/1.1"), once the headers are in.
QByteArray readTarget(QTcpSocket& socket)
{
    QByteArray head;
    // The headers may arrive in several reads. A timeout or a closed connection gives an empty
    // target.
    while (!head.contains("\r\n\r\n")) {
        if (!socket.waitForReadyRead(kWaitMs))
            return {};
        head += socket.readAll();
    }
    const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
    return parts.size() >= 2 ? parts[1] : QByteArray();
}

bool sendAll(QTcpSocket& socket, const char* data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const qint64 n = socket.write(data + done, std::min(kPiece, size - done));
        if (n < 0)
            return false;
        done += n;
        // Holding back until at most one piece is queued keeps the socket buffer within about two
        // pieces, 512 KiB, however large the body is.
        while (socket.bytesToWrite() > kPiece)
            if (!socket.waitForBytesWritten(kWaitMs))
                return false;
    }
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kWaitMs))
            return false;
    return true;
}

} // namespace

LoopbackSite::LoopbackSite()
{
    std::promise<quint16> port;
    std::future<quint16> ready = port.get_future();
    m_thread = std::thread([this, &port] { loop(&port); });
    m_port = ready.get();
}

LoopbackSite::~LoopbackSite()
{
    m_stop = true;
    m_thread.join();
}

void LoopbackSite::serveFile(const QByteArray& path, const QString& filePath)
{
    std::lock_guard lock(m_mutex);
    // Inserting under a path already present replaces its entry. The filled member decides later
    // how the entry is served.
    m_entries.insert(path, Entry{filePath, {}});
}

void LoopbackSite::serveBytes(const QByteArray& path, const QByteArray& bytes)
{
    std::lock_guard lock(m_mutex);
    m_entries.insert(path, Entry{{}, bytes});
}

QString LoopbackSite::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

std::optional<LoopbackSite::Entry> LoopbackSite::entry(const QByteArray& path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.constFind(path);
    if (it == m_entries.constEnd())
        return std::nullopt;
    // Returns a copy, so the lock is released before the slow file read and send.
    return it.value();
}

void LoopbackSite::loop(std::promise<quint16>* port)
{
    // The server and its sockets belong to this thread; they are driven by
    // their blocking waits, without an event loop.
    QTcpServer server;
    // Port 0 lets the system pick a free port, so the number can be reported only after listening.
    server.listen(QHostAddress::LocalHost, 0);
    port->set_value(server.serverPort());
    while (!m_stop) {
        // The short wait bounds how long an idle server takes to notice m_stop.
        if (!server.waitForNewConnection(50))
            continue;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        if (!socket)
            continue;
        const std::optional<Entry> found = entry(readTarget(*socket));
        QByteArray body;
        if (found && !found->file.isEmpty()) {
            QFile f(found->file);
            if (f.open(QIODevice::ReadOnly))
                body = f.readAll();
        } else if (found) {
            body = found->bytes;
        }
        const QByteArray status = found ? "200 OK" : "404 Not Found";
        if (!found)
            body = "yok";
        const QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        if (sendAll(*socket, head.constData(), head.size()))
            sendAll(*socket, body.constData(), body.size());
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(kWaitMs);
    }
}

} // namespace rudo::bench
