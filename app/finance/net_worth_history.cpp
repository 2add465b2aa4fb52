/*
 * Handles the monthly net-worth history and the measure of how long liquid assets would last.
 * Months become text through monthKey and come back through parseMonthKey. upsertSnapshot returns
 * its list sorted by month, and overallChange depends on that order because it reads only the
 * first and last elements. The cushion sorts investments by liquidityOf and takes the monthly
 * expense as an argument, a figure averageMonthlyExpense can supply.
 */
#include "finance/net_worth_history.h"

#include "core/record_fields.h"
#include "core/tr_date.h"
#include "finance/expense.h"

#include <QMap>

#include <algorithm>

namespace rudo {
namespace {

// Stricter than toInt, which would also accept a sign or surrounding spaces; digits of other
// scripts are refused as well.
bool isWholeNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QDateTime firstOfMonth(const QDateTime& t) { return QDate(t.date().year(), t.date().month(), 1).startOfDay(); }

} // namespace

Record NetWorthSnapshot::toMap() const
{
    Record map = Record::object();
    map["month"] = monthKey(month.date()).toStdString();
    map["assets"] = assets;
    map["debts"] = debts;
    return map;
}

NetWorthSnapshot NetWorthSnapshot::fromMap(const Record& map)
{
    const std::optional<QString> key = fields::optText(map, "month");
    // The month identifies the snapshot, so its absence is an error, while missing amounts fall
    // back to 0.
    if (!key)
        throw FormatError(QStringLiteral("Net değer kaydının ayı yok."));
    NetWorthSnapshot s;
    s.month = parseMonthKey(*key);
    s.assets = fields::numberOr(map, "assets", 0.0);
    s.debts = fields::numberOr(map, "debts", 0.0);
    return s;
}

QDateTime parseMonthKey(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    bool yearOk = false;
    bool monthOk = false;
    // A key with more or fewer than two parts skips both conversions, leaving the flags false, and
    // so does a part that is not all digits. A number too large for int also clears its flag.
    const int year = parts.size() == 2 && isWholeNumber(parts[0]) ? parts[0].toInt(&yearOk) : 0;
    const int month = parts.size() == 2 && isWholeNumber(parts[1]) ? parts[1].toInt(&monthOk) : 0;
    // Bounded so that rolling the month over cannot overflow.
    if (!yearOk || !monthOk || month > 1200000)
        throw FormatError(QStringLiteral("Geçersiz ay: \"%1\"").arg(key));
    // A month of 13 in 2025 becomes January 2026.
    const QDateTime first = clampedMonthDay(year, month, 1);
    if (!first.isValid())
        throw FormatError(QStringLiteral("Geçersiz ay: \"%1\"").arg(key));
    return first;
}

std::vector<NetWorthSnapshot> upsertSnapshot(const std::vector<NetWorthSnapshot>& snapshots,
                                             const NetWorthSnapshot& snapshot)
{
    const QString key = monthKey(snapshot.month.date());
    std::vector<NetWorthSnapshot> out;
    out.reserve(snapshots.size() + 1);
    // Comparing keys instead of moments drops a snapshot of the same month whatever its day or
    // time, so the month ends up with one entry.
    for (const NetWorthSnapshot& s : snapshots)
        if (monthKey(s.month.date()) != key)
            out.push_back(s);
    NetWorthSnapshot added = snapshot;
    added.month = firstOfMonth(snapshot.month);
    out.push_back(added);
    std::stable_sort(out.begin(), out.end(),
                     [](const NetWorthSnapshot& a, const NetWorthSnapshot& b) { return a.month < b.month; });
    return out;
}

std::optional<NetWorthChange> overallChange(const std::vector<NetWorthSnapshot>& snapshots)
{
    if (snapshots.size() < 2)
        return std::nullopt;
    const double firstNet = snapshots.front().net();
    NetWorthChange c;
    c.change = snapshots.back().net() - firstNet;
    // Going from 200 to 250 gives a change of 50 and 25 percent. Going from -100 to 50 gives a
    // change of 150 and no percent, as a share of a negative start would have the wrong sign.
    if (firstNet > 0)
        c.percent = c.change / firstNet * 100.0;
    c.fromMonth = snapshots.front().month;
    c.toMonth = snapshots.back().month;
    return c;
}

Liquidity liquidityOf(InvestmentKind kind)
{
    switch (kind) {
    case InvestmentKind::mevduat:
    case InvestmentKind::doviz:
    case InvestmentKind::altin:
        return Liquidity::immediate;
    case InvestmentKind::hisse:
    case InvestmentKind::fon:
        return Liquidity::shortTerm;
    case InvestmentKind::tasinmaz:
    case InvestmentKind::arac:
    case InvestmentKind::diger:
        break;
    }
    return Liquidity::illiquid;
}

LiquidityCushion computeLiquidityCushion(const std::vector<Investment>& investments, double monthlyExpense)
{
    LiquidityCushion c;
    for (const Investment& i : investments) {
        if (!i.includeInNetWorth)
            continue;
        switch (liquidityOf(i.kind)) {
        case Liquidity::immediate:
            c.immediateAmount += i.value();
            break;
        case Liquidity::shortTerm:
            c.shortTermAmount += i.value();
            break;
        case Liquidity::illiquid:
            break;
        }
    }
    c.monthlyExpense = std::max(0.0, monthlyExpense);
    if (c.monthlyExpense > 0) {
        // Holdings of 30000 and 15000 against 20000 a month last 2.25 months, which is thin;
        // exactly 3 months is not.
        c.months = (c.immediateAmount + c.shortTermAmount) / c.monthlyExpense;
        c.isThin = *c.months < LiquidityCushion::kThinMonths;
    }
    return c;
}

double averageMonthlyExpense(const std::vector<Expense>& expenses)
{
    const QDate today = TrClock::now().date();
    // The month may drop below 1 and roll back: in March it is -2, which means October of the
    // previous year.
    const QDateTime start = clampedMonthDay(today.year(), today.month() - 5, 1);
    QMap<QString, double> perMonth;
    for (const Expense& e : expenses)
        if (e.includeInTotal && e.date >= start)
            perMonth[monthKey(e.date.date())] += e.amount;
    if (perMonth.isEmpty())
        return 0;
    double sum = 0;
    for (const double amount : perMonth)
        sum += amount;
    // Months without an expense do not lower the average: 200 in one month and 400 in another give
    // 300, not 100.
    return sum / perMonth.size();
}

} // namespace rudo
