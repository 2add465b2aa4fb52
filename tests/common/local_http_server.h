#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the tests of the fetch helper: each
// request is answered by a handler with a status, headers and a body that can
// be sent in pieces with pauses, or left unfinished (a stalled server).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <functional>

namespace rudo::test {

struct HttpRequestSeen {
    QByteArray method;
    QByteArray target; // path and query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const;
};

struct HttpAnswer {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Sent one after another with `pauseMs` between them.
    QList<QByteArray> chunks;
    int pauseMs = 0;
    // After the chunks, keep the connection open without sending more.
    bool stall = false;
    // Declared length; -1: the sum of the chunks; below -1: no length header
    // (the body ends when the connection closes).
    qint64 contentLength = -1;
    // Never answer at all (no status line, no headers).
    bool silent = false;
};

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpAnswer(const HttpRequestSeen&)>;
    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer() override;

    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString& path) const;
    const QList<HttpRequestSeen>& requests() const { return m_requests; }

private:
    void onConnection();
    QTcpServer m_server;
    Handler m_handler;
    QList<HttpRequestSeen> m_requests;
};

} // namespace rudo::test
