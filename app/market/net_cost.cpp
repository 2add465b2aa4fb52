/*
 * Works out what one received box really costs under several purchase conditions, and which
 * condition is cheapest. compareNetCosts() runs netUnitCost() on each, which validates first and
 * throws on a broken rule. parseMf() is the separate step that turns typed free-goods text into
 * the two counts.
 */
#include "market/net_cost.h"

#include "core/app_errors.h"

#include <QRegularExpression>

#include <cmath>

namespace rudo {

double NetCostComparison::differenceRatio(int i) const
{
    // at() throws for an index outside results, which includes a comparison that is still empty.
    const double cheapest = results.at(std::size_t(cheapestIndex)).netCost;
    return (results.at(std::size_t(i)).netCost - cheapest) / cheapest;
}

std::optional<std::pair<qint64, qint64>> parseMf(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            compact.append(c);
    if (compact.isEmpty())
        return std::pair<qint64, qint64>{1, 0};
    // Only ASCII digits pass, without a sign, so "10 + 2" gives (10, 2) and "-1+2" gives none.
    // "0+5" does parse; validatePurchaseCondition() rejects it later.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)\\+([0-9]+)$"));
    const QRegularExpressionMatch m = pattern.match(compact);
    if (!m.hasMatch())
        return std::nullopt;
    // After the pattern has matched, the conversion can only fail on a number beyond 64 bits.
    bool okPaid = false;
    bool okFree = false;
    const qint64 paid = m.capturedView(1).toLongLong(&okPaid, 10);
    const qint64 free = m.capturedView(2).toLongLong(&okFree, 10);
    if (!okPaid || !okFree)
        return std::nullopt;
    return std::pair<qint64, qint64>{paid, free};
}

std::optional<QString> validatePurchaseCondition(const PurchaseCondition& c)
{
    // The finite check also turns away NaN and infinity.
    if (!std::isfinite(c.price) || !(c.price > 0))
        return QStringLiteral("Birim fiyat 0'dan büyük olmalı.");
    if (c.paid < 1)
        return QStringLiteral("Mal fazlasında bedelli adet (a+b'nin a'sı) en az 1 olmalı.");
    if (c.free < 0)
        return QStringLiteral("Mal fazlası adedi eksi olamaz.");
    if (!std::isfinite(c.discount) || c.discount < 0 || c.discount >= 100)
        return QStringLiteral("İskonto 0 ile 100 arasında olmalı.");
    if (c.termDays < 0)
        return QStringLiteral("Vade eksi olamaz.");
    return std::nullopt;
}

NetCostResult netUnitCost(const PurchaseCondition& c, std::optional<double> monthlyRate)
{
    if (const std::optional<QString> message = validatePurchaseCondition(c))
        throw ArgumentError(*message);
    NetCostResult r;
    r.discountedPrice = c.price * (1 - c.discount / 100);
    // In doubles: a + b of two huge counts must not overflow.
    const double paid = double(c.paid);
    // A price of 100 less 10% is 90; for 10+2 it becomes 10 * 90 / 12 = 75. At 3% a month over 60
    // days the next step gives 75 / 1.06, about 70.75.
    r.afterFreeGoods = paid * r.discountedPrice / (paid + double(c.free));
    if (monthlyRate && std::isfinite(*monthlyRate) && *monthlyRate > 0)
        r.netCost = r.afterFreeGoods / (*monthlyRate / 100 * double(c.termDays) / 30 + 1);
    else
        r.netCost = r.afterFreeGoods;
    return r;
}

NetCostComparison compareNetCosts(const std::vector<PurchaseCondition>& conditions, std::optional<double> monthlyRate)
{
    if (conditions.empty())
        throw ArgumentError(QStringLiteral("En az bir koşul gerekli."));
    NetCostComparison out;
    out.results.reserve(conditions.size());
    for (const PurchaseCondition& c : conditions)
        out.results.push_back(netUnitCost(c, monthlyRate));
    // The strict comparison leaves the first of equal costs as the cheapest.
    for (std::size_t i = 1; i < out.results.size(); ++i)
        if (out.results[i].netCost < out.results[std::size_t(out.cheapestIndex)].netCost)
            out.cheapestIndex = int(i);
    return out;
}

} // namespace rudo
