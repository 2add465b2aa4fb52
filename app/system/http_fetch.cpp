/*
 * Runs single HTTP requests as coroutines and turns their failures into HttpFetchException with a
 * text for the user. The public GET and POST functions check the address with parseHttpUri(), then
 * go through send(), which times the request and writes its log entry around sendRaw(), where the
 * network work is done. sendRaw() first waits for the headers, then collects the body, and reports
 * status and byte count through callbacks so that send() still knows them after a failure. The
 * text and JSON variants only decode what the byte-level call returned.
 */
#include "system/http_fetch.h"
#include "system/reply_wait.h"

#include "core/central_site.h"
#include "core/data_site.h"
#include "core/mask_home_dir.h"
#include "system/net_log.h"
#include "system/usage_service.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <utility>

namespace rudo {

namespace http {
const QString kDefaultJob = QStringLiteral("dış kaynak");
const QByteArray kUserAgent = QByteArrayLiteral("RUDO/1.0 (eczacilik bilgi uygulamasi)");
const QByteArray kJsonBodyType = QByteArrayLiteral("application/json; charset=utf-8");
const QString kSourceNotSetUp = QStringLiteral("Bu bilginin kaynağı bu sürümde ayarlanmamış.");
} // namespace http

// The flag, not the message, is what lets a caller tell this case from other failures through
// isSourceNotSetUp(). No status is set, since no request was made.
HttpFetchException HttpFetchException::sourceNotSetUp()
{
    HttpFetchException e(http::kSourceNotSetUp);
    e.m_sourceNotSetUp = true;
    return e;
}

namespace {

const QString kBadAddress = QStringLiteral("Adres geçerli bir http(s) adresi olmalı.");
const QString kHttpsRequired = QStringLiteral("Veri paketi adresi https olmalı.");
const QString kTooLarge = QStringLiteral("Yanıt beklenenden büyük.");
const QString kTimedOut = QStringLiteral("Sunucu zamanında yanıt vermedi.");
const QString kCertificate = QStringLiteral("Güvenli bağlantı kurulamadı (sertifika).");
const QString kUnreachable = QStringLiteral("İnternet bağlantısı yok ya da sunucuya ulaşılamıyor.");
const QString kUnreadable = QStringLiteral("Yanıt okunamadı.");
const QString kNotJson = QStringLiteral("Sunucu geçerli JSON döndürmedi.");
const QString kConnectionPrefix = QStringLiteral("Bağlantı hatası: ");

// The handshake text is tested before the error code, so a certificate problem is named as such
// whatever code the reply carries. Codes without a fixed text fall through to the client's own
// message, stripped of the address and masked.
QString describeClientError(QNetworkReply* reply, const QUrl& address)
{
    QString text = reply->errorString();
    if (http::detail::isHandshakeError(text))
        return kCertificate;
    switch (reply->error()) {
    case QNetworkReply::SslHandshakeFailedError:
        return kCertificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return kUnreachable;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return kTimedOut;
    case QNetworkReply::ProtocolFailure:
        return kUnreadable;
    default:
        break;
    }
    // The client's own message, without the address.
    for (const QString& form : {address.toString(), address.toDisplayString()})
        if (!form.isEmpty())
            text.remove(form);
    // Taking the address out leaves a double space, which simplified() collapses. Only then does
    // the text match the prefix below, whose 21 characters are cut off.
    text = text.simplified();
    if (text.startsWith(QStringLiteral("Error transferring - ")))
        text = text.mid(21);
    return kConnectionPrefix + maskHomeDir(text);
}

// The hosts of the build's neutral default addresses, which stand until a real
// address is set and are never called.
bool isPlaceholderHost(const QString& host)
{
    const QString h = host.toLower();
    for (const QString& base : {DataSite::kDefaultBase, CentralSite::kDefaultBase}) {
        const QString placeholder = QUrl(base).host().toLower();
        // The dot before the placeholder limits the match to real subdomains: "api.host" matches
        // "host", while "myhost" does not. Without the emptiness check, an empty default would
        // match an address that has no host.
        if (!placeholder.isEmpty() && (h == placeholder || h.endsWith(QLatin1Char('.') + placeholder)))
            return true;
    }
    return false;
}

// An address without a base: empty, or the path its empty base was put before.
bool lacksBase(const QString& trimmed) { return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('/')); }

// The user is told the source is not set up; the address goes to the error record.
HttpFetchException unsetSource(const QString& text)
{
    // A blank address would leave the error record ending in nothing, so a visible marker stands
    // in for it.
    const QString address = text.trimmed().isEmpty() ? QStringLiteral("(boş)") : text.trimmed();
    UsageService::instance().recordError(QStringLiteral("Kaynak adresi ayarlanmamış: ") + address, std::nullopt,
                                         QStringLiteral("HttpFetch"));
    return HttpFetchException::sourceNotSetUp();
}

Record decodeJson(const QString& text)
{
    try {
        return Record::parse(text.toStdString());
    } catch (const nlohmann::json::parse_error&) {
        // The parser's own message is dropped; callers meet the same exception type as for a
        // network failure, without a status code.
        throw HttpFetchException(kNotJson);
    }
}

} // namespace

