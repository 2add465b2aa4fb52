/*
 * Accepts connections on a loopback port, gathers the bytes of each until one request is complete,
 * records it and passes it to the handler, then writes the head and hands the body to a chain of
 * timed chunk writes. Everything runs on Qt signals and timers, so the thread needs a running
 * event loop. A connection serves a single request.
 */
#include "local_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace rudo::test {

// The first match wins; a missing header and one with an empty value both give an empty array.
QByteArray HttpRequestSeen::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

LocalHttpServer::LocalHttpServer(Handler handler) : m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
    // Port 0 lets the system pick a free port, which url() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer() { m_server.close(); }

QString LocalHttpServer::url(const QString& path) const
{
    // The path goes in last, so an escape in it such as %20 is not taken for a placeholder.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

namespace {
const char* reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Each call writes one chunk and schedules the next. With two chunks and pauseMs 50, chunk 0 goes
// out at once, chunk 1 after 50 ms, and the closing step follows without a further pause. The
// QPointer and the timer's context object stop the chain if the socket is destroyed during a
// pause.
void sendChunks(QPointer<QTcpSocket> socket, std::shared_ptr<HttpAnswer> answer, int index)
{
    if (!socket)
        return;
    if (index >= answer->chunks.size()) {
        if (!answer->stall)
            socket->disconnectFromHost();
        return;
    }
    socket->write(answer->chunks[index]);
    socket->flush();
    if (index + 1 >= answer->chunks.size()) {
        sendChunks(socket, answer, index + 1);
        return;
    }
    QTimer::singleShot(answer->pauseMs, socket, [socket, answer, index] { sendChunks(socket, answer, index + 1); });
}
} // namespace

void LocalHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Shared between readyRead signals, because a request may arrive in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            HttpRequestSeen req;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            // Trimming drops the carriage return left by splitting at the newline; value() yields
            // an empty array for a missing part.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            req.method = first.value(0);
            req.target = first.value(1);
            qint64 length = 0;
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = lines[i].left(colon).trimmed();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                req.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
            }
            // With the blank line found at 60 and a Content-Length of 10, the request is complete
            // at 74 bytes. Without that header the length stays 0.
            if (buffer->size() < end + 4 + length)
                return;
            req.body = buffer->mid(end + 4, length);
            buffer->clear();
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            // Recorded before the handler runs, so unanswered requests are listed too.
            m_requests.append(req);

            auto answer = std::make_shared<HttpAnswer>(m_handler(req));
            if (answer->silent)
                return;
            qint64 total = 0;
            for (const auto& c : answer->chunks)
                total += c.size();
            QByteArray head = "HTTP/1.1 " + QByteArray::number(answer->status) + ' ' + reasonFor(answer->status)
                              + "\r\nConnection: close\r\n";
            // For chunks of 3 and 4 bytes, -1 declares 7, while 100 declares more than is sent and
            // leaves the body cut short.
            if (answer->contentLength >= -1)
                head += "Content-Length: "
                        + QByteArray::number(answer->contentLength >= 0 ? answer->contentLength : total) + "\r\n";
            for (const auto& h : answer->headers)
                head += h.first + ": " + h.second + "\r\n";
            head += "\r\n";
            socket->write(head);
            socket->flush();
            sendChunks(socket, answer, 0);
        });
    }
}

} // namespace rudo::test
