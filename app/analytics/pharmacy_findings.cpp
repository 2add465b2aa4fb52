/*
 * Turns the figures of one analysed period into ready-made Turkish sentences. The checks run from
 * top to bottom and append to one list, so the order of the blocks is the order the reader sees.
 * Amounts come from the analysis and the trends, which are only read here, while the limits come
 * partly from the settings and partly from fixed numbers in the conditions. The reconciliation
 * lines are fetched once because two checks depend on them: the first reports their gap, and the
 * third runs only when there are none.
 */
#include "analytics/pharmacy_findings.h"

#include "analytics/pharmacy_analysis.h"
#include "analytics/pharmacy_trends.h"
#include "core/tr_date.h"
#include "pharmacy_import/pharmacy_format.h"

#include <cmath>

namespace rudo {
namespace {

QString count(qsizetype n) { return QString::number(n); }

} // namespace

// The current day is a parameter, not read from the clock, so the recency test, the expiry limit
// and the due months all work from the same date.
QStringList pharmacyFindings(const PharmacyAnalysis& analysis, const PharmacyTrends& trends, const QDateTime& today)
{
    QStringList out;
    const PharmacySettings& s = analysis.settings();
    const PharmacyData& data = analysis.data();
    const std::vector<ReconcileLine> reconciliation = trends.reconciliation();

    // 1. A stock reconciliation gap above the threshold, while the period is recent.
    if (!reconciliation.empty() && reconciliation.back().label.startsWith(QLatin1String("Fark")) && data.periodTo
        && daysBetween(*data.periodTo, today) < 45) {
        const double gap = reconciliation.back().amount;
        // The limit is a percentage of the present stock value and must be exceeded: with stock
        // worth 200,000 and a setting of 2, a gap of 4,000 adds nothing and one of 4,001 does. The
        // sign is dropped for the test and only picks the wording below.
        if (std::abs(gap) > analysis.stockValue() * s.reconcileGapPct / 100) {
            out << QStringLiteral("Stok mutabakatında ") + tl(std::abs(gap)) + QLatin1Char(' ')
                       + (gap < 0 ? QStringLiteral("eksik") : QStringLiteral("fazla"))
                       + QStringLiteral(" var: eldeki stok, dönem başı sayımı ve kayıtlı hareketlerden beklenenden ")
                       + (gap < 0 ? QStringLiteral("az") : QStringLiteral("çok"))
                       + QStringLiteral(". Ayrıntı \"Stok mutabakatı\"nda; nedeni araştırılmalı.");
        }
    }

    // 2. Boxes expiring within the threshold (or already expired).
    if (trends.hasExpiry()) {
        // The limit is a month key, not a day, counted forward from the month of today.
        const QString limit = PharmacyTrends::ymAdd(monthKey(today), s.expiryMonths);
        const std::vector<ExpiringProduct> expiring = trends.expiringBy(limit);
        if (!expiring.empty()) {
            double units = 0;
            double value = 0;
            for (const ExpiringProduct& e : expiring) {
                units += e.units;
                value += e.value;
            }
            out << count(qsizetype(expiring.size())) + QStringLiteral(" ürünün miadı ")
                       + QString::number(s.expiryMonths) + QStringLiteral(" ay içinde doluyor ya da dolmuş (")
                       + formatUnits(units) + QStringLiteral(" kutu, ") + tl(value) + QStringLiteral(").");
        }
    }

    // 3. Purchases well above the cost of sales, when no reconciliation explains it.
    const bool purchased = !data.purchases.empty();
    // An existing reconciliation silences this check even when its gap was too small or its period
    // too old to be reported above.
    if (reconciliation.empty() && data.hasSales() && purchased) {
        const double cost = analysis.salesCost();
        // With a cost of 100,000, purchases of 104,000 stay within the five percent, while 106,000
        // adds the sentence with the full difference of 6,000, not just the part above the margin.
        if (analysis.purchaseTotal() - cost > 0.05 * cost) {
            out << QStringLiteral("Dönemde alım, satılan malın maliyetinden ") + tl(analysis.stockBuildUp())
                       + QStringLiteral(" fazla. Fark stok artışından, depoya iade ve takaslardan ya da eksik maliyet "
                                        "kaydından gelebilir.");
        }
    }

    // 4. Months whose dues stand out against the average monthly purchase.
    if (purchased) {
        const double average = analysis.averageMonthlyPurchase();
        for (const GroupTotal& g : analysis.upcomingDues(today)) {
            // Each month over the limit gets its own sentence. The test for a positive average
            // also protects the division below: 72,000 due against an average of 40,000 is printed
            // as 1,8.
            if (average > 0 && g.value > s.dueSpikeFactor * average) {
                out << monthLabel(g.label) + QStringLiteral(" ayında vadesi gelen alım ") + tl(g.value)
                           + QStringLiteral("; aylık ortalama alımın ")
                           + QString::number(g.value / average, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))
                           + QStringLiteral(" katı.");
            }
        }
    }

    // 5. Dead stock.
    const ProductList dead = analysis.deadStock();
    if (!dead.empty()) {
        double value = 0;
        for (const ProductStat* p : dead)
            value += p->stock * p->unitValue();
        out << count(qsizetype(dead.size())) + QStringLiteral(" ürün stokta duruyor ama dönemde hiç satılmamış (")
                   + tl(value) + QStringLiteral(").");
    }

    // 6. Over-stock.
    const ProductList over = analysis.overStock();
    if (!over.empty()) {
        double value = 0;
        // Only the boxes beyond the allowed stock are valued, not the whole stock of the product.
        for (const ProductStat* p : over)
            value += analysis.excessValue(*p);
        out << count(qsizetype(over.size())) + QStringLiteral(" üründe stok ")
                   + QString::number(std::llround(s.overStockMonths))
                   + QStringLiteral(" aylık satıştan fazla; fazlası ") + tl(value) + QStringLiteral(".");
    }

    // 7. Negative stock.
    const ProductList negative = analysis.negativeStock();
    if (!negative.empty()) {
        out << count(qsizetype(negative.size()))
                   + QStringLiteral(" üründe stok eksi görünüyor; giriş faturası işlenmemiş olabilir.");
    }

    // 8. Sales below cost.
    const ProductList losses = analysis.lossMakers();
    if (!losses.empty()) {
        double total = 0;
        // Profits are added with their sign, so losses of 120 and 30 reach the text as -150.
        for (const ProductStat* p : losses)
            total += p->profit;
        out << count(qsizetype(losses.size())) + QStringLiteral(" ürün dönemde zararına satılmış (toplam ") + tl(total)
                   + QStringLiteral(").");
    }

    // 9. Sales recorded without cost.
    const ProductList zeroCost = analysis.zeroCostSales();
    if (!zeroCost.empty()) {
        out << count(qsizetype(zeroCost.size()))
                   + QStringLiteral(" satılan ürünün maliyeti sıfır kayıtlı; kâr rakamı bu kadar şişkin.");
    }
    return out;
}

} // namespace rudo