bool isLoopbackHost(const QString& host)
{
    const QString h = host.toLower();
    return h == QLatin1String("localhost") || h == QLatin1String("127.0.0.1") || h == QLatin1String("[::1]")
           || h == QLatin1String("::1");
}

// Gives the answer without recording an error or throwing, unlike parseHttpUri(), so it suits a
// check made before any request.
bool isSourceAddressUnset(const QString& text)
{
    const QString trimmed = text.trimmed();
    return lacksBase(trimmed) || isPlaceholderHost(QUrl(trimmed, QUrl::TolerantMode).host());
}

QUrl parseHttpUri(const QString& text, bool httpsOnly)
{
    const QString trimmed = text.trimmed();
    // Comes before the scheme test because a bare path has no scheme and would otherwise be
    // reported as a bad address instead of a source that is not set up.
    if (lacksBase(trimmed))
        throw unsetSource(text);
    const QUrl url(trimmed, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw HttpFetchException(kBadAddress);
    if (url.host().isEmpty())
        throw HttpFetchException(kBadAddress);
    if (httpsOnly && scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        throw HttpFetchException(kHttpsRequired);
    if (isPlaceholderHost(url.host()))
        throw unsetSource(text);
    return url;
}

namespace http::detail {

QString clientErrorText(QNetworkReply* reply, const QUrl& address) { return describeClientError(reply, address); }

bool isHandshakeError(const QString& text)
{
    return text.contains(QLatin1String("HandshakeException"))
           || text.contains(QLatin1String("CERTIFICATE_VERIFY_FAILED"));
}

// Parameters are taken by value because the coroutine suspends: a reference could outlive the
// caller's argument. The result is the complete body of a 200 answer; every other outcome shown
// here leaves as an HttpFetchException.
QCoro::Task<QByteArray> sendRaw(QUrl address, std::optional<QByteArray> body, HttpHeaders headers, qint64 maxBytes,
                                QByteArray method, std::function<void(qint64)> onBytes,
                                std::function<void(int)> onStatus, std::chrono::milliseconds limit,
                                HttpRedirectCheck checkRedirect, bool limitWholeBody)
{
    // A client of its own for this one request, released on every way out.
    ReplyDisposer disposer;
    disposer.manager = new QNetworkAccessManager;
    // Under the user-verified policy the client holds each redirect until redirectAllowed() is
    // emitted, which is what gives checkRedirect its say.
    disposer.manager->setRedirectPolicy(checkRedirect ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                      : QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", http::kUserAgent);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name.toUtf8(), value.toUtf8()); // replaces a same-named header, any case
    // Set after the caller's headers, so for a request with a body this type replaces any
    // Content-Type among them.
    if (body)
        request.setRawHeader("Content-Type", http::kJsonBodyType);

    // GET and POST go through their own calls: the client follows redirects
    // only for those, not for custom verbs.
    QNetworkReply* reply = nullptr;
    if (method == "GET" && !body)
        reply = disposer.manager->get(request);
    else if (method == "POST")
        reply = disposer.manager->post(request, body.value_or(QByteArray()));
    else
        reply = body ? disposer.manager->sendCustomRequest(request, method, *body)
                     : disposer.manager->sendCustomRequest(request, method);
    disposer.reply = reply;
    auto* waiter = new ReplyWaiter(reply);

    // A refused redirect ends the reply; its text becomes the request's error.
    auto refusal = std::make_shared<std::optional<QString>>();
    if (checkRedirect) {
        const QUrl origin = address;
        QObject::connect(reply, &QNetworkReply::redirected, waiter,
                         [reply, refusal, checkRedirect, origin](const QUrl& target) {
                             // Once a redirect has been refused, later signals are ignored, so the
                             // first refusal text is the one reported.
                             if (refusal->has_value())
                                 return;
                             if (auto refused = checkRedirect(origin.resolved(target))) {
                                 *refusal = std::move(refused);
                                 reply->abort();
                             } else {
                                 // Without this signal an accepted redirect would stay on hold and
                                 // the request would run into its time limit.
                                 emit reply->redirectAllowed();
                             }
                         });
    }

    // Whether a wait that started at `since` has used up its limit.
    auto timedOut = [](const QElapsedTimer& since, std::chrono::milliseconds lim) {
        return since.elapsed() >= lim.count();
    };

    // 1. The response headers, within the limit.
    QElapsedTimer wait;
    wait.start();
    // Each wake-up checks the reply afresh, as a wait may end for more than one reason. Time
    // running out counts only if there are still no headers and no end, so an answer that arrives
    // just at the limit is accepted.
    while (!headersArrived(reply) && !reply->isFinished()) {
        const auto remaining = remainingTime(wait, limit);
        co_await waiter->next(remaining);
        if (!headersArrived(reply) && !reply->isFinished() && timedOut(wait, limit))
            throw HttpFetchException(kTimedOut);
    }
    // Checked before the reply's own error, because abort() leaves a cancellation error that would
    // hide the refusal text.
    if (refusal->has_value())
        throw HttpFetchException(**refusal);
    if (!headersArrived(reply)) {
        // Finished before any answer: a client error.
        throw HttpFetchException(describeClientError(reply, address));
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Reported before the status is judged, so the log entry of a 404 still carries 404.
    onStatus(status);
    // Success means exactly 200. Other 2xx answers, such as 204, are errors here too, and the
    // exception carries the status.
    if (status != 200)
        throw HttpFetchException(QStringLiteral("Sunucu %1 döndürdü.").arg(status), status);

    // 2. The body, piece by piece; the limit applies to each wait for the next piece.
    QByteArray data;
    // The time spent on the headers is not charged to the body.
    wait.restart();
    while (true) {
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty()) {
            data.append(chunk);
            onBytes(data.size());
            // Tested after appending, so a body of exactly maxBytes passes and one byte more
            // fails. The count has been reported by then, and the buffer can exceed the cap by at
            // most the last piece read.
            if (data.size() > maxBytes)
                throw HttpFetchException(kTooLarge);
            // Restarting the clock limits only the gaps: with a limit of 15 s, pieces arriving
            // every 10 s never time out, however long the body. With limitWholeBody the clock runs
            // on, and a piece that comes in too late fails the request.
            if (!limitWholeBody)
                wait.restart();
            else if (timedOut(wait, limit))
                throw HttpFetchException(kTimedOut);
            continue;
        }
        // Asked only after an empty read, so bytes that arrived together with the end of the reply
        // are collected first.
        if (reply->isFinished())
            break;
        const auto remaining = remainingTime(wait, limit);
        co_await waiter->next(remaining);
        if (reply->bytesAvailable() == 0 && !reply->isFinished() && timedOut(wait, limit))
            throw HttpFetchException(kTimedOut);
    }
    // A connection that breaks after a 200 header ends up here; the partial body is discarded, not
    // returned.
    if (reply->error() != QNetworkReply::NoError)
        throw HttpFetchException(describeClientError(reply, address));

    co_return data;
}

// Leaves limitWholeBody at its default, so `limit` bounds the headers and each gap between pieces,
// not the whole transfer.
QCoro::Task<QByteArray> send(QUrl address, HttpHeaders headers, QString job, std::chrono::milliseconds limit,
                             std::optional<QByteArray> body, qint64 maxBytes, QByteArray method,
                             HttpRedirectCheck checkRedirect)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    std::optional<int> status;
    qint64 bytes = 0;
    // Both callbacks write to locals of this coroutine's frame, which stays alive while sendRaw()
    // is awaited.
    auto onBytes = [&bytes](qint64 n) { bytes = n; };
    auto onStatus = [&status](int s) { status = s; };
    // The log entry is written after the request settles; a failing log write
    // never changes the request's outcome.
    auto log = [&](qint64 loggedBytes, std::optional<QString> error) {
        try {
            NetLog::instance().record(job, stopwatch.elapsed(), status, address, loggedBytes, std::move(error));
        } catch (const std::exception& e) {
            qWarning("net_log: %s", qPrintable(maskHomeDir(QString::fromUtf8(e.what()))));
        }
    };
    QByteArray data;
    try {
        data = co_await sendRaw(address, std::move(body), std::move(headers), maxBytes, std::move(method), onBytes,
                                onStatus, limit, std::move(checkRedirect));
    } catch (const HttpFetchException& e) {
        // A failed request is logged with 0 bytes even if part of the body came in; the status is
        // kept if one was received.
        log(0, e.message());
        throw;
    }
    log(bytes, std::nullopt);
    co_return data;
}

} // namespace http::detail

QCoro::Task<QByteArray> httpGetBytes(QString address, HttpGetOptions options)
{
    // An address rejected here throws before send() starts, so it leaves no network-log entry.
    const QUrl url = parseHttpUri(address);
    co_return co_await http::detail::send(url, std::move(options.headers), std::move(options.job), options.timeout,
                                          std::nullopt, options.maxBytes, "GET", std::move(options.checkRedirect));
}

QCoro::Task<QString> httpGetText(QString address, HttpGetOptions options)
{
    const QByteArray data = co_await httpGetBytes(std::move(address), std::move(options));
    co_return QString::fromUtf8(data);
}

QCoro::Task<Record> httpGetJson(QString address)
{
    HttpGetOptions options;
    options.headers = {{QStringLiteral("Accept"), QStringLiteral("application/json")}};
    const QString text = co_await httpGetText(std::move(address), std::move(options));
    co_return decodeJson(text);
}

QCoro::Task<Record> httpPostJson(QString address, Record body, HttpHeaders headers, QString job)
{
    const QUrl url = parseHttpUri(address);
    HttpHeaders all{{QStringLiteral("Accept"), QStringLiteral("application/json")}};
    // Appended after the default Accept header: a same-named header replaces the earlier one, so
    // the caller's Accept wins.
    all.append(headers);
    const QByteArray payload = QByteArray::fromStdString(body.dump());
    const QByteArray data = co_await http::detail::send(url, std::move(all), std::move(job), http::kPostTimeout,
                                                        payload, http::kDefaultMaxBytes, "POST");
    co_return decodeJson(QString::fromUtf8(data));
}

} // namespace rudo
