/*
 * Converts a stock record to and from its stored map and works out its expiry from year and month.
 * Reading goes through three field helpers that treat a missing or null value as absent; the text
 * and number helpers throw on a wrong kind, while the time helper gives an invalid time. fromMap
 * then fills the gaps with defaults. The level is derived in steps: expiresOn gives a date,
 * daysLeft the distance to it, and expiryLevelFor the band.
 */
#include "office/expiry_item.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

#include <cmath>
#include <limits>

namespace rudo {

namespace {

// Both values go into one arg() call, which replaces the two places in a single pass, so a percent
// sign in the key is not taken for a placeholder.
QString wrongType(const char* key, const char* expected)
{
    return QStringLiteral("Alan \"%1\" %2 değil.").arg(QString::fromUtf8(key), QString::fromUtf8(expected));
}

// A text field: missing or null reads as empty; any other kind fails the record.
QString textField(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw RecordTypeError(wrongType(key, "metin"));
    return QString::fromStdString(it->get_ref<const std::string&>());
}

// A number field cut to a whole number (toward zero); missing or null gives nothing.
std::optional<int> wholeField(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    // Whole numbers skip the detour through double. Values outside int are held at its limits:
    // 3000000000 reads as 2147483647.
    if (it->is_number_integer()) {
        const auto v = it->get<long long>();
        return int(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    if (it->is_number()) {
        const double v = std::trunc(it->get<double>());
        // Must come before the clamp: NaN would pass through it, and converting NaN to int is
        // undefined. An infinite value is refused here too, not held at a limit. Otherwise 2.9
        // reads as 2 and -2.9 as -2.
        if (!std::isfinite(v))
            throw RecordTypeError(wrongType(key, "sayı"));
        return int(std::clamp<double>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    throw RecordTypeError(wrongType(key, "sayı"));
}

// The stored value's text form read as a local date-time; invalid when it does not read.
QDateTime timeField(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    // A value that is not text is tried in its JSON form instead of being refused, so a bad time
    // never fails the record by its kind; the caller decides what an invalid result means.
    const QString text = it->is_string() ? QString::fromStdString(it->get_ref<const std::string&>())
                                         : QString::fromStdString(it->dump());
    const QDateTime t = fields::parseIso(text);
    return t.isValid() ? t.toLocalTime() : t;
}

} // namespace

// Built once on first use and kept until exit, so callers may hold the reference. The keys are
// what records store; changing one would leave stored records without a label.
const std::vector<std::pair<QString, QString>>& expiryResolutionReasons()
{
    static const std::vector<std::pair<QString, QString>> reasons{
        {QStringLiteral("kullanildi"), QStringLiteral("Kullanıldı/satıldı")},
        {QStringLiteral("iade"), QStringLiteral("İade edildi")},
        {QStringLiteral("imha"), QStringLiteral("İmha edildi")},
    };
    return reasons;
}

std::optional<QString> expiryResolutionLabel(const QString& key)
{
    for (const auto& [k, label] : expiryResolutionReasons())
        if (k == key)
            return label;
    return std::nullopt;
}

ExpiryLevel expiryLevelFor(int daysLeft)
{
    // The tests run upward, so each needs only its upper bound: -1 is expired, 0 and 30 are
    // within30, 31 and 90 within90, 91 is ok.
    if (daysLeft < 0)
        return ExpiryLevel::expired;
    if (daysLeft <= 30)
        return ExpiryLevel::within30;
    if (daysLeft <= 90)
        return ExpiryLevel::within90;
    return ExpiryLevel::ok;
}

// Needs a month of 1 to 12, which fromMap ensures by clamping. Going through the next month's
// first day gives the right length without a table: February gives 28 or 29.
QDate ExpiryItem::expiresOn() const
{
    // The day before the first of the next month; month 12 ends on 31 December.
    // The calendar has no year 0: a year below 1 counts back from 1 BC.
    return QDate(year > 0 ? year : year - 1, month, 1).addMonths(1).addDays(-1);
}

// Only the local calendar date counts, not the hour, so the result stays 0 through the whole last
// day.
int ExpiryItem::daysLeft(const QDateTime& now) const { return int(now.toLocalTime().date().daysTo(expiresOn())); }

ExpiryLevel ExpiryItem::level(const QDateTime& now) const { return expiryLevelFor(daysLeft(now)); }

Record ExpiryItem::toMap() const
{
    Record map = Record::object();
    map["id"] = fields::text(id);
    map["name"] = fields::text(name);
    map["barcode"] = fields::text(barcode);
    map["lot"] = fields::text(lot);
    map["quantity"] = quantity;
    map["year"] = year;
    map["month"] = month;
    map["location"] = fields::text(location);
    map["note"] = fields::text(note);
    map["addedAt"] = fields::text(fields::isoText(addedAt));
    // An absent reason or time is stored as null and its key stays; fromMap reads null back as
    // absent, so an active record stays active.
    map["resolution"] = fields::textOrNull(resolution);
    map["resolvedAt"] = resolvedAt ? Record(fields::isoText(*resolvedAt).toStdString()) : Record(nullptr);
    return map;
}

ExpiryItem ExpiryItem::fromMap(const Record& map)
{
    ExpiryItem item;
    item.id = fields::requireText(map, "id");
    item.name = textField(map, "name");
    item.barcode = textField(map, "barcode");
    item.lot = textField(map, "lot");
    item.quantity = wholeField(map, "quantity").value_or(1);
    const auto year = wholeField(map, "year");
    // Only a missing year becomes the current one; a stored 0 is kept, and expiresOn handles it.
    // The month is clamped instead: 0 becomes 1 and 15 becomes 12.
    item.year = year ? *year : TrClock::now().date().year();
    item.month = std::clamp(wholeField(map, "month").value_or(1), 1, 12);
    item.location = textField(map, "location");
    item.note = textField(map, "note");
    item.addedAt = timeField(map, "addedAt");
    // The replacement is not written back here, so such a record gets a newer time at each read
    // until it is saved.
    if (!item.addedAt.isValid())
        item.addedAt = TrClock::now();
    // Not read with textField, which gives an empty text for a missing value: isActive() asks only
    // whether a reason is present, so absence has to be preserved.
    const auto resolution = map.find("resolution");
    if (resolution != map.end() && !resolution->is_null()) {
        if (!resolution->is_string())
            throw RecordTypeError(wrongType("resolution", "metin"));
        item.resolution = QString::fromStdString(resolution->get_ref<const std::string&>());
    }
    // An unreadable time leaves the field unset, and the history order then falls back on addedAt.
    const QDateTime resolvedAt = timeField(map, "resolvedAt");
    if (resolvedAt.isValid())
        item.resolvedAt = resolvedAt;
    return item;
}

} // namespace rudo
