#pragma once
// Pharmacy news gathered from web feeds into one list that stays readable
// offline. The list, the time of the last stored refresh and the optional
// source switches live in be_settings ("news:items", "news:at",
// "news:sources"); nothing is kept in memory, and nothing is read or written
// while that box is closed.
#include "core/record.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <optional>

namespace rudo {

struct NewsSource {
    QString id;
    QString name;
    QString url;
    bool enabled = true;
    bool builtin = false;
};

struct NewsItem {
    QString id; // derived from the link (idForLink)
    QString title;
    QString link;
    QString source;
    QString sourceId;
    std::optional<QDateTime> date; // the feed's date, UTC
    QDateTime fetchedAt;           // local time of the refresh that first brought it

    // The date, else fetchedAt: what windows and order use.
    QDateTime referenceTime() const { return date ? *date : fetchedAt; }

    // {"id", "title", "link", "source", "sourceId", "date" (ISO with "Z", or
    // null), "fetchedAt" (local ISO)}.
    Record toMap() const;
    // Nothing for a value that is not a map, whose "fetchedAt" does not read
    // as a date-time, or without "title" or "link".
    static std::optional<NewsItem> tryFrom(const Record& map);
    // The first 16 characters of the lower-case hex SHA-1 of the link's UTF-8
    // bytes: equal links give equal ids.
    static QString idForLink(const QString& link);

    friend bool operator==(const NewsItem&, const NewsItem&) = default;
};

struct NewsRefreshResult {
    // Source name → the Turkish message of its failure, in source order.
    QList<QPair<QString, QString>> errors;
};

class NewsService : public QObject {
    Q_OBJECT
public:
    static inline const QString kItemsKey = QStringLiteral("news:items");
    static inline const QString kAtKey = QStringLiteral("news:at");
    static inline const QString kSourcesKey = QStringLiteral("news:sources");
    static inline const QString kJob = QStringLiteral("dış kaynak");
    static constexpr std::chrono::milliseconds kTimeout{15000};
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxItems = 300;
    static constexpr qint64 kWindowSeconds = 60LL * 24 * 3600;
    static constexpr qint64 kStaleSeconds = 30 * 60;
    // The news search's path and query after its host, kept byte for byte.
    static const QString kNewsSearchPath;

    // Created on first use; registered with the ServiceRegistry.
    static NewsService& instance();

    // The built-in sources (a built-in whose host is not set counts as
    // disabled), then the user sources of "news:sources".
    QList<NewsSource> sources() const;
    // The stored items, newest reference time first; unreadable ones skipped.
    QList<NewsItem> items() const;
    // "news:at", or nothing when absent or unreadable.
    std::optional<QDateTime> lastRefresh() const;
    // No last refresh, or one more than 30 minutes ago.
    bool isStale() const;

    // Fetches every enabled source at once, merges the new entries into the
    // stored list (no duplicate links or titles, no duty-pharmacy items, 60
    // days, at most 300) and stores it when at least one source succeeded.
    // A failed box write throws StorageError.
    QCoro::Task<NewsRefreshResult> refresh();

signals:
    void changed();

private:
    NewsService() = default;
};

} // namespace rudo
