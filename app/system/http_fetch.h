#pragma once
// The one road for small text and JSON requests to outside services: fixed
// time limits, a response cap, the user agent, Turkish error messages, one
// error type and one network-log entry per attempted request. Nothing is retried.
#include "core/app_errors.h"
#include "storage/box.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class QNetworkReply;

namespace rudo {

class HttpFetchException : public AppError {
public:
    explicit HttpFetchException(const QString& message, std::optional<int> statusCode = std::nullopt)
        : AppError(message), m_statusCode(statusCode)
    {}
    // The HTTP status when the server answered with one other than 200.
    std::optional<int> statusCode() const { return m_statusCode; }
    // The request was not made because no address of its source is set up.
    bool isSourceNotSetUp() const { return m_sourceNotSetUp; }
    static HttpFetchException sourceNotSetUp();

private:
    std::optional<int> m_statusCode;
    bool m_sourceNotSetUp = false;
};

// Header name and value pairs, in order; names compare without regard to case.
using HttpHeaders = QList<QPair<QString, QString>>;

// Judges the target of a redirect: nothing lets the request follow it; a text
// ends the request with that text as its error.
using HttpRedirectCheck = std::function<std::optional<QString>(const QUrl& target)>;

namespace http {
extern const QString kDefaultJob; // "dış kaynak"
constexpr qint64 kDefaultMaxBytes = 4 * 1024 * 1024;
constexpr std::chrono::milliseconds kGetTimeout{15000};
constexpr std::chrono::milliseconds kPostTimeout{20000};
extern const QByteArray kUserAgent;
extern const QByteArray kJsonBodyType;
// What a user is told when a source has no address in this version.
extern const QString kSourceNotSetUp; // "Bu bilginin kaynağı bu sürümde ayarlanmamış."
} // namespace http

struct HttpGetOptions {
    HttpHeaders headers;
    QString job = http::kDefaultJob;
    qint64 maxBytes = http::kDefaultMaxBytes;
    // Applies to the arrival of the response headers and to each wait for the
    // next piece of the body; the whole transfer is not bounded.
    std::chrono::milliseconds timeout = http::kGetTimeout;
    // When set, every redirect is put to it before it is followed; unset, the
    // client follows redirects that do not go from https to plain http.
    HttpRedirectCheck checkRedirect;
};

// The raw response body of a GET.
QCoro::Task<QByteArray> httpGetBytes(QString address, HttpGetOptions options = {});

// The response body decoded as UTF-8 (malformed sequences become U+FFFD).
QCoro::Task<QString> httpGetText(QString address, HttpGetOptions options = {});
// The decoded JSON answer of a GET with "Accept: application/json".
QCoro::Task<Record> httpGetJson(QString address);
// POSTs `body` as compact JSON and decodes the JSON answer.
QCoro::Task<Record> httpPostJson(QString address, Record body, HttpHeaders headers = {},
                                 QString job = http::kDefaultJob);

// The trimmed address when it is an http(s) address with a host; with
// httpsOnly, plain http is accepted only for the loopback host. An address
// whose source is not set up (isSourceAddressUnset) fails with
// HttpFetchException::sourceNotSetUp, its technical detail going to the error
// record only.
QUrl parseHttpUri(const QString& text, bool httpsOnly = false);
// Whether an address names no source: blank, a bare path (its base address is
// empty) or on the host of the build's neutral placeholder address.
bool isSourceAddressUnset(const QString& text);
bool isLoopbackHost(const QString& host);

namespace http::detail {
// One request with its network-log entry.
QCoro::Task<QByteArray> send(QUrl address, HttpHeaders headers, QString job, std::chrono::milliseconds limit,
                             std::optional<QByteArray> body = std::nullopt, qint64 maxBytes = kDefaultMaxBytes,
                             QByteArray method = "GET", HttpRedirectCheck checkRedirect = {});
// The request itself; reports the status and the running byte count. The
// limit applies to the response headers and to each wait for the next piece of
// the body, or with `limitWholeBody` to the whole body after the headers.
QCoro::Task<QByteArray> sendRaw(QUrl address, std::optional<QByteArray> body, HttpHeaders headers, qint64 maxBytes,
                                QByteArray method, std::function<void(qint64)> onBytes,
                                std::function<void(int)> onStatus, std::chrono::milliseconds limit,
                                HttpRedirectCheck checkRedirect = {}, bool limitWholeBody = false);
bool isHandshakeError(const QString& text);
// The Turkish text of a reply that ended with a client error.
QString clientErrorText(QNetworkReply* reply, const QUrl& address);
} // namespace http::detail

} // namespace rudo
