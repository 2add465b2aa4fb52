#include "datapacks/pack_download.h"

#include "core/app_errors.h"
#include "core/storage_error.h"
#include "system/http_fetch.h"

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
const QString kTooLarge = QStringLiteral("İndirilen paket beklenenden büyük; kurulmadı.");
constexpr qint64 kReadPiece = 65536;

// Suspends the download until the reply makes progress or a time limit passes;
// resumes from the event loop, never inside one of the reply's own signals.
class Waiter : public QObject {
public:
    explicit Waiter(QNetworkReply* reply) : QObject(reply)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, &Waiter::wake);
        connect(reply, &QIODevice::readyRead, this, &Waiter::wake);
        connect(reply, &QNetworkReply::finished, this, &Waiter::wake);
        connect(reply, &QNetworkReply::errorOccurred, this, &Waiter::wake);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &Waiter::wake);
    }

    struct Awaiter {
        Waiter* waiter;
        std::chrono::milliseconds limit;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            waiter->m_handle = handle;
            waiter->m_timer.start(limit);
        }
        void await_resume() const noexcept {}
    };
    Awaiter next(std::chrono::milliseconds limit) { return Awaiter{this, limit}; }

private:
    void wake()
    {
        if (!m_handle || m_posted)
            return;
        m_posted = true;
        m_timer.stop();
        QMetaObject::invokeMethod(this, &Waiter::resumeNow, Qt::QueuedConnection);
    }
    void resumeNow()
    {
        m_posted = false;
        if (auto handle = std::exchange(m_handle, {}))
            handle.resume();
    }

    QTimer m_timer;
    std::coroutine_handle<> m_handle;
    bool m_posted = false;
};

struct Disposer {
    QNetworkAccessManager* manager = nullptr;
    QNetworkReply* reply = nullptr;
    ~Disposer()
    {
        if (reply) {
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
        }
        if (manager)
            manager->deleteLater();
    }
};

bool headersArrived(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    const int code = status.toInt();
    const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    return !redirect || reply->isFinished();
}

std::chrono::milliseconds remaining(const QElapsedTimer& since, std::chrono::milliseconds limit)
{
    return std::chrono::milliseconds(std::max<qint64>(1, limit.count() - since.elapsed()));
}

} // namespace

QCoro::Task<qint64> downloadPackTo(QUrl address, QIODevice* file, QCryptographicHash* hash, PackDownloadLimits limits,
                                   std::function<void(qint64 total, qint64 contentLength)> onBytes)
{
    Disposer disposer;
    disposer.manager = new QNetworkAccessManager;
    disposer.manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", http::kUserAgent);
    QNetworkReply* reply = disposer.manager->get(request);
    disposer.reply = reply;
    auto* waiter = new Waiter(reply);

    // 1. The answer's head.
    QElapsedTimer wait;
    wait.start();
    while (!headersArrived(reply) && !reply->isFinished()) {
        co_await waiter->next(remaining(wait, limits.headTimeout));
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
            if (total > limits.maxBytes)
                throw FormatError(kTooLarge);
            hash->addData(piece);
            if (file->write(piece) != piece.size())
                throw StorageError(QStringLiteral("İndirilen paket yazılamadı: ") + file->errorString());
            if (onBytes)
                onBytes(total, contentLength);
            wait.restart();
            continue;
        }
        if (reply->isFinished())
            break;
        co_await waiter->next(remaining(wait, limits.idleTimeout));
        if (reply->bytesAvailable() == 0 && !reply->isFinished() && wait.elapsed() >= limits.idleTimeout.count())
            throw HttpFetchException(kTimedOut);
    }
    if (reply->error() != QNetworkReply::NoError)
        throw HttpFetchException(http::detail::clientErrorText(reply, address));
    co_return total;
}

} // namespace rudo
