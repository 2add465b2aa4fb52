/*
 * Turns investments into stored maps and back, and works out what each is worth, its gain and
 * whether its valuation is old. The kind is stored by name: toMap writes investmentKindName and
 * fromMap finds the kind by comparing with the same function, so both directions stay in step.
 * gain and gainPercent need a purchase amount, while value falls back to it when there is no
 * current amount.
 */
#include "finance/investment.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

namespace rudo {
namespace {

// Null keeps an unknown amount apart from a real 0, which value() and gain() treat differently.
Record numberOrNull(const std::optional<double>& n) { return n ? Record(*n) : Record(nullptr); }

Record dateOrNull(const std::optional<QDateTime>& t)
{
    return t ? Record(fields::isoText(*t).toStdString()) : Record(nullptr);
}

} // namespace

// These strings are in stored records: after a rename, old records would read back as diger.
QString investmentKindName(InvestmentKind kind)
{
    switch (kind) {
    case InvestmentKind::tasinmaz:
        return QStringLiteral("tasinmaz");
    case InvestmentKind::hisse:
        return QStringLiteral("hisse");
    case InvestmentKind::fon:
        return QStringLiteral("fon");
    case InvestmentKind::doviz:
        return QStringLiteral("doviz");
    case InvestmentKind::altin:
        return QStringLiteral("altin");
    case InvestmentKind::mevduat:
        return QStringLiteral("mevduat");
    case InvestmentKind::arac:
        return QStringLiteral("arac");
    case InvestmentKind::diger:
        break;
    }
    return QStringLiteral("diger");
}

QString investmentKindLabel(InvestmentKind kind)
{
    switch (kind) {
    case InvestmentKind::tasinmaz:
        return QStringLiteral("Taşınmaz");
    case InvestmentKind::hisse:
        return QStringLiteral("Hisse Senedi");
    case InvestmentKind::fon:
        return QStringLiteral("Yatırım Fonu");
    case InvestmentKind::doviz:
        return QStringLiteral("Döviz");
    case InvestmentKind::altin:
        return QStringLiteral("Altın");
    case InvestmentKind::mevduat:
        return QStringLiteral("Mevduat");
    case InvestmentKind::arac:
        return QStringLiteral("Araç");
    case InvestmentKind::diger:
        break;
    }
    return QStringLiteral("Diğer");
}

InvestmentKind investmentKindFromString(const std::optional<QString>& name)
{
    // The match is exact, case included, so "Hisse" reads as diger.
    if (name)
        for (const InvestmentKind kind : kInvestmentKinds)
            if (investmentKindName(kind) == *name)
                return kind;
    return InvestmentKind::diger;
}

Record Investment::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["kind"] = investmentKindName(kind).toStdString();
    map["title"] = title.toStdString();
    map["location"] = fields::textOrNull(location);
    map["purchaseDate"] = dateOrNull(purchaseDate);
    map["purchaseAmount"] = numberOrNull(purchaseAmount);
    map["currentAmount"] = numberOrNull(currentAmount);
    map["valuedAt"] = dateOrNull(valuedAt);
    map["monthlyIncome"] = numberOrNull(monthlyIncome);
    map["quantity"] = numberOrNull(quantity);
    map["symbol"] = fields::textOrNull(symbol);
    map["includeInNetWorth"] = includeInNetWorth;
    map["note"] = fields::textOrNull(note);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

Investment Investment::fromMap(const Record& map)
{
    Investment i;
    i.id = fields::requireText(map, "id");
    i.kind = investmentKindFromString(fields::optText(map, "kind"));
    i.title = fields::optText(map, "title").value_or(QString());
    i.location = fields::optText(map, "location");
    i.purchaseDate = fields::optDateTime(map, "purchaseDate");
    i.purchaseAmount = fields::optNumber(map, "purchaseAmount");
    i.currentAmount = fields::optNumber(map, "currentAmount");
    i.valuedAt = fields::optDateTime(map, "valuedAt");
    i.monthlyIncome = fields::optNumber(map, "monthlyIncome");
    i.quantity = fields::optNumber(map, "quantity");
    i.symbol = fields::optText(map, "symbol");
    i.includeInNetWorth = fields::boolOr(map, "includeInNetWorth", true);
    i.note = fields::optText(map, "note");
    // Without a stored time, each read gives a new one until the record is written back.
    i.createdAt = fields::optDateTime(map, "createdAt").value_or(TrClock::now());
    return i;
}

double Investment::value() const
{
    // A current amount of 0 is a real valuation and is returned; the fallback is for a missing
    // one.
    if (currentAmount)
        return *currentAmount;
    return purchaseAmount.value_or(0.0);
}

std::optional<double> Investment::gain() const
{
    if (!purchaseAmount)
        return std::nullopt;
    // Without a current amount the gain is 0, not absent. Bought for 100000 and now at 125000, it
    // is 25000.
    return currentAmount.value_or(*purchaseAmount) - *purchaseAmount;
}

std::optional<double> Investment::gainPercent() const
{
    // A cost of 0 would divide by zero. Past this check gain() has a value, so it can be
    // dereferenced; 25000 on 100000 gives 25.
    if (!purchaseAmount || *purchaseAmount == 0)
        return std::nullopt;
    return *gain() / *purchaseAmount * 100.0;
}

bool Investment::valuationIsStale(const QDateTime& now) const
{
    // Exactly 365 days is still fresh; 366 is stale.
    if (valuedAt)
        return daysBetween(*valuedAt, now) > 365;
    // With no date, a current amount is of unknown age and counts as stale; an asset with just a
    // purchase amount has no valuation to age.
    return currentAmount.has_value();
}

} // namespace rudo
