#pragma once
// The network log: a short history (at most 400 entries) of the device's own
// outgoing requests, kept in the box "net_log" under the key "entries".
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

namespace rudo {

struct NetLogEntry {
    QDateTime at; // local time the request ended
    QString job;
    QString host;
    QString path; // without the query
    std::optional<int> status;
    std::optional<QString> error; // nothing for a success
    qint64 bytes = 0;
    qint64 ms = 0;

    Record toMap() const;
    static NetLogEntry fromMap(const Record& map);
};

struct NetLogSummary {
    int count = 0;
    int failed = 0;
    qint64 bytes = 0;
    QList<QPair<QString, int>> byJob; // most entries first
    std::optional<NetLogEntry> lastError;
};

// What a wrapped request reports for its log entry.
struct NetLogProbe {
    std::optional<int> status;
    qint64 bytes = 0;
};

class NetLog {
public:
    static constexpr int kMaxEntries = 400;
    static const QString kManifestJob; // "veri paketi manifesti"

    static NetLog& instance();

    // Appends one entry; does nothing while the box is not open. Box errors
    // reach the caller.
    void record(const QString& job, qint64 elapsedMs, std::optional<int> status, const QUrl& address, qint64 bytes = 0,
                std::optional<QString> error = std::nullopt);
    // Oldest first; empty when the box is not open or holds no list.
    std::vector<NetLogEntry> all() const;
    void clear();

    // The figures of the entries newer than now minus `days` days (all with 0).
    static NetLogSummary summary(int days, const std::vector<NetLogEntry>& entries,
                                 const QDateTime& now = QDateTime::currentDateTime());
    // "1023 B", "1,5 KB", "100 KB", "1,0 MB".
    static QString formatBytes(qint64 n);

private:
    NetLog() = default;
};

// Runs `action` (which fills the probe) and records one entry with the job
// "veri paketi manifesti", also when the action fails (the failure is raised again).
template <typename T>
QCoro::Task<T> withNetLog(QUrl address, std::function<QCoro::Task<T>(NetLogProbe&)> action);

namespace detail {
QString netLogErrorText(std::exception_ptr error);
qint64 netLogElapsedSince(qint64 startMs);
qint64 netLogNowMs();
} // namespace detail

template <typename T>
QCoro::Task<T> withNetLog(QUrl address, std::function<QCoro::Task<T>(NetLogProbe&)> action)
{
    const qint64 start = detail::netLogNowMs();
    NetLogProbe probe;
    std::exception_ptr failure;
    std::optional<T> result;
    try {
        result.emplace(co_await action(probe));
    } catch (...) {
        failure = std::current_exception();
    }
    const qint64 elapsed = detail::netLogElapsedSince(start);
    if (failure) {
        NetLog::instance().record(NetLog::kManifestJob, elapsed, probe.status, address, probe.bytes,
                                  detail::netLogErrorText(failure));
        std::rethrow_exception(failure);
    }
    NetLog::instance().record(NetLog::kManifestJob, elapsed, probe.status, address, probe.bytes);
    co_return std::move(*result);
}

} // namespace rudo
