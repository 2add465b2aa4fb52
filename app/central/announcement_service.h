#pragma once
// Fetches the medicines agency's announcements of one kind, parses them and
// keeps the last good list in be_settings ("titck_feed_" + the kind's name) as
// the JSON text of {"at", "items"}, which stands in when a later fetch fails.
// Without that box loads still work and nothing is cached.
#include "central/announcement.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <string>

namespace rudo {

class AnnouncementService {
public:
    static inline const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/5.0 (RUDO)");
    static inline const QString kJob = QStringLiteral("duyuru");
    static constexpr std::chrono::milliseconds kTimeout{20000};
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    // The failure of a page that yields no card.
    static const QString kNoCards;

    // Created on first use; registered with the ServiceRegistry.
    static AnnouncementService& instance();

    // The page of the kind: the announcements page with "?aramaTipi=" and the
    // kind's query value (the bare page for all). Never throws: a fresh list is
    // cached and given with its time; on any failure the cached items and time
    // come back marked as from cache, with the error's text and why it failed
    // (without a cache: no items, no time, the error).
    QCoro::Task<AnnouncementResult> load(AnnouncementKind kind);

    // The kind's cache as a from-cache result without error; nothing when there
    // is none or it does not read whole (not a JSON object text, longer than
    // the cards of any page make, "at" not a date-time, "items" not a list of
    // maps, or any item failing fromMap).
    std::optional<AnnouncementResult> cached(AnnouncementKind kind) const;

    // The be_settings key of the kind's cache.
    static QString cacheKey(AnnouncementKind kind);
    // The cache's text for the items fetched at `at`, as load stores it.
    static std::string cacheText(const QList<Announcement>& items, const QDateTime& at);

private:
    AnnouncementService() = default;
};

} // namespace rudo
