/*
 * Fetches a pack with one GET and passes the body on in pieces of at most 65,536 bytes: first to
 * the hash, then to the file, then to the progress callback. The coroutine waits for the head and
 * later for each gap in the body, with a separate time limit for each. Failures leave as
 * exceptions, and bytes already handed over stay in the file and the hash, so both are of use only
 * after a normal return.
 */
#include "datapacks/pack_download.h"

#include "core/app_errors.h"
#include "core/storage_error.h"
#include "system/http_fetch.h"
#include "system/reply_wait.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <coroutine>
#include <utility>

namespace rudo {
namespace {

const QString kTimedOut = QStringLiteral("Sunucu zamanında yanıt vermedi.");
const QString kPackTooLarge = QStringLiteral("İndirilen paket beklenenden büyük; kurulmadı.");
constexpr qint64 kReadPiece = 65536;

} // namespace

QCoro::Task<qint64> downloadPackTo(QUrl address, QIODevice* file, QCryptographicHash* hash, PackDownloadLimits limits,
                                   std::function<void(qint64 total, qint64 contentLength)> onBytes)
{
    ReplyDisposer disposer;
    disposer.manager = new QNetworkAccessManager;
    // Redirects are followed, but not from https to http.
    disposer.manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", http::kUserAgent);
    QNetworkReply* reply = disposer.manager->get(request);
    disposer.reply = reply;
    auto* waiter = new ReplyWaiter(reply);

    // 1. The answer's head.
    QElapsedTimer wait;
    wait.start();
    while (!headersArrived(reply) && !reply->isFinished()) {
        co_await waiter->next(remainingTime(wait, limits.headTimeout));
        // Arrival is tested again after the wait, so a head that comes just at the limit still
        // counts.
        if (!headersArrived(reply) && !reply->isFinished() && wait.elapsed() >= limits.headTimeout.count())
            throw HttpFetchException(kTimedOut);
    }
    if (!headersArrived(reply))
        throw HttpFetchException(http::detail::clientErrorText(reply, address));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        throw HttpFetchException(QStringLiteral("Sunucu %1 döndürdü.").arg(status), status);
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 contentLength = length.isValid() ? length.toLongLong() : -1;

    // 2. The body, piece by piece, into the hash and the file.
    qint64 total = 0;
    wait.restart();
    while (true) {
        const QByteArray piece = reply->read(kReadPiece);
        if (!piece.isEmpty()) {
            total += piece.size();
            // Checked before the write, so the file does not grow past maxBytes; a body of exactly
            // maxBytes passes.
            if (total > limits.maxBytes)
                throw FormatError(kPackTooLarge);
            hash->addData(piece);
            if (file->write(piece) != piece.size())
                throw StorageError(QStringLiteral("İndirilen paket yazılamadı: ") + file->errorString());
            if (onBytes)
                onBytes(total, contentLength);
            // The idle limit applies to the gap between two pieces, not to the whole body.
            wait.restart();
            continue;
        }
        // Tested only once a read gave nothing: a finished reply can still hold unread bytes.
        if (reply->isFinished())
            break;
        co_await waiter->next(remainingTime(wait, limits.idleTimeout));
        if (reply->bytesAvailable() == 0 && !reply->isFinished() && wait.elapsed() >= limits.idleTimeout.count())
            throw HttpFetchException(kTimedOut);
    }
    // A connection lost midway also ends the loop; the error tells that cut body from a complete
    // one.
    if (reply->error() != QNetworkReply::NoError)
        throw HttpFetchException(http::detail::clientErrorText(reply, address));
    co_return total;
}

} // namespace rudo
