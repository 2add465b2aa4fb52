#pragma once
// The latest news of a chamber of pharmacists, read from the feed of its own
// site and kept in be_settings ("chamberNews:" + the chamber's name) for 6
// hours, or 72 hours when the site offers no feed. The feed is found by trying
// the remembered address, then five conventional paths of the site.
#include "central/chambers.h"
#include "central/rss_parser.h"
#include "core/record.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace rudo {

struct ChamberNewsCache {
    std::optional<QString> feedUrl; // the address whose feed was read last time
    QDateTime fetchedAt;            // local
    QList<FeedEntry> entries;       // at most 20, in feed order
    std::optional<QString> error;   // when no feed was found

    // {"feedUrl", "fetchedAt" (local ISO), "error", "entries": [{"title",
    // "link", "source", "date" (ISO with "Z", or null)}]}.
    Record toMap() const;
    // Lenient: an unreadable "fetchedAt" reads as 1970-01-01T00:00Z (old),
    // missing "entries" as none, entries that are not maps are skipped and
    // missing texts read as empty.
    static ChamberNewsCache fromMap(const Record& map);

    friend bool operator==(const ChamberNewsCache&, const ChamberNewsCache&) = default;
};

class ChamberNewsService {
public:
    static inline const QString kJob = QStringLiteral("oda haberleri");
    static constexpr std::chrono::milliseconds kTimeout{12000};
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxEntries = 20;
    static constexpr qint64 kFreshWithFeedSeconds = 6 * 3600;
    static constexpr qint64 kFreshWithoutFeedSeconds = 72 * 3600;
    static const QString kNoFeed; // "Bu odanın sitesinde standart bir haber akışı bulunamadı."
    static const QStringList kFeedPaths;

    // Created on first use; holds nothing in memory.
    static ChamberNewsService& instance();

    // "chamberNews:" + the chamber's name.
    static QString cacheKey(const Chamber& chamber);
    // The addresses a search tries, in order: the remembered one, then the
    // site (trimmed, without trailing "/") followed by each conventional path.
    // The site is used only when safeHttpLink accepts it.
    static QStringList candidates(const Chamber& chamber, const std::optional<QString>& remembered);

    // The stored news of the chamber; nothing when be_settings is closed, no
    // text is stored or it is not a JSON map.
    std::optional<ChamberNewsCache> cached(const Chamber& chamber) const;

    // The stored news while fresh (unless forced), else a new search, stored
    // and returned. When every address tried failed without any HTTP answer
    // (the network is down), a previous cache comes back unchanged and nothing
    // is stored; without one the error cache is returned but not stored.
    // A failed store throws StorageError.
    QCoro::Task<ChamberNewsCache> load(Chamber chamber, bool force = false);

private:
    ChamberNewsService() = default;
};

} // namespace rudo
