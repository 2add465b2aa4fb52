/*
 * Turns finished profit, cash and credit figures into tabs of ready-made text rows. The profit
 * builder lays out one calculation from top to bottom and drops the steps that lack expenses or a
 * period. The cash and credit builders take monthly and yearly buckets, find the largest amount in
 * a list first, then make the rows with bars measured against it. No state is kept between calls,
 * and the amounts are formatted here, so callers get strings and bar fractions rather than
 * numbers.
 */
#include "analytics/profit_cash_tables.h"

#include "analytics/pharmacy_profit.h"
#include "analytics/pharmacy_trends.h"
#include "analytics/table_helpers.h"
#include "pharmacy_import/pharmacy_format.h"

#include <algorithm>
#include <cmath>

namespace rudo {

using namespace tables;

namespace {

// Starts from 0, so an empty list gives 0, for which share() returns no bar instead of dividing by
// zero. The measure has to return a double, because std::max needs both arguments to have one
// type.
template <typename Measure>
double largest(const std::vector<Bucket>& buckets, Measure measure)
{
    double top = 0;
    for (const Bucket& b : buckets)
        top = std::max(top, measure(b));
    return top;
}

// The card share is taken of cash plus card, not of the whole retail amount. With retail 1000,
// cash 600 and card 350 it is 350 / 950, about 37 %, and the remaining 50 is shown as "diğer".
AnalysisRow cashRow(const QString& title, const Bucket& b, double top)
{
    const double rest = b.retail - b.cash - b.card;
    // Remainders under 1 TL in either direction are treated as rounding and left out; a larger
    // negative remainder is still shown.
    const QString other = std::abs(rest) >= 1 ? QStringLiteral(" · diğer ") + tl(rest) : QString();
    return row(title,
               QStringLiteral("nakit ") + tl(b.cash) + QStringLiteral(" · kart ") + tl(b.card)
                   + QStringLiteral(" (kart payı ") + pct(ratio(b.card, b.cash + b.card)) + QStringLiteral(")") + other
                   + QStringLiteral(" · ") + formatUnits(b.count) + QStringLiteral(" fiş"),
               tl(b.retail), share(b.retail, top));
}

// In credit buckets units holds the number of slips for credit given, and count the number of
// collection slips. Given 500 and collected 300 shows "+" with 200 and a warning; the reverse
// shows a minus with 200 and no warning. In both cases the bar uses 500, the larger side.
AnalysisRow creditRow(const QString& title, const Bucket& b, double top)
{
    const double d = b.given - b.taken;
    // The amount behind kMinus goes through std::abs, otherwise the text would carry two signs.
    return row(title,
               QStringLiteral("verilen ") + tl(b.given) + QStringLiteral(" (") + formatUnits(b.units)
                   + QStringLiteral(" fiş) · tahsil edilen ") + tl(b.taken) + QStringLiteral(" (")
                   + formatUnits(b.count) + QStringLiteral(" fiş)"),
               d >= 0 ? QStringLiteral("+") + tl(d) : kMinus + tl(std::abs(d)), share(std::max(b.given, b.taken), top),
               b.given > b.taken);
}

// Rows newest first.
template <typename Make>
std::vector<AnalysisRow> newestFirst(const std::vector<Bucket>& buckets, Make make)
{
    // The buckets must come in oldest first: the list is simply walked backwards and no keys are
    // compared.
    std::vector<AnalysisRow> rows;
    rows.reserve(buckets.size());
    for (auto it = buckets.rbegin(); it != buckets.rend(); ++it)
        rows.push_back(make(*it));
    return rows;
}

} // namespace

std::vector<AnalysisTab> profitTabs(const NetProfit& p)
{
    // Decides the note and the rows together. Without expenses the net profit would just repeat
    // the gross profit, so the statement stops after the gross line. The flag also keeps the
    // divisor of the category bars above 0.
    const bool hasExpenses = p.expenses > 0;
    AnalysisTab tab;
    tab.title = QStringLiteral("Net kâr");
    tab.note = hasExpenses
                   ? QStringLiteral(
                       "Brüt kâr satış verisinden, giderler Masraf İşlemleri'nden. Yalnız seçili dönemin giderleri "
                       "alınır; takas/geçiş malları hesap dışıdır. Vergi öncesi rakamdır.")
                   : QStringLiteral(
                       "Bu dönem için Masraf İşlemleri'nde gider kaydı yok; net kâr ve başabaş hesaplanamıyor. Kira, "
                       "personel, vergi, fatura ve diğer giderleri Dodoz Odiroze → Masraf İşlemleri'ne girin.");
    std::vector<AnalysisRow> rows;
    rows.push_back(row(QStringLiteral("Net satış"), {}, tl(p.netSales)));
    rows.push_back(row(QStringLiteral("Brüt kâr"), QStringLiteral("kâr oranı ") + pct(ratio(p.grossProfit, p.netSales)),
                       tl(p.grossProfit)));
    if (hasExpenses) {
        // Without a period there is no monthly figure to show.
        const bool perMonth = p.months > 0;
        rows.push_back(row(kMinus + QStringLiteral(" Giderler"),
                           perMonth ? QStringLiteral("ayda ortalama ") + tl(p.expenses / p.months) : QString(),
                           tl(p.expenses)));
        // The bar is the category's part of the total expenses, so 30 000 out of 120 000 fills a
        // quarter. The leading spaces indent the lines under the expenses row.
        for (const auto& [category, amount] : p.expenseLines)
            rows.push_back(row(QStringLiteral("    ") + category, {}, tl(amount), amount / p.expenses));
        // May be negative: gross profit 90 000 with expenses 120 000 gives −30 000, and the row is
        // flagged. ratio() turns the rate into 0 when there were no sales.
        const double net = p.grossProfit - p.expenses;
        rows.push_back(row(QStringLiteral("= Net kâr"), QStringLiteral("net kâr oranı ") + pct(ratio(net, p.netSales)),
                           tl(net), std::nullopt, net < 0));
        if (perMonth) {
            const double monthly = p.netSales / p.months;
            rows.push_back(row(QStringLiteral("Aylık ortalama ciro"), {}, tl(monthly)));
            // Break-even may have no value, and then its row is left out. The warning compares
            // monthly averages: 80 000 in sales against a break-even of 100 000 is flagged, while
            // meeting it exactly is not.
            if (const std::optional<double> breakEven = p.breakEvenMonthlySales()) {
                rows.push_back(row(QStringLiteral("Başabaş aylık ciro"),
                                   QStringLiteral("giderleri karşılamak için gereken ciro"), tl(*breakEven),
                                   std::nullopt, monthly < *breakEven));
            }
            // A margin of exactly 0 still counts as covering the expenses, in the subtitle as well
            // as in the warning.
            if (const std::optional<double> margin = p.safetyMargin()) {
                rows.push_back(row(QStringLiteral("Güvenlik payı"),
                                   *margin >= 0 ? QStringLiteral("ciro bu kadar düşse de zarar edilmez")
                                                : QStringLiteral("ciro başabaşın altında"),
                                   pct(*margin), std::nullopt, *margin < 0));
            }
        }
    }
    // Stands outside the expenses block, so the receivable is listed even when no net profit can
    // be worked out. The test is for presence, so a known amount of 0 also gets its row.
    if (p.sgkReceivable) {
        rows.push_back(row(QStringLiteral("SGK'dan bekleyen alacak"),
                           QStringLiteral("SGK Alacaklarım'dan; kâra girmez, nakit için bilgi"), tl(*p.sgkReceivable)));
    }
    tab.sorts.push_back(AnalysisSort{QStringLiteral("Hesap"), std::move(rows)});
    return {std::move(tab)};
}

std::vector<AnalysisTab> cashTabs(const PharmacyTrends& trends)
{
    // The absolute value lets a month whose returns exceed its sales take part in the scale.
    auto retail = [](const Bucket& b) { return std::abs(b.retail); };
    const std::vector<Bucket>& months = trends.cashMonths();
    const std::vector<Bucket> years = trends.cashYears();
    // Months and years are scaled separately; against a yearly total the monthly bars would all
    // shrink to stubs.
    const double monthTop = largest(months, retail);
    const double yearTop = largest(years, retail);

    AnalysisTab byMonth;
    byMonth.title = QStringLiteral("Aylar");
    byMonth.note = QStringLiteral(
        "Perakende (elden) satış tahsilatı. \"Diğer\", nakit ve kart dışında kalan tutardır "
        "(veresiye, havale, yuvarlama). Reçeteli satışta hastanın ödediği pay bu tabloya dahil "
        "değildir.");
    // The lambda captures locals by reference, which holds because newestFirst() calls it for the
    // rows before it returns. Month keys pass through monthLabel(), whereas year keys are shown as
    // they are.
    byMonth.sorts.push_back(AnalysisSort{QStringLiteral("Ay"), newestFirst(months, [&](const Bucket& b) {
                                             return cashRow(monthLabel(b.key), b, monthTop);
                                         })});

    AnalysisTab byYear;
    byYear.title = QStringLiteral("Yıllar");
    byYear.sorts.push_back(AnalysisSort{
        QStringLiteral("Yıl"), newestFirst(years, [&](const Bucket& b) { return cashRow(b.key, b, yearTop); })});
    return {std::move(byMonth), std::move(byYear)};
}

std::vector<AnalysisTab> creditTabs(const PharmacyTrends& trends)
{
    // Has to stay the same measure as the bar in creditRow(), so that the busiest bucket gets a
    // full bar and none goes beyond it.
    auto flow = [](const Bucket& b) { return std::max(b.given, b.taken); };
    const std::vector<Bucket>& months = trends.creditMonths();
    const std::vector<Bucket> years = trends.creditYears();
    const double monthTop = largest(months, flow);
    const double yearTop = largest(years, flow);
    const QString note = QStringLiteral(
        "Verilen: satışta hastanın ödemesi gereken tutardan nakit ve kartla ödenmeyen kısım (reçeteli + perakende). "
        "Tahsil edilen: sonradan kesilen tahsilat fişleri. Sağdaki tutar o dönemde açık hesabın ne kadar arttığı (+, "
        "kırmızı) ya da azaldığıdır (−). Dönem öncesinden gelen bakiye bu tabloda yoktur; kişi bilgisi alınmaz.");

    AnalysisTab byMonth;
    byMonth.title = QStringLiteral("Veresiye (aylar)");
    byMonth.note = note;
    byMonth.sorts.push_back(AnalysisSort{QStringLiteral("Ay"), newestFirst(months, [&](const Bucket& b) {
                                             return creditRow(monthLabel(b.key), b, monthTop);
                                         })});

    AnalysisTab byYear;
    byYear.title = QStringLiteral("Veresiye (yıllar)");
    byYear.note = note;
    byYear.sorts.push_back(AnalysisSort{
        QStringLiteral("Yıl"), newestFirst(years, [&](const Bucket& b) { return creditRow(b.key, b, yearTop); })});
    return {std::move(byMonth), std::move(byYear)};
}

} // namespace rudo
