/*
 * Converts prices and the list's meta between stored maps and structs, and derives margins, unit
 * price, bracket and age from the fields on each call. Reading gives absent columns their
 * defaults, while a wrong type in a number column throws. Writing leaves out empty optional
 * columns, which read back as the same defaults. A figure with a divisor yields nothing when that
 * divisor is not above 0.
 */
#include "drugs/drug_price.h"

#include "core/record_fields.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"

#include <cstdio>

namespace rudo {

namespace {

QString wrongType(const char* key, const char* expected)
{
    return QStringLiteral("Alan \"%1\" %2 değil.").arg(QString::fromUtf8(key), QString::fromUtf8(expected));
}

// A number column; missing or null reads as 0.
double numberOr0(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return 0;
    if (!it->is_number())
        throw RecordTypeError(wrongType(key, "sayı"));
    // Integers are numbers too and are converted, so 12 and 12.0 read alike.
    return it->get<double>();
}

QString textOrEmpty(const Record& map, const char* key) { return fields::optText(map, key).value_or(QString()); }

} // namespace

QString marketStatusName(MarketStatus status)
{
    switch (status) {
    case MarketStatus::available:
        return QStringLiteral("available");
    case MarketStatus::unavailable:
        return QStringLiteral("unavailable");
    case MarketStatus::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString marketStatusLabel(MarketStatus status)
{
    switch (status) {
    case MarketStatus::available:
        return QStringLiteral("Piyasada var");
    case MarketStatus::unavailable:
        return QStringLiteral("Piyasada yok");
    case MarketStatus::unknown:
        break;
    }
    return QStringLiteral("Piyasa durumu bildirilmiyor");
}

MarketStatus marketStatusFromName(const Record& value)
{
    // An empty optional equals neither name and ends as unknown. The comparison is exact, so
    // "Available" reads as unknown too.
    const auto name = fields::asText(value);
    if (name == marketStatusName(MarketStatus::available))
        return MarketStatus::available;
    if (name == marketStatusName(MarketStatus::unavailable))
        return MarketStatus::unavailable;
    return MarketStatus::unknown;
}

DrugPrice DrugPrice::fromMap(const Record& map)
{
    DrugPrice x;
    x.b = fields::requireText(map, "b");
    x.f = numberOr0(map, "f");
    x.d = numberOr0(map, "d");
    x.e = numberOr0(map, "e");
    x.p = numberOr0(map, "p");
    x.a = numberOr0(map, "a");
    x.s = numberOr0(map, "s");
    x.su = textOrEmpty(map, "su");
    x.fm = textOrEmpty(map, "fm");
    const auto m = map.find("m");
    x.m = m == map.end() ? MarketStatus::unknown : marketStatusFromName(*m);
    x.g = fields::boolOr(map, "g", true);
    x.pc = textOrEmpty(map, "pc");
    x.rt = textOrEmpty(map, "rt");
    x.r = fields::optText(map, "r");
    if (const auto v = fields::optText(map, "v")) {
        // A plain date needs no time-zone work; a date-time is read in full.
        QDate date = v->size() == 10 ? QDate::fromString(*v, Qt::ISODate) : QDate();
        // A ten-character text that is no plain date gets a second try here before it throws. Of a
        // date-time just the date is kept, so writing the record back shortens the value.
        if (!date.isValid()) {
            const QDateTime parsed = fields::parseIso(*v);
            if (!parsed.isValid())
                throw RecordTypeError(wrongType("v", "ISO tarihi"));
            date = parsed.date();
        }
        x.v = date;
    }
    return x;
}

Record DrugPrice::toMap() const
{
    Record map = Record::object();
    map["b"] = b.toStdString();
    map["f"] = f;
    map["d"] = d;
    map["e"] = e;
    map["p"] = p;
    // For a and s, 0 means unset, and a missing key reads back as 0. The four prices above are
    // written even when they are 0.
    if (a > 0)
        map["a"] = a;
    if (s > 0)
        map["s"] = s;
    if (!su.isEmpty())
        map["su"] = su.toStdString();
    if (!fm.isEmpty())
        map["fm"] = fm.toStdString();
    map["m"] = marketStatusName(m).toStdString();
    map["g"] = g;
    if (!pc.isEmpty())
        map["pc"] = pc.toStdString();
    if (!rt.isEmpty())
        map["rt"] = rt.toStdString();
    if (r)
        map["r"] = r->toStdString();
    if (v) {
        // A four-digit year needs ten characters and the closing null. The zero padding keeps the
        // length at 10, which fromMap's short path relies on: 5 March 2024 becomes "2024-03-05".
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", v->year(), v->month(), v->day());
        map["v"] = text;
    }
    return map;
}

bool DrugPrice::isSolidOral() const
{
    // The words are matched anywhere in the form, so "FİLM TABLET" counts. KAPSUL catches the
    // spelling without the dots.
    const QString form = turkishUpper(fm);
    for (const char* word : {"TABLET", "KAPSÜL", "KAPSUL", "DRAJE"})
        if (form.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

std::optional<double> DrugPrice::unitPrice() const
{
    if (!isSolidOral() || s <= 0 || a <= 0)
        return std::nullopt;
    // The divisor is the active substance in the whole pack: a price of 120 with s 500 and a 20
    // gives 120 / 10000 = 0.012.
    return p / (s * a);
}

std::optional<double> DrugPrice::pharmacyMarginPercent() const
{
    if (d <= 0)
        return std::nullopt;
    // The margin is relative to the buying price: d 80 and e 100 give 20 / 80 × 100 = 25 percent.
    return (e - d) / d * 100.0;
}

std::optional<double> DrugPrice::depotMarginPercent() const
{
    if (f <= 0)
        return std::nullopt;
    return (d - f) / f * 100.0;
}

int DrugPrice::priceBracket() const
{
    // A firm price of 0, which is also what a missing column reads as, falls into bracket 1.
    if (f <= 440.65)
        return 1;
    if (f <= 882.66)
        return 2;
    return 3;
}

DrugPriceMeta DrugPriceMeta::fromMap(const Record& map)
{
    DrugPriceMeta meta;
    meta.source = textOrEmpty(map, "source");
    meta.file = textOrEmpty(map, "file");
    const auto built = map.find("builtAt");
    if (built != map.end()) {
        // An unreadable time leaves the list undated, and seeding then lets a dated asset replace
        // it.
        if (const auto text = fields::asText(*built)) {
            const QDateTime parsed = fields::parseIso(*text);
            if (parsed.isValid())
                meta.builtAt = parsed;
        }
    }
    const auto euro = map.find("euroValue");
    // A missing or null value keeps the default rate instead of becoming 0.
    if (euro != map.end() && !euro->is_null()) {
        if (!euro->is_number())
            throw RecordTypeError(wrongType("euroValue", "sayı"));
        meta.euroValue = euro->get<double>();
    }
    meta.computed = fields::boolOr(map, "computed", false);
    return meta;
}

Record DrugPriceMeta::toMap() const
{
    Record map = Record::object();
    map["source"] = source.toStdString();
    map["file"] = file.toStdString();
    map["builtAt"] = builtAt ? Record(fields::isoText(*builtAt).toStdString()) : Record(nullptr);
    map["euroValue"] = euroValue;
    map["computed"] = computed;
    return map;
}

std::optional<qint64> DrugPriceMeta::ageInDays() const
{
    if (!builtAt)
        return std::nullopt;
    // Days are counted by calendar date, and the date of a UTC time can differ from the local one,
    // hence the conversion first.
    return daysBetween(builtAt->toLocalTime(), TrClock::now());
}

// Day 21 is not stale yet, day 22 is. An undated list counts as 0 days old.
bool DrugPriceMeta::isStale() const { return ageInDays().value_or(0) > 21; }

} // namespace rudo
