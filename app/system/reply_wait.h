#pragma once
// Waiting on a network reply from a coroutine: a waiter that resumes on the
// reply's progress or a time limit, the clean-up of a finished request, and
// the test for the final response's headers.
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <utility>

namespace rudo {

// Suspends the request's coroutine until the reply makes progress (headers,
// data, end, error) or a time limit passes. Every suspension is resumed exactly
// once, from the event loop, never inside one of the reply's own signals.
class ReplyWaiter : public QObject {
public:
    explicit ReplyWaiter(QNetworkReply* reply) : QObject(reply)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWaiter::wake);
        connect(reply, &QIODevice::readyRead, this, &ReplyWaiter::wake);
        connect(reply, &QNetworkReply::finished, this, &ReplyWaiter::wake);
        connect(reply, &QNetworkReply::errorOccurred, this, &ReplyWaiter::wake);
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ReplyWaiter::wake);
    }

    struct Awaiter {
        ReplyWaiter* waiter;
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
        QMetaObject::invokeMethod(this, &ReplyWaiter::resumeNow, Qt::QueuedConnection);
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

// Aborts a running reply and deletes the reply and its manager later.
struct ReplyDisposer {
    QNetworkAccessManager* manager = nullptr;
    QNetworkReply* reply = nullptr;
    ~ReplyDisposer()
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

// The final response's headers are in. A redirect status counts only once the
// reply has finished with it (a redirect the client did not follow): while the
// client follows one, the old status stays until the next response arrives.
inline bool headersArrived(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    const int code = status.toInt();
    const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    return !redirect || reply->isFinished();
}

// What is left of limit since since started (at least 1 ms).
inline std::chrono::milliseconds remainingTime(const QElapsedTimer& since, std::chrono::milliseconds limit)
{
    return std::chrono::milliseconds(std::max<qint64>(1, limit.count() - since.elapsed()));
}

} // namespace rudo
