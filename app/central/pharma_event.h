#pragma once
// A professional event of the events calendar (congress, course, webinar,
// fair): its one map form, shared by the local store, the remote cache and the
// data-pack manifest, a strict reader that names the offending key in a
// Turkish format error, and a lenient list reader that drops rejected entries.
#include "core/record.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

// In this order on every screen.
enum class EventKind { kongre, egitim, webinar, fuar, diger };

inline constexpr EventKind kAllEventKinds[] = {EventKind::kongre, EventKind::egitim, EventKind::webinar,
                                               EventKind::fuar, EventKind::diger};

QString eventKindName(EventKind kind);
QString eventKindLabel(EventKind kind);
// The kind whose name equals the text exactly; `diger` for anything else.
EventKind parseEventKind(const QString& name);

struct PharmaEvent {
    QString id;
    QString title;
    EventKind kind = EventKind::diger;
    QDate start; // local calendar days
    QDate end;   // equal to start for a one-day event, never before it
    bool international = false;
    bool online = false;
    QString country;
    QString city;
    QString organizer;
    QString url;
    QString source;
    std::optional<QDate> verifiedAt; // none: not yet checked on the official page
    QString note;

    static constexpr int kMaxIdLength = 64;
    static constexpr int kMaxTitleLength = 200;
    static constexpr int kMaxUrlLength = 300;
    static constexpr int kMaxPlaceLength = 80;      // country, city
    static constexpr int kMaxOrganizerLength = 120; // organizer, source
    static constexpr int kMaxNoteLength = 500;

    // Keys in a fixed order; "verifiedAt" only when verified; dates yyyy-MM-dd.
    Record toMap() const;
    // Throws FormatError with the message of the first broken rule.
    static PharmaEvent parseStrict(const Record& value);
    // Nothing when the value breaks a rule.
    static std::optional<PharmaEvent> tryParse(const Record& value);

    // Day rules on local calendar days; the time of day of `now` is ignored.
    bool isPast(const QDateTime& now) const;
    bool isOngoing(const QDateTime& now) const;
    // Calendar days from today to the start; negative once it has started.
    qint64 daysUntil(const QDateTime& now) const;
    // City and country joined by ", " (the non-empty ones); for an online event
    // "Çevrimiçi (…)" or "Çevrimiçi" alone; empty otherwise.
    QString place() const;

    bool operator==(const PharmaEvent&) const = default;
};

// The day as yyyy-MM-dd, the year with at least four digits.
QString eventDayText(const QDate& day);

inline constexpr int kMaxLenientEvents = 300;

// The events of a decoded list: each element through the strict reader, the
// rejected ones skipped, of several with one id only the first, at most 300.
// Anything but a list gives none. Never fails on bad entries.
std::vector<PharmaEvent> parseEventsLenient(const Record& value);

} // namespace rudo
