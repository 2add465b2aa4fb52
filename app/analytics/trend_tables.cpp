/*
 * Builds the tabs on sales trends, product classes, exchanges, expiry dates and stock
 * reconciliation from the lists that PharmacyTrends works out. PharmacyAnalysis supplies product
 * names, stock, settings and the period. The usual path is to fetch a list, find the largest value
 * for the bars, format one row per entry and move the rows into a sort and the sort into a tab.
 * Bucket is a shared carrier whose fields change meaning from list to list, so a field must be
 * read according to the call that filled it. Tabs without data are mostly left out.
 */
#include "analytics/trend_tables.h"

#include "analytics/pharmacy_trends.h"
#include "analytics/table_helpers.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "pharmacy_import/pharmacy_format.h"

namespace rudo {

using namespace tables;

namespace {

// Fits buckets that split sales into prescription and retail. The ABC summary keeps a class's
// whole turnover in rx, so that code reads rx directly.
double net(const Bucket& b) { return b.rx + b.retail; }
// Gross profit as a fraction of sales: prescriptions 600 plus retail 400 with cost 750 gives 0.25.
// Without sales ratio() makes it 0.
double margin(const Bucket& b) { return ratio(net(b) - b.cost, net(b)); }

// The product's name, else its key.
QString nameOf(const PharmacyAnalysis& a, const QString& key)
{
    // stat() may return null for a key found in the trends, so the pointer is tested before the
    // name is read.
    const ProductStat* p = a.stat(key);
    return p && !p->name.isEmpty() ? p->name : key;
}

// A product without statistics counts as stock 0, so in the rows it looks the same as one that is
// sold out.
double stockOf(const PharmacyAnalysis& a, const QString& key)
{
    const ProductStat* p = a.stat(key);
    return p ? p->stock : 0;
}

// Rows of buckets, newest (last) first.
template <typename Make>
std::vector<AnalysisRow> newestWithPrevious(const std::vector<Bucket>& buckets, Make make)
{
    // Hands make() a bucket and the next older one in the list. For 2022, 2023, 2024 the calls are
    // (2024, 2023), (2023, 2022) and (2022, null), so make() must accept a null pointer. "Older"
    // means the neighbour in the list, even if a period is missing between them.
    std::vector<AnalysisRow> rows;
    rows.reserve(buckets.size());
    for (auto it = buckets.rbegin(); it != buckets.rend(); ++it)
        rows.push_back(make(*it, it + 1 != buckets.rend() ? &*(it + 1) : nullptr));
    return rows;
}

// Zero gets a plus sign. The minus branch formats the absolute value so that kMinus is the one
// sign shown.
QString signedTl(double amount)
{
    return amount >= 0 ? QStringLiteral("+") + tl(amount) : kMinus + tl(std::abs(amount));
}

} // namespace

// Years and months are added in any case; weekdays and hours follow when they have something to
// show.
std::vector<AnalysisTab> salesTrendTabs(const PharmacyAnalysis& a, const PharmacyTrends& t)
{
    std::vector<AnalysisTab> tabs;
    const QString span = QStringLiteral("Ocak–") + trMonthName(t.lastFullMonth());

    // 1. Years, over the same span and whole.
    const std::vector<Bucket> sameSpan = t.years(true);
    // These totals include the unfinished last year in full, which is why they get their own sort
    // and their own bar scale.
    const std::vector<Bucket> fullYears = t.years();
    AnalysisTab years;
    years.title = QStringLiteral("Yıllar");
    years.note = QStringLiteral("Yıllar aynı aralıkla karşılaştırılır (") + span
                 + QStringLiteral(
                     "); son yıl bitmediği için tam yıl toplamı yanıltır. Tutarlar TL olduğundan artışın içinde "
                     "fiyat artışı da vardır; gerçek büyüme için kutu ve işlem sayısına bakın.");
    const double spanTop = largestAbs(sameSpan, net);
    years.sorts.push_back(AnalysisSort{
        span, newestWithPrevious(sameSpan, [&](const Bucket& b, const Bucket* p) {
            // Compares one field with the same field of the previous year, chosen by a member
            // pointer; the oldest year has no previous one and gets empty text. Net sales are a
            // sum rather than a field, so they are compared separately below.
            auto c = [p](double now, double Bucket::*field) { return p ? change(now, (*p).*field) : QString(); };
            const QString netChange = p ? change(net(b), net(*p)) : QString();
            return row(b.key + QStringLiteral("  ") + netChange,
                       QStringLiteral("reçeteli ") + tl(b.rx) + QLatin1Char(' ') + c(b.rx, &Bucket::rx)
                           + QStringLiteral(" · perakende ") + tl(b.retail) + QLatin1Char(' ')
                           + c(b.retail, &Bucket::retail) + QLatin1Char('\n') + formatUnits(b.units)
                           + QStringLiteral(" kutu ") + c(b.units, &Bucket::units) + QStringLiteral(" · ")
                           + formatUnits(b.count) + QStringLiteral(" işlem ") + c(b.count, &Bucket::count)
                           + QStringLiteral(" · brüt kâr ") + tl(net(b) - b.cost) + QStringLiteral(" (")
                           + pct(margin(b)) + QLatin1Char(')'),
                       tl(net(b)), share(net(b), spanTop));
        })});
    const double fullTop = largestAbs(fullYears, net);
    // The previous bucket is ignored on purpose: a percentage between an unfinished year and a
    // complete one would mislead.
    years.sorts.push_back(
        AnalysisSort{QStringLiteral("Tam yıl"), newestWithPrevious(fullYears, [&](const Bucket& b, const Bucket*) {
                         return row(b.key,
                                    QStringLiteral("reçeteli ") + tl(b.rx) + QStringLiteral(" · perakende ")
                                        + tl(b.retail) + QStringLiteral(" · ") + formatUnits(b.units)
                                        + QStringLiteral(" kutu · brüt kâr ") + tl(net(b) - b.cost),
                                    tl(net(b)), share(net(b), fullTop));
                     })});
    tabs.push_back(std::move(years));

    // 2. Months against the same month a year earlier.
    const std::vector<Bucket>& monthList = t.months();
    AnalysisTab months;
    months.title = QStringLiteral("Aylar");
    months.note = QStringLiteral("En yeni ay üstte. Yüzde, bir önceki yılın aynı ayına göre değişimdir.");
    const double netTop = largestAbs(monthList, net);
    // Boxes and money need separate scales, as the two sorts show different units.
    const double unitsTop = largestAbs(monthList, [](const Bucket& b) { return b.units; });
    // The neighbour in the list would be the previous month, so it is ignored and the same month a
    // year earlier is looked up by key. When there is none, an empty Bucket takes its place as the
    // base of the change.
    months.sorts.push_back(AnalysisSort{
        QStringLiteral("Ciro"), newestWithPrevious(monthList, [&](const Bucket& b, const Bucket*) {
            const Bucket before = t.previousYear(b.key).value_or(Bucket{});
            return row(monthLabel(b.key) + QStringLiteral("  ") + change(net(b), net(before)),
                       QStringLiteral("reçeteli ") + tl(b.rx) + QStringLiteral(" · perakende ") + tl(b.retail)
                           + QStringLiteral(" · ") + formatUnits(b.units) + QStringLiteral(" kutu · kâr ")
                           + tl(net(b) - b.cost) + QStringLiteral(" (") + pct(margin(b)) + QLatin1Char(')'),
                       tl(net(b)), share(net(b), netTop));
        })});
    // Same lookup as for turnover, but the change is in boxes, which price rises do not affect.
    months.sorts.push_back(
        AnalysisSort{QStringLiteral("Kutu"), newestWithPrevious(monthList, [&](const Bucket& b, const Bucket*) {
                         const Bucket before = t.previousYear(b.key).value_or(Bucket{});
                         return row(monthLabel(b.key) + QStringLiteral("  ") + change(b.units, before.units),
                                    formatUnits(b.count) + QStringLiteral(" işlem · ciro ") + tl(net(b)),
                                    formatUnits(b.units) + QStringLiteral(" kutu"), share(b.units, unitsTop));
                     })});
    tabs.push_back(std::move(months));

    // 3. Weekdays.
    const std::vector<Bucket> days = t.weekdayAverages();
    // The list can hold days without sales, so testing it for emptiness would not be enough; one
    // day with sales above 0 brings in the tab.
    if (std::any_of(days.begin(), days.end(), [](const Bucket& b) { return net(b) > 0; })) {
        AnalysisTab weekdays;
        weekdays.title = QStringLiteral("Haftanın günü");
        weekdays.note = QStringLiteral("Seçili dönemde o güne düşen ORTALAMA günlük ciro ve işlem.");
        const double top = largestAbs(days, net);
        AnalysisSort sort{QStringLiteral("Gün"), {}};
        // The days keep the order weekdayAverages() gives them instead of being reversed. The
        // counts are averages and may be fractional, so whole() rounds them: 41.6 becomes 42.
        for (const Bucket& b : days) {
            sort.rows.push_back(row(b.key,
                                    QStringLiteral("reçeteli ") + tl(b.rx) + QStringLiteral(" · perakende ")
                                        + tl(b.retail) + QStringLiteral(" · ") + whole(b.count)
                                        + QStringLiteral(" işlem"),
                                    tl(net(b)), share(net(b), top)));
        }
        weekdays.sorts.push_back(std::move(sort));
        tabs.push_back(std::move(weekdays));
    }

    // 4. Hours of the period end's year.
    const std::vector<Bucket> hours = t.hours();
    if (!hours.empty()) {
        // The period end may be unset; the note then starts without a year.
        const std::optional<QDateTime>& end = a.data().periodTo;
        AnalysisTab byHour;
        byHour.title = QStringLiteral("Saat");
        byHour.note = (end ? QString::number(end->date().year()) : QString())
                      + QStringLiteral(" yılında saat dilimine göre toplam işlem (reçete + perakende fişi).");
        // The bars follow the number of transactions, the value shown in the row; turnover appears
        // just in the subtitle.
        const double top = largestAbs(hours, [](const Bucket& b) { return b.count; });
        AnalysisSort sort{QStringLiteral("Saat"), {}};
        for (const Bucket& b : hours) {
            sort.rows.push_back(row(b.key, QStringLiteral("ciro ") + tl(net(b)),
                                    formatUnits(b.count) + QStringLiteral(" işlem"), share(b.count, top)));
        }
        byHour.sorts.push_back(std::move(sort));
        tabs.push_back(std::move(byHour));
    }
    return tabs;
}

// The ABC tab is added in any case, the three others when their lists have entries.
std::vector<AnalysisTab> productClassTabs(const PharmacyAnalysis& a, const PharmacyTrends& t)
{
    std::vector<AnalysisTab> tabs;
    const std::vector<Bucket> summary = t.abcSummary();
    double totalNet = 0;
    double totalStock = 0;
    // In the ABC summary rx is the turnover of a class and cost the value of its stock. The two
    // sums are the denominators of the shares: with classes at 800, 150 and 50, class A has 0.8 of
    // the turnover.
    for (const Bucket& b : summary) {
        totalNet += b.rx;
        totalStock += b.cost;
    }
    const PharmacySettings& s = a.settings();

    // 1. ABC classes.
    AnalysisTab abc;
    abc.title = QStringLiteral("ABC sınıfları");
    // The limits are percentages taken from the settings, so the explanation follows them when
    // they change. The Turkish case ending depends on how the number is read, hence
    // withNumberSuffix() rather than a fixed ending.
    abc.note = QStringLiteral("Ürünler dönem cirosuna göre dizilir: cironun ilk ")
               + withNumberSuffix(QLatin1Char('%') + whole(s.abcA), NumberSuffix::possessiveAccusative)
               + QStringLiteral(" getirenler A, ")
               + withNumberSuffix(QLatin1Char('%') + whole(s.abcB), NumberSuffix::dative)
               + QStringLiteral(
                   " kadar olanlar B, kalanı C. A sınıfı yok satılmamalı; C sınıfında stok tutmak para bağlar.");
    AnalysisSort overview{QStringLiteral("Özet"), {}};
    // The bar measures against the total, not against the largest class, so its length matches the
    // printed turnover share.
    for (const Bucket& b : summary) {
        overview.rows.push_back(
            row(b.key + QStringLiteral(" sınıfı · ") + whole(b.count) + QStringLiteral(" ürün"),
                QStringLiteral("ciro payı ") + pct(ratio(b.rx, totalNet)) + QStringLiteral(" · ") + formatUnits(b.units)
                    + QStringLiteral(" kutu · stok değeri ") + tl(b.cost) + QStringLiteral(" (stoğun ")
                    + withNumberSuffix(pct(ratio(b.cost, totalStock)), NumberSuffix::possessive) + QLatin1Char(')'),
                tl(b.rx), share(b.rx, totalNet)));
    }
    abc.sorts.push_back(std::move(overview));
    const std::optional<double> months = a.months();
    // Passes over the ABC list once for each class. The order inside a class stays that of abc(),
    // and a class without products still gets its sort, with no rows.
    for (const QChar cls : {QLatin1Char('A'), QLatin1Char('B'), QLatin1Char('C')}) {
        AnalysisSort sort{QString(cls) + QStringLiteral(" ürünleri"), {}};
        double top = 0;
        for (const AbcEntry& e : t.abc()) {
            if (e.cls != cls)
                continue;
            // The product pointer is used without a test, so an entry has to refer to an existing
            // product.
            const ProductStat& p = *e.product;
            // The first product met in the class sets the full bar. This relies on abc() listing
            // the highest turnover first; in another order later bars could exceed 1. The test
            // must come before the row is pushed.
            if (sort.rows.empty())
                top = p.netSales;
            QString subtitle = p.firm.isEmpty() ? p.type : p.firm + QStringLiteral(" · ") + p.type;
            subtitle += QStringLiteral(" · ") + formatUnits(p.soldUnits) + QStringLiteral(" kutu · stok ")
                        + formatUnits(p.stock);
            // Months the stock lasts at the period's average pace: 60 boxes sold in 12 months is 5
            // a month, so a stock of 30 gives "6,0 aylık". It is left out without a period length,
            // without sales, which would mean dividing by zero, and without stock.
            if (months && p.soldUnits > 0 && p.stock > 0)
                subtitle += QStringLiteral(" (") + oneDecimal(p.stock / (p.soldUnits / *months))
                            + QStringLiteral(" aylık)");
            sort.rows.push_back(row(p.name, subtitle, tl(p.netSales), share(p.netSales, top)));
        }
        abc.sorts.push_back(std::move(sort));
    }
    tabs.push_back(std::move(abc));

    // 2. Rising and falling products.
    const std::vector<MomentumEntry> momentum = t.momentum();
    if (!momentum.empty()) {
        // Dereferenced without a test, so momentum() must return entries only when trendEnd() has
        // a value.
        const QString end = *t.trendEnd();
        AnalysisTab moving;
        moving.title = QStringLiteral("Yükselen ve düşen");
        // Going back two months makes a window of three, counting both ends: with June as the end
        // it runs from April to June and is compared with January to March.
        moving.note = QStringLiteral("Kutu satışı: ") + monthLabel(PharmacyTrends::ymAdd(end, -2))
                      + QStringLiteral(" – ") + monthLabel(end)
                      + QStringLiteral(
                          " arası, ondan önceki üç ayla karşılaştırılır. İki dönemde toplam 12 kutudan az satan "
                          "ürünler alınmaz.");
        // Selects one direction and sorts its strongest movers to the front: the largest rise, or
        // the most negative change. A product with a change of exactly 0 lands in neither list.
        auto sortOf = [&](const QString& label, bool rising) {
            std::vector<MomentumEntry> list;
            for (const MomentumEntry& m : momentum) {
                if (rising ? m.change > 0 : m.change < 0)
                    list.push_back(m);
            }
            // The stable sort keeps products with equal change in the order of momentum().
            std::stable_sort(list.begin(), list.end(), [rising](const MomentumEntry& x, const MomentumEntry& y) {
                return rising ? x.change > y.change : x.change < y.change;
            });
            AnalysisSort sort{label, {}};
            for (const MomentumEntry& m : list) {
                // m.change is the stored figure used for sorting and for the warning, while
                // change() formats the text from the two box counts. Falling products are flagged,
                // and there is no bar.
                sort.rows.push_back(row(nameOf(a, m.key),
                                        QStringLiteral("önceki üç ay ") + formatUnits(m.before)
                                            + QStringLiteral(" kutu → son üç ay ") + formatUnits(m.after)
                                            + QStringLiteral(" kutu · stok ") + formatUnits(stockOf(a, m.key)),
                                        change(m.after, m.before), std::nullopt, m.change < 0));
            }
            return sort;
        };
        moving.sorts.push_back(sortOf(QStringLiteral("Yükselenler"), true));
        moving.sorts.push_back(sortOf(QStringLiteral("Düşenler"), false));
        tabs.push_back(std::move(moving));
    }

    // 3. Seasonal products.
    const std::vector<SeasonalProduct> seasonal = t.seasonal();
    if (!seasonal.empty()) {
        AnalysisTab tab;
        tab.title = QStringLiteral("Mevsimlik");
        tab.note = QStringLiteral(
            "Son iki yılda satışının yarıdan fazlası aynı üç aya düşen ürünler. Sezon öncesi alım, "
            "sezon sonrası stok eritme için.");
        AnalysisSort sort{QStringLiteral("Kutu"), {}};
        for (const SeasonalProduct& p : seasonal) {
            // The share serves as text and as bar without scaling, so a product with 0.62 of its
            // sales in the season fills 62 % of the bar.
            sort.rows.push_back(row(nameOf(a, p.key),
                                    QStringLiteral("sezon ") + p.window + QStringLiteral(" · iki yılda ")
                                        + formatUnits(p.units) + QStringLiteral(" kutu · stok ")
                                        + formatUnits(stockOf(a, p.key)),
                                    pct(p.share), p.share));
        }
        tab.sorts.push_back(std::move(sort));
        tabs.push_back(std::move(tab));
    }

    // 4. Rare sellers.
    const std::vector<RareSeller> rare = t.rareSellers();
    if (!rare.empty()) {
        AnalysisTab tab;
        tab.title = QStringLiteral("Nadir satan");
        tab.note = QStringLiteral(
            "Stokta duran ve son 12 ayın en çok üçünde satılmış ürünler; stok değeri büyükten küçüğe.");
        AnalysisSort sort{QStringLiteral("Stok değeri"), {}};
        // Nothing is sorted here; the order promised in the note has to come from rareSellers().
        for (const RareSeller& r : rare) {
            // Kept as a pointer because stock and stock value are both needed; a product without
            // statistics shows 0 for both.
            const ProductStat* p = a.stat(r.key);
            sort.rows.push_back(row(nameOf(a, r.key),
                                    QStringLiteral("12 ayda ") + QString::number(r.activeMonths)
                                        + QStringLiteral(" ay satıldı, ") + formatUnits(r.units)
                                        + QStringLiteral(" kutu · stok ") + formatUnits(p ? p->stock : 0),
                                    tl(p ? p->stockValue() : 0)));
        }
        tab.sorts.push_back(std::move(sort));
        tabs.push_back(std::move(tab));
    }
    return tabs;
}

std::vector<AnalysisTab> transferTabs(const PharmacyAnalysis& a, const PharmacyTrends& t)
{
    std::vector<AnalysisTab> tabs;
    // The bar shows the volume moved and the value shows the balance. Taken 300 and given 200
    // gives "+" with 100 and a bar of 500 against the busiest bucket, so an even exchange can have
    // a long bar beside a zero balance.
    auto flowRows = [](const std::vector<Bucket>& buckets, bool monthTitles) {
        const double top = largestAbs(buckets, [](const Bucket& b) { return b.taken + b.given; });
        return newestWithPrevious(buckets, [&](const Bucket& b, const Bucket*) {
            return row(monthTitles ? monthLabel(b.key) : b.key,
                       QStringLiteral("alınan ") + tl(b.taken) + QStringLiteral(" · verilen ") + tl(b.given),
                       signedTl(b.taken - b.given), share(b.taken + b.given, top));
        });
    };

    // 1. and 2. Exchanges by year and by month.
    const std::vector<Bucket>& months = t.transferMonths();
    // The monthly list decides for both tabs, so the yearly and monthly views appear together or
    // not at all.
    if (!months.empty()) {
        AnalysisTab years;
        years.title = QStringLiteral("Takas (yıllar)");
        years.note = QStringLiteral("Sağdaki tutar net durumdur: artı, verdiğinizden fazla aldınız; eksi, aldığınızdan "
                                    "fazla verdiniz.");
        years.sorts.push_back(AnalysisSort{QStringLiteral("Yıl"), flowRows(t.transferYears(), false)});
        tabs.push_back(std::move(years));
        AnalysisTab byMonth;
        byMonth.title = QStringLiteral("Takas (aylar)");
        byMonth.sorts.push_back(AnalysisSort{QStringLiteral("Ay"), flowRows(months, true)});
        tabs.push_back(std::move(byMonth));
    }

    // 3. Exchanged products of the period.
    const std::vector<Bucket> products = t.transferProducts();
    // Products without a positive amount on either side would pass neither filter below and leave
    // two empty sorts, so the tab is skipped.
    if (std::any_of(products.begin(), products.end(), [](const Bucket& b) { return b.given > 0 || b.taken > 0; })) {
        AnalysisTab tab;
        tab.title = QStringLiteral("Takas ürünleri");
        tab.note = QStringLiteral(
            "Seçili dönemde. Çok verdiğiniz ürün stokta fazla tutuluyor, çok aldığınız ürün eksik "
            "tutuluyor olabilir.");
        // The member pointer picks the amount to filter, rank and show. In these buckets count is
        // the number of boxes given and units the number taken. A product exchanged in both
        // directions appears in both sorts.
        auto sortBy = [&](const QString& label, double Bucket::*measure, bool given) {
            std::vector<Bucket> list;
            for (const Bucket& b : products) {
                if (b.*measure > 0)
                    list.push_back(b);
            }
            std::stable_sort(list.begin(), list.end(),
                             [measure](const Bucket& x, const Bucket& y) { return x.*measure > y.*measure; });
            // Read after sorting, when the front is the largest amount. The emptiness test is
            // needed because front() on an empty vector is undefined.
            const double top = list.empty() ? 0 : list.front().*measure;
            AnalysisSort sort{label, {}};
            for (const Bucket& b : list) {
                // The side being ranked is named first in the subtitle.
                const QString subtitle = given ? formatUnits(b.count) + QStringLiteral(" kutu verildi · ")
                                                     + formatUnits(b.units) + QStringLiteral(" kutu alındı")
                                               : formatUnits(b.units) + QStringLiteral(" kutu alındı · ")
                                                     + formatUnits(b.count) + QStringLiteral(" kutu verildi");
                sort.rows.push_back(row(nameOf(a, b.key), subtitle, tl(b.*measure), share(b.*measure, top)));
            }
            return sort;
        };
        tab.sorts.push_back(sortBy(QStringLiteral("En çok verilen"), &Bucket::given, true));
        tab.sorts.push_back(sortBy(QStringLiteral("En çok alınan"), &Bucket::taken, false));
        tabs.push_back(std::move(tab));
    }

    // 4. Outgoing invoices.
    const std::vector<Bucket> parties = t.outInvoiceParties();
    if (!parties.empty()) {
        AnalysisTab tab;
        tab.title = QStringLiteral("Çıkış faturaları");
        tab.note = QStringLiteral(
            "Seçili dönemde depo ve firmalara kestiğiniz faturalar. \"Takas/geçiş\" yazan muhataba çıkan mallar "
            "eczanenin alım–satımı sayılmaz: kârlılığa girmez, o malların alım faturaları da alım toplamından düşülür. "
            "Depo dışındaki muhataplar \"Diğer\" altında toplanır.");
        AnalysisSort byParty{QStringLiteral("Muhatap"), {}};
        // front() is valid because the list was just found not to be empty. As the full bar it
        // relies on outInvoiceParties() putting the largest amount first, since nothing is sorted
        // here.
        const double top = parties.front().given;
        for (const Bucket& b : parties) {
            byParty.rows.push_back(
                row(b.key,
                    (b.passThrough ? QStringLiteral("Takas/geçiş: kârlılık ve alım–satım dışında · ") : QString())
                        + formatUnits(b.units) + QStringLiteral(" kutu · ") + whole(b.count)
                        + QStringLiteral(" ürün-ay satırı"),
                    tl(b.given), share(b.given, top)));
        }
        tab.sorts.push_back(std::move(byParty));
        // Takes the list by value so that it can sort its own vector; the callers hand over a
        // temporary or a moved list. Unlike the exchange sorts it keeps entries whose amount is 0.
        auto productSort = [&](const QString& label, std::vector<Bucket> list) {
            std::stable_sort(list.begin(), list.end(),
                             [](const Bucket& x, const Bucket& y) { return x.given > y.given; });
            const double first = list.empty() ? 0 : list.front().given;
            AnalysisSort sort{label, {}};
            for (const Bucket& b : list) {
                sort.rows.push_back(row(nameOf(a, b.key), formatUnits(b.units) + QStringLiteral(" kutu"), tl(b.given),
                                        share(b.given, first)));
            }
            return sort;
        };
        std::vector<Bucket> passThrough = t.outInvoiceProducts(true);
        // The pass-through sort appears only when there are such products, while the sort of the
        // other products is added even when empty.
        if (!passThrough.empty())
            tab.sorts.push_back(productSort(QStringLiteral("Takas/geçiş ürünleri"), std::move(passThrough)));
        tab.sorts.push_back(productSort(QStringLiteral("Diğer ürünler"), t.outInvoiceProducts(false)));
        tabs.push_back(std::move(tab));
    }
    return tabs;
}

std::vector<AnalysisTab> expiryTabs(const PharmacyAnalysis& a, const PharmacyTrends& t, const QDateTime& now)
{
    // Months are compared as text below, which requires keys whose alphabetical order is also
    // their order in time, as with "2024-09" before "2024-10".
    const QString current = monthKey(now);
    // The month passed on is an upper limit, so the lists overlap: what expires within 3 months is
    // also within 6 and 12. In November a reach of 3 months goes up to February of the next year.
    auto products = [&](const QString& label, int monthsAhead) {
        AnalysisSort sort{label, {}};
        for (const ExpiringProduct& e : t.expiringBy(PharmacyTrends::ymAdd(current, monthsAhead))) {
            // Strictly earlier months count as past; boxes expiring in the current month are
            // listed without the warning.
            const bool past = e.month < current;
            sort.rows.push_back(row(nameOf(a, e.key),
                                    formatUnits(e.units) + QStringLiteral(" kutu · en yakın miad ")
                                        + monthLabel(e.month) + (past ? QStringLiteral(" (GEÇMİŞ)") : QString()),
                                    tl(e.value), std::nullopt, past));
        }
        return sort;
    };
    AnalysisTab byProduct;
    byProduct.title = QStringLiteral("Ürünler");
    byProduct.note = QStringLiteral(
        "Karekodu stokta görünen kutulardan. Karekodsuz ürünler (itriyat, takviye, medikal) bu "
        "listede yoktur. Değer son alış fiyatıyladır.");
    byProduct.sorts.push_back(products(QStringLiteral("3 ay içinde"), 3));
    byProduct.sorts.push_back(products(QStringLiteral("6 ay içinde"), 6));
    byProduct.sorts.push_back(products(QStringLiteral("12 ay içinde"), 12));

    const std::vector<Bucket> months = t.expiryMonths();
    // Here cost is the value of the boxes expiring in a month, and it sets the bar scale.
    const double top = largestAbs(months, [](const Bucket& b) { return b.cost; });
    AnalysisTab byMonth;
    byMonth.title = QStringLiteral("Aylara göre");
    AnalysisSort sort{QStringLiteral("Miad ayı"), {}};
    // The months stay in the order of expiryMonths(), without the newest-first reversal of the
    // sales tables. Months before the current one are flagged.
    for (const Bucket& b : months) {
        sort.rows.push_back(
            row(monthLabel(b.key),
                formatUnits(b.units) + QStringLiteral(" kutu · ") + whole(b.count) + QStringLiteral(" ürün"),
                tl(b.cost), share(b.cost, top), b.key < current));
    }
    byMonth.sorts.push_back(std::move(sort));
    return {std::move(byProduct), std::move(byMonth)};
}

std::vector<AnalysisTab> reconciliationTabs(const PharmacyTrends& t)
{
    AnalysisTab tab;
    tab.title = QStringLiteral("Mutabakat");
    tab.note = QStringLiteral(
        "Dönem başı sayımından bugüne stok hareketi, maliyet değeriyle. \"Fark\" sıfıra yakın olmalı; büyük eksi fark "
        "kayda girmemiş çıkışı (miad imhası, fire, sayım eksiği), büyük artı fark kayda girmemiş girişi ya da maliyeti "
        "eksik yazılmış satışı gösterir. Eldeki stok bugünkü stoktur; geçmiş bir yıl seçiliyken son iki satır anlamlı "
        "değildir.");
    AnalysisSort sort{QStringLiteral("Hareket"), {}};
    for (const ReconcileLine& line : t.reconciliation()) {
        // The warning depends on the label beginning with "Fark", so renaming that line in
        // reconciliation() would silently switch it off. Differences up to 1 TL pass as rounding:
        // −0.4 is not flagged, while −350 and +350 both are.
        sort.rows.push_back(row(line.label, line.note, tl(line.amount), std::nullopt,
                                line.label.startsWith(QLatin1String("Fark")) && std::abs(line.amount) > 1));
    }
    tab.sorts.push_back(std::move(sort));
    return {std::move(tab)};
}

} // namespace rudo
