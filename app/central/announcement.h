#pragma once
// One announcement card of the medicines agency's announcements page, and the
// answer of the announcement service: the items with the time of the data,
// whether they came from the cache and the error of a failed fetch.
#include "core/record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace rudo {

// The kinds of the agency's announcements that the service reads.
enum class AnnouncementKind { recall };

// "recall": the kind's name, used in its cache key.
QString announcementKindName(AnnouncementKind kind);
// "geriCekme": the value of the page's "aramaTipi" query.
QString announcementKindQuery(AnnouncementKind kind);
// "Geri Çekme"
QString announcementKindLabel(AnnouncementKind kind);

struct Announcement {
    QString url; // absolute http(s) address of the announcement
    QString title;
    std::optional<QDateTime> date; // local midnight of the published day
    QString unit;
    QStringList tags;
    QString summary;

    // {"url", "title", "date", "unit", "tags", "summary"}; "date" as local
    // ISO-8601 text or null.
    Record toMap() const;
    // Throws RecordTypeError when "url" or "title" is not a text. Missing or
    // unreadable other fields read as empty (no date; tags that are not texts
    // are skipped).
    static Announcement fromMap(const Record& map);

    friend bool operator==(const Announcement&, const Announcement&) = default;
};

struct AnnouncementResult {
    QList<Announcement> items;
    std::optional<QDateTime> at; // when the items were fetched
    bool fromCache = false;
    std::optional<QString> error; // present on every failure
};

} // namespace rudo
