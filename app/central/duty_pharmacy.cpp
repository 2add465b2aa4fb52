/*
 * Turns the differently shaped JSON answers of two sources into one kind of list and keeps the
 * last list of each as JSON text in the settings box. A load runs from the stored list through the
 * freshness check, download, reading and storing, and falls back to the stored list when a later
 * stage yields nothing usable. The providers supply just an address, the field names and a date
 * rule, while one shared row reader does the rest. The map writers and readers of the records must
 * change together, because lists already stored are read back through them. With the settings box
 * closed a list is still downloaded and returned, but not kept.
 */
#include "central/duty_pharmacy.h"

#include "core/app_errors.h"
#include "core/record_fields.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "storage/box.h"
#include "system/http_fetch.h"
#include "system/system_boxes.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <exception>

namespace rudo {

const QString IzmirDutyProvider::kPath = QStringLiteral("/api/ibb/nobetcieczaneler");
const QString KayseriDutyProvider::kPath = QStringLiteral("/api/kbb/eczane");
const QString DutyPharmacyService::kFormatChangedWarning = QStringLiteral("Kaynağın yanıt biçimi değişmiş olabilir.");
const QString DutyPharmacyService::kUnreadableMessage = QStringLiteral(
    "Kaynağın yanıt biçimi beklenenden farklı; liste okunamadı.");
const QString DutyPharmacyService::kEmptyAnswerWarning = QStringLiteral("Kaynak boş liste döndürdü.");

namespace {

// The pointer leads into the map itself, so it holds only while that map lives unchanged.
const Record* valueOf(const Record& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// The text form of a value: a text as it is, null as none, anything else as
// its JSON text.
std::optional<QString> textForm(const Record* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string&>());
    return QString::fromStdString(value->dump());
}

// Absent or null: empty; otherwise the text form with every run of white space
// made one space, trimmed.
QString cleaned(const Record& row, const char* key)
{
    return textForm(valueOf(row, key)).value_or(QString()).simplified();
}

std::optional<double> numberOf(const Record* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    const std::optional<QString> text = textForm(value);
    bool ok = false;
    const double number = text ? text->trimmed().toDouble(&ok) : 0.0;
    return ok ? std::optional(number) : std::nullopt;
}

bool within(double v, double low, double high) { return v >= low && v <= high; } // false for NaN

// The map rows of an answer; FormatError when it is not a list.
std::vector<const Record*> rowsOf(const Record& answer)
{
    if (!answer.is_array())
        throw FormatError(QStringLiteral("Beklenen liste gelmedi."));
    // These pointers lead into the answer, so it must outlive the returned vector. Elements that
    // are not maps are passed over without an error.
    std::vector<const Record*> rows;
    for (const Record& row : answer)
        if (row.is_object())
            rows.push_back(&row);
    return rows;
}

// The JSON field names of one source. The providers fill this by position and all members have the
// same type, so two swapped names would compile and quietly mix up the columns.
struct RowKeys {
    const char* name;
    const char* district;
    const char* neighborhood; // nullptr: always empty
    const char* address;
    const char* phone;
    const char* note;
    const char* first;
    const char* second;
};

// Reads rows by the given names. Missing fields become empty texts rather than errors, so a list
// whose name field has been renamed gives an empty result and no FormatError; load() then handles
// it as an empty answer.
std::vector<DutyPharmacy> parseRows(const Record& answer, const RowKeys& k)
{
    std::vector<DutyPharmacy> out;
    for (const Record* row : rowsOf(answer)) {
        DutyPharmacy p;
        p.name = cleaned(*row, k.name);
        // The name is the one required field; a row without it is dropped before anything else is
        // read.
        if (p.name.isEmpty())
            continue;
        p.district = cleaned(*row, k.district);
        if (k.neighborhood)
            p.neighborhood = cleaned(*row, k.neighborhood);
        p.address = cleaned(*row, k.address);
        p.phone = formatTrPhone(cleaned(*row, k.phone));
        p.note = cleaned(*row, k.note);
        if (const auto coords = dutyCoordinates(valueOf(*row, k.first), valueOf(*row, k.second))) {
            p.lat = coords->first;
            p.lon = coords->second;
        }
        out.push_back(std::move(p));
    }
    return out;
}

// Null while the box is closed, which cached() and load() take as "nothing stored" and "do not
// store".
std::shared_ptr<Box> dutySettingsBox()
{
    return BoxStore::isBoxOpen(kSettingsBox) ? BoxStore::box(kSettingsBox) : nullptr;
}

// The calendar day of an ISO-8601 date-time text; a time with a zone or an
// offset counts in UTC.
std::optional<QDate> isoDay(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    // Converting to UTC can change the day: "2026-10-07T01:00:00+03:00" is 22:00 on the 6th in UTC
    // and gives 6 October. Without a zone the written date is kept.
    if (time.isValid())
        return time.timeSpec() == Qt::LocalTime ? time.date() : time.toUTC().date();
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? std::optional(day) : std::nullopt;
}

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

} // namespace

// ---- records ----

Record DutyPharmacy::toMap() const
{
    Record m = Record::object();
    m["name"] = name.toStdString();
    m["district"] = district.toStdString();
    m["neighborhood"] = neighborhood.toStdString();
    m["address"] = address.toStdString();
    m["phone"] = phone.toStdString();
    m["note"] = note.toStdString();
    m["lat"] = lat ? Record(*lat) : Record(nullptr);
    m["lon"] = lon ? Record(*lon) : Record(nullptr);
    return m;
}

DutyPharmacy DutyPharmacy::fromMap(const Record& map)
{
    DutyPharmacy p;
    // Stored texts are taken as written, without cleaning or phone formatting, since both were
    // done when the source row was read.
    const auto text = [&](const char* key) { return textForm(valueOf(map, key)).value_or(QString()); };
    p.name = text("name");
    p.district = text("district");
    p.neighborhood = text("neighborhood");
    p.address = text("address");
    p.phone = text("phone");
    p.note = text("note");
    const Record* lat = valueOf(map, "lat");
    const Record* lon = valueOf(map, "lon");
    // Stricter than the source reader: texts of numbers are not accepted here, and one unusable
    // coordinate discards both, which keeps the pair complete or absent.
    if (lat && lon && lat->is_number() && lon->is_number()) {
        p.lat = lat->get<double>();
        p.lon = lon->get<double>();
    }
    return p;
}

Record DutyList::toMap() const
{
    Record m = Record::object();
    m["providerId"] = providerId.toStdString();
    m["province"] = province.toStdString();
    // tryFrom() takes the local date of this text again, so writer and reader must both stay on
    // local time or the day could shift.
    m["date"] = date ? Record(fields::isoText(date->startOfDay()).toStdString()) : Record(nullptr);
    m["fetchedAt"] = fields::isoText(fetchedAt.toLocalTime()).toStdString();
    // This local name hides the member, so the loop has to reach the pharmacies through
    // this->items.
    Record items = Record::array();
    for (const DutyPharmacy& p : this->items)
        items.push_back(p.toMap());
    m["items"] = std::move(items);
    return m;
}

std::optional<DutyList> DutyList::tryFrom(const Record& value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<QString> fetched = textForm(valueOf(value, "fetchedAt"));
    const QDateTime fetchedAt = fetched ? fields::parseIso(*fetched) : QDateTime();
    const Record* items = valueOf(value, "items");
    // The download time is required because load() measures the age of a list from it.
    if (!fetchedAt.isValid() || !items || !items->is_array())
        return std::nullopt;
    DutyList list;
    list.providerId = textForm(valueOf(value, "providerId")).value_or(QString());
    list.province = textForm(valueOf(value, "province")).value_or(QString());
    // An unreadable day does not reject the list. It stays without a date, so isForDay() is false
    // and it cannot count as fresh, but it can still stand in when a download fails.
    if (const std::optional<QString> date = textForm(valueOf(value, "date"))) {
        const QDateTime day = fields::parseIso(*date);
        if (day.isValid())
            list.date = day.toLocalTime().date();
    }
    list.fetchedAt = fetchedAt.toLocalTime();
    for (const Record& item : *items)
        if (item.is_object())
            list.items.push_back(DutyPharmacy::fromMap(item));
    return list;
}

QStringList DutyList::districts() const
{
    QSet<QString> seen;
    QStringList out;
    for (const DutyPharmacy& p : items) {
        const QString d = p.district.trimmed();
        // The comparison is exact, so spellings that differ in case stay separate entries.
        if (!d.isEmpty() && !seen.contains(d)) {
            seen.insert(d);
            out << d;
        }
    }
    // This is not Turkish alphabetical order: "Çiğli" comes after "Urla", because Ç has a higher
    // code than the plain letters.
    std::sort(out.begin(), out.end()); // UTF-16 code units
    return out;
}

// ---- providers ----

QString IzmirDutyProvider::endpoint() const { return DutySites::base(DutySites::Site::izmirOpenData) + kPath; }

std::optional<QDate> IzmirDutyProvider::listDate(const Record& answer) const
{
    // Rows without a readable day are passed over, and the first readable one decides for the
    // whole list; later rows are not compared with it.
    for (const Record* row : rowsOf(answer))
        if (const std::optional<QString> text = textForm(valueOf(*row, "Tarih")))
            if (const std::optional<QDate> day = isoDay(*text))
                return day;
    return std::nullopt;
}

std::vector<DutyPharmacy> IzmirDutyProvider::parse(const Record& answer) const
{
    return parseRows(answer, {"Adi", "Bolge", nullptr, "Adres", "Telefon", "BolgeAciklama", "LokasyonX", "LokasyonY"});
}

QString KayseriDutyProvider::endpoint() const { return DutySites::base(DutySites::Site::kayseriOpenData) + kPath; }

std::optional<QDate> KayseriDutyProvider::listDate(const Record& answer) const
{
    for (const Record* row : rowsOf(answer)) {
        const std::optional<QString> text = textForm(valueOf(*row, "watchDate"));
        if (!text)
            continue;
        // The expected form is day.month.year; a text with another number of parts, or a part that
        // is not a whole number, moves the search on to the next row.
        const QStringList parts = text->split(QLatin1Char('.'));
        if (parts.size() != 3)
            continue;
        const std::optional<int> day = wholeNumber(parts[0]);
        const std::optional<int> month = wholeNumber(parts[1]);
        const std::optional<int> year = wholeNumber(parts[2]);
        if (!day || !month || !year)
            continue;
        // Out-of-range days and months roll over into the next ones.
        const QDate date = QDate(*year, 1, 1).addMonths(*month - 1).addDays(*day - 1);
        // For "31.02.2026" the steps are 1 January, 1 February, then 30 days on, which gives 3
        // March 2026. A year that QDate does not know, such as 0, leaves the date invalid and the
        // next row is tried.
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::vector<DutyPharmacy> KayseriDutyProvider::parse(const Record& answer) const
{
    // Latitude must stay ahead of longitude here. A pair such as 38.7 and 35.5 fits the ranges of
    // dutyCoordinates() in both orders, and then the given order wins.
    return parseRows(answer,
                     {"name", "district", "neighborhood", "address", "phone", "watchType", "latitude", "longitude"});
}

const std::vector<const DutyProvider*>& dutyProviders()
{
    // The providers live until the program ends, so their pointers may be kept across a suspended
    // load().
    static const IzmirDutyProvider izmir;
    static const KayseriDutyProvider kayseri;
    static const std::vector<const DutyProvider*> providers{&izmir, &kayseri};
    return providers;
}

const DutyProvider* dutyProviderFor(const std::optional<QString>& province)
{
    if (!province)
        return nullptr;
    const QString folded = foldSearch(*province);
    if (folded.isEmpty())
        return nullptr;
    for (const DutyProvider* p : dutyProviders())
        if (foldSearch(p->province()) == folded)
            return p;
    return nullptr;
}

QString formatTrPhone(const QString& text)
{
    // Only the digits 0 to 9 count; brackets, dashes and spaces fall away. "(232) 123 45 67"
    // leaves ten digits and becomes "0232 123 45 67", while "+90 232 123 45 67" leaves twelve and
    // is returned trimmed but otherwise unchanged.
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    const auto grouped = [](const QString& d) {
        return d.left(4) + QLatin1Char(' ') + d.mid(4, 3) + QLatin1Char(' ') + d.mid(7, 2) + QLatin1Char(' ')
               + d.mid(9, 2);
    };
    if (digits.size() == 11 && digits.startsWith(QLatin1Char('0')))
        return grouped(digits);
    if (digits.size() == 10)
        return grouped(QLatin1Char('0') + digits);
    return text.trimmed();
}

std::optional<std::pair<double, double>> dutyCoordinates(const Record* first, const Record* second)
{
    const std::optional<double> a = numberOf(first);
    const std::optional<double> b = numberOf(second);
    if (!a || !b)
        return std::nullopt;
    // The given order is tried first, and that matters where the ranges overlap, from 35 to 43.
    // For 27.1 and 38.4 only the swapped order fits, so the result is 38.4, 27.1.
    if (within(*a, 35, 43) && within(*b, 25, 45))
        return std::pair(*a, *b);
    if (within(*b, 35, 43) && within(*a, 25, 45))
        return std::pair(*b, *a);
    return std::nullopt;
}

// ---- the service ----

DutyPharmacyService& DutyPharmacyService::instance()
{
    static DutyPharmacyService service;
    return service;
}

QString DutyPharmacyService::settingsKey(const DutyProvider& provider)
{
    return QStringLiteral("duty:") + provider.id();
}

std::optional<DutyList> DutyPharmacyService::cached(const DutyProvider& provider) const
{
    const std::shared_ptr<Box> box = dutySettingsBox();
    if (!box)
        return std::nullopt;
    const std::optional<Record> value = box->get(settingsKey(provider));
    if (!value || !value->is_string())
        return std::nullopt;
    // Exceptions are switched off, so damaged JSON comes back as a discarded value and counts as
    // nothing stored.
    const Record decoded = Record::parse(value->get_ref<const std::string&>(), nullptr, false);
    if (decoded.is_discarded())
        return std::nullopt;
    return DutyList::tryFrom(decoded);
}

// The provider must not be null: it is dereferenced at once, while dutyProviderFor() can return
// null, so callers have to check first.
QCoro::Task<DutyLoad> DutyPharmacyService::load(const DutyProvider* provider, bool force)
{
    // Read even for a forced load, because the stored list is also the fallback for each failure
    // further on.
    const std::optional<DutyList> stored = cached(*provider);
    // Day and age are judged against this one instant. A list for the 6th fetched at 23:30 is just
    // forty minutes old at 00:10 on the 7th, but it is for another day and is downloaded again.
    const QDateTime started = TrClock::now();
    // Fresh: for today and less than 3 h old (a download time in the future counts as fresh).
    if (!force && stored && stored->isForDay(started.date()) && stored->fetchedAt.msecsTo(started) < kFreshMs)
        co_return DutyLoad{*stored, std::nullopt};

    const QString address = provider->endpoint();
    Record answer;
    std::exception_ptr fetchError;
    QString fetchMessage;
    try {
        answer = co_await httpGetJson(address);
    } catch (const HttpFetchException& e) {
        // Kept so that the same exception can be thrown on when no stored list exists. Exceptions
        // of other types are not caught and reach the caller even when there is a stored list.
        fetchError = std::current_exception();
        fetchMessage = e.message();
    }
    if (fetchError) {
        if (stored)
            co_return DutyLoad{*stored, fetchMessage};
        std::rethrow_exception(fetchError);
    }

    DutyList list;
    bool readable = true;
    try {
        list.items = provider->parse(answer);
        list.date = provider->listDate(answer);
    } catch (const FormatError&) {
        readable = false;
    }
    if (!readable) {
        if (stored)
            co_return DutyLoad{*stored, kFormatChangedWarning};
        // The same type as a failed download, so callers meet one kind of exception for both
        // cases.
        throw HttpFetchException(kUnreadableMessage);
    }
    // The clock is read again because midnight may have passed during the download. The stored
    // list is kept if it is for the new today or for the day the empty answer names; otherwise the
    // empty list is stored like any other.
    const QDateTime now = TrClock::now();
    // An answer without a usable row does not wipe out a filled list of today.
    if (list.items.empty() && stored && !stored->items.empty()
        && (stored->isForDay(now.date()) || (list.date && stored->date == list.date)))
        co_return DutyLoad{*stored, kEmptyAnswerWarning};

    list.providerId = provider->id();
    list.province = provider->province();
    list.fetchedAt = now;
    // The box is looked up again after the download, since it may have been closed while the
    // coroutine was suspended.
    if (const std::shared_ptr<Box> box = dutySettingsBox())
        box->put(settingsKey(*provider), list.toMap().dump());
    co_return DutyLoad{std::move(list), std::nullopt};
}

} // namespace rudo
