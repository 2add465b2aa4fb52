/*
 * Turns a JSON value into a checked PharmaEvent and back, and answers day questions about it.
 * Reading runs through parseStrict, which pulls each key through the small field helpers and
 * throws FormatError at the first broken rule; tryParse turns that throw into an empty result, and
 * parseEventsLenient builds on tryParse to filter a whole list. Writing goes through toMap, whose
 * kind names and day texts are the forms parseStrict accepts again. The functions share no mutable
 * state, so they can be called in any order.
 */
#include "central/pharma_event.h"

#include "core/app_errors.h"
#include "core/safe_link.h"
#include "core/tr_date.h"

#include <QSet>

namespace rudo {

// These names are the stored form: toMap writes them and parseStrict accepts no others, so
// renaming one makes events already stored under it fail to parse.
QString eventKindName(EventKind kind)
{
    switch (kind) {
    case EventKind::kongre:
        return QStringLiteral("kongre");
    case EventKind::egitim:
        return QStringLiteral("egitim");
    case EventKind::webinar:
        return QStringLiteral("webinar");
    case EventKind::fuar:
        return QStringLiteral("fuar");
    case EventKind::diger:
        break;
    }
    return QStringLiteral("diger");
}

QString eventKindLabel(EventKind kind)
{
    switch (kind) {
    case EventKind::kongre:
        return QStringLiteral("Kongre");
    case EventKind::egitim:
        return QStringLiteral("Eğitim");
    case EventKind::webinar:
        return QStringLiteral("Webinar");
    case EventKind::fuar:
        return QStringLiteral("Fuar");
    case EventKind::diger:
        break;
    }
    return QStringLiteral("Diğer");
}

// Matching is case-sensitive and does not trim, so "Kongre" gives diger, not kongre.
EventKind parseEventKind(const QString& name)
{
    for (EventKind kind : kAllEventKinds)
        if (eventKindName(kind) == name)
            return kind;
    return EventKind::diger;
}

QString eventDayText(const QDate& day)
{
    const int year = day.year();
    // The sign is left out while padding and put back afterwards, or the zeros would land before
    // it: year -44 becomes "-0044", not "0-44". Year 987 becomes "0987".
    QString text = QString::number(year < 0 ? -year : year).rightJustified(4, QLatin1Char('0'));
    if (year < 0)
        text.prepend(QLatin1Char('-'));
    text += QLatin1Char('-');
    text += QString::number(day.month()).rightJustified(2, QLatin1Char('0'));
    text += QLatin1Char('-');
    text += QString::number(day.day()).rightJustified(2, QLatin1Char('0'));
    return text;
}

namespace {

QString quoted(const char* key) { return QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"'); }

// The pointer refers into the map itself, so it holds only while the map lives unchanged. Null
// means the key is missing, while a JSON null gives a valid pointer, so callers test for both.
const Record* eventValueOf(const Record& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// A JSON string trimmed; any other value, a missing one included, is empty.
QString textField(const Record& map, const char* key, int maxLength, bool required)
{
    QString text;
    if (const Record* v = eventValueOf(map, key); v && v->is_string())
        text = QString::fromStdString(v->get_ref<const std::string&>()).trimmed();
    // Checked after trimming, so a required text of spaces alone fails like a missing one.
    if (required && text.isEmpty())
        throw FormatError(quoted(key) + QStringLiteral(" boş olamaz"));
    // Too long a text is rejected, not cut. The length is that of the trimmed text in UTF-16
    // units, so an emoji outside the basic plane counts as two.
    if (text.size() > maxLength)
        throw FormatError(quoted(key) + QStringLiteral(" en çok %1 karakter olabilir").arg(maxLength));
    return text;
}

// The caller must have checked that from + count lies within the text; there is no bounds check
// here.
bool isDigits(const std::string& s, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// The calendar day of an ISO-8601 date or date-time text, not trimmed; a time
// with a zone is taken in UTC first. Invalid when the text is not one.
QDate isoDay(const std::string& s)
{
    // The written form yyyy-MM-dd, read directly: the events screen reads every
    // stored event on each keystroke.
    if (s.size() == 10 && s[4] == '-' && s[7] == '-' && isDigits(s, 0, 4) && isDigits(s, 5, 2) && isDigits(s, 8, 2))
        return QDate(std::stoi(s.substr(0, 4)), std::stoi(s.substr(5, 2)), std::stoi(s.substr(8, 2)));
    const QString text = QString::fromStdString(s);
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return {};
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    // With an offset the day can shift: "2025-03-01T23:30:00-03:00" is 02:30 UTC on 2 March, so
    // the result is 2 March. Without a zone the written day is kept.
    if (time.isValid())
        return time.timeSpec() == Qt::LocalTime ? time.date() : time.toUTC().date();
    return QDate::fromString(text, Qt::ISODate);
}

QDate dateField(const Record& value, const char* key)
{
    QDate day;
    if (value.is_string())
        day = isoDay(value.get_ref<const std::string&>());
    // A value that is no string leaves the day invalid as well, so a number, a null and an
    // impossible day such as 2025-02-30 all end in this message.
    if (!day.isValid())
        throw FormatError(quoted(key) + QStringLiteral(" geçerli bir tarih değil (yyyy-MM-dd)"));
    return day;
}

// Only a JSON true counts; 1, "true" and a missing key all read as false without an error.
bool isTrue(const Record& map, const char* key)
{
    const Record* v = eventValueOf(map, key);
    return v && v->is_boolean() && v->get<bool>();
}

} // namespace

Record PharmaEvent::toMap() const
{
    Record m = Record::object();
    m["id"] = id.toStdString();
    m["title"] = title.toStdString();
    m["kind"] = eventKindName(kind).toStdString();
    m["start"] = eventDayText(start).toStdString();
    m["end"] = eventDayText(end).toStdString();
    m["international"] = international;
    m["online"] = online;
    m["country"] = country.toStdString();
    m["city"] = city.toStdString();
    m["organizer"] = organizer.toStdString();
    m["url"] = url.toStdString();
    m["source"] = source.toStdString();
    // The key is left out rather than written as null; parseStrict reads both as not verified.
    if (verifiedAt)
        m["verifiedAt"] = eventDayText(*verifiedAt).toStdString();
    m["note"] = note.toStdString();
    return m;
}

PharmaEvent PharmaEvent::parseStrict(const Record& value)
{
    if (!value.is_object())
        throw FormatError(QStringLiteral("etkinlik bir nesne olmalı"));
    PharmaEvent e;
    e.id = textField(value, "id", kMaxIdLength, true);

    const Record* start = eventValueOf(value, "start");
    // A missing start is passed on as null, so it fails with the same message as a malformed one.
    e.start = dateField(start ? *start : Record(), "start");
    const Record* end = eventValueOf(value, "end");
    // A missing or null end makes a one-day event; an end that is present but unreadable is an
    // error.
    e.end = end && !end->is_null() ? dateField(*end, "end") : e.start;
    if (e.end < e.start)
        throw FormatError(QStringLiteral("bitiş tarihi başlangıçtan önce olamaz"));

    e.url = textField(value, "url", kMaxUrlLength, false);
    // The link check only decides acceptance; the trimmed text itself is what gets stored.
    if (!e.url.isEmpty() && !safeHttpLink(e.url))
        throw FormatError(quoted("url") + QStringLiteral(" geçerli bir http(s) adresi olmalı"));

    const Record* kind = eventValueOf(value, "kind");
    QString kindName;
    // Stricter than parseEventKind: an unknown name or a non-string is refused here instead of
    // becoming diger. A missing or null kind leaves kindName empty, which parseEventKind later
    // maps to diger.
    if (kind && !kind->is_null()) {
        bool known = false;
        if (kind->is_string()) {
            kindName = QString::fromStdString(kind->get_ref<const std::string&>());
            for (EventKind k : kAllEventKinds)
                known = known || eventKindName(k) == kindName;
        }
        if (!known) {
            QStringList names;
            for (EventKind k : kAllEventKinds)
                names << eventKindName(k);
            throw FormatError(quoted("kind") + QStringLiteral(" şunlardan biri olmalı: ")
                              + names.join(QStringLiteral(", ")));
        }
    }

    if (const Record* verified = eventValueOf(value, "verifiedAt"); verified && !verified->is_null())
        e.verifiedAt = dateField(*verified, "verifiedAt");

    e.title = textField(value, "title", kMaxTitleLength, true);
    e.kind = parseEventKind(kindName);
    e.international = isTrue(value, "international");
    e.online = isTrue(value, "online");
    e.country = textField(value, "country", kMaxPlaceLength, false);
    e.city = textField(value, "city", kMaxPlaceLength, false);
    e.organizer = textField(value, "organizer", kMaxOrganizerLength, false);
    e.source = textField(value, "source", kMaxOrganizerLength, false);
    e.note = textField(value, "note", kMaxNoteLength, false);
    return e;
}

// Only FormatError counts as a rejected value; any other exception passes through to the caller.
std::optional<PharmaEvent> PharmaEvent::tryParse(const Record& value)
{
    try {
        return parseStrict(value);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// The last day still counts as running: an event ending on 12 May is past from 13 May.
bool PharmaEvent::isPast(const QDateTime& now) const { return end < now.toLocalTime().date(); }

bool PharmaEvent::isOngoing(const QDateTime& now) const { return !(start > now.toLocalTime().date()) && !isPast(now); }

qint64 PharmaEvent::daysUntil(const QDateTime& now) const { return daysBetween(now, start.startOfDay()); }

// Izmir and Türkiye give "Izmir, Türkiye", or "Çevrimiçi (Izmir, Türkiye)" when online.
QString PharmaEvent::place() const
{
    QStringList parts;
    if (!city.isEmpty())
        parts << city;
    if (!country.isEmpty())
        parts << country;
    const QString joined = parts.join(QStringLiteral(", "));
    if (!online)
        return joined;
    return joined.isEmpty() ? QStringLiteral("Çevrimiçi") : QStringLiteral("Çevrimiçi (") + joined + QLatin1Char(')');
}

std::vector<PharmaEvent> parseEventsLenient(const Record& value)
{
    std::vector<PharmaEvent> events;
    if (!value.is_array())
        return events;
    QSet<QString> seenIds;
    for (const Record& element : value) {
        // The limit counts kept events, so rejected entries and duplicates use up no place.
        if (events.size() >= static_cast<size_t>(kMaxLenientEvents))
            break;
        std::optional<PharmaEvent> event = PharmaEvent::tryParse(element);
        // A rejected entry does not reserve its id: a later valid one with that id is still taken.
        if (!event || seenIds.contains(event->id))
            continue;
        // The id must be recorded before the move below, which leaves the event's strings
        // unspecified.
        seenIds.insert(event->id);
        events.push_back(std::move(*event));
    }
    return events;
}

} // namespace rudo
