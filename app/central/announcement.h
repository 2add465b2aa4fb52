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

// The kinds of the agency's announcements that the service reads, in tab order.
enum class AnnouncementKind { recall, important, all };

inline constexpr AnnouncementKind kAnnouncementKinds[] = {AnnouncementKind::recall, AnnouncementKind::important,
                                                          AnnouncementKind::all};

// "recall", "important", "all": the kind's name, used in its cache key.
QString announcementKindName(AnnouncementKind kind);
// "geriCekme", "onemli", empty for all: the value of the page's "aramaTipi" query.
QString announcementKindQuery(AnnouncementKind kind);
// "Geri Çekme", "Önemli", "Tümü"
QString announcementKindLabel(AnnouncementKind kind);

struct Announcement {
    QString url; // absolute http(s) address of the announcement
    QString title;
    std::optional<QDateTime> date; // local midnight of the published day
    QString unit;
    QStringList tags;
    QString summary;

    // Whether a tag, lower-cased by the general Unicode rules, contains
    // "geri çekme" or "blokaj" (the title never counts).
    bool isRecall() const;

    // {"url", "title", "date", "unit", "tags", "summary"}; "date" as local
    // ISO-8601 text or null.
    Record toMap() const;
    // Throws RecordTypeError unless "url" and "title" are texts, "date",
    // "unit" and "summary" are texts or missing (null counts as missing) and
    // "tags" is a list of texts or missing. An unparsable date reads as none.
    static Announcement fromMap(const Record& map);

    friend bool operator==(const Announcement&, const Announcement&) = default;
};

// Why a load failed.
enum class AnnouncementFailure {
    none,
    fetch,            // the page could not be fetched
    pageWithoutCards, // the page was reached but yielded no announcement
};

struct AnnouncementResult {
    QList<Announcement> items;
    std::optional<QDateTime> at; // when the items were fetched
    bool fromCache = false;
    std::optional<QString> error; // present on every failure
    AnnouncementFailure failure = AnnouncementFailure::none;
};

} // namespace rudo
