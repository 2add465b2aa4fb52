/*
 * Turns a pharmacy analysis into the texts of its tables: tabs for stock, sales, purchases,
 * depots, bought-versus-sold balance, idle goods and data issues, each holding one or more sort
 * orders with finished rows. The tab functions take product lists or group totals from the
 * analysis and pass them, with small callbacks for number, text and subtitle, to rankRows or
 * groupRows. rankRows does the sorting itself, while groupRows keeps the order it is given, so its
 * callers settle that first. The callbacks run before those two return, which is why they may
 * capture locals and the analysis by reference.
 */
#include "analytics/product_tables.h"

#include "analytics/table_helpers.h"
#include "pharmacy_import/pharmacy_format.h"

namespace rudo {

using namespace tables;

namespace {

using Measure = std::function<double(const ProductStat&)>;
using Text = std::function<QString(const ProductStat&)>;

// Builds the grey detail text in the fixed order firm, type, barcode, extra. Empty firm, barcode
// or extra parts are left out so that no doubled separator appears: without a firm, type "X" and
// barcode "123" give "X · 123".
QString sub(const ProductStat& p, const QString& extra)
{
    QStringList parts;
    if (!p.firm.isEmpty())
        parts << p.firm;
    parts << p.type;
    if (!p.barcode.isEmpty())
        parts << p.barcode;
    if (!extra.isEmpty())
        parts << extra;
    return parts.join(QStringLiteral(" · "));
}

// Months of sales the stock covers; absent without a period, sales or stock.
std::optional<double> cover(const PharmacyAnalysis& a, const ProductStat& p)
{
    const std::optional<double> months = a.months();
    // Rules out the absent period before it is dereferenced, and zero or negative sales before
    // they become a divisor. Zero or negative stock has no meaningful duration either.
    if (!months || p.soldUnits <= 0 || p.stock <= 0)
        return std::nullopt;
    // Stock divided by the average monthly sale: 60 boxes sold in 3 months is 20 a month, so a
    // stock of 50 covers 2.5 months.
    return p.stock / (p.soldUnits / *months);
}

QString boxes(double units) { return formatUnits(units) + QStringLiteral(" kutu"); }

AnalysisTab tab(const QString& title, std::optional<QString> note, std::vector<AnalysisSort> sorts)
{
    return AnalysisTab{title, std::move(note), std::move(sorts)};
}

} // namespace

// The list is taken by value because it is sorted in place; only the pointers are copied, the
// products stay where they are. The measure decides order and bar length, the text callback only
// what is printed, so the two must describe the same quantity. Pass ascending for lists of
// negative values, where the lowest number is the most important one.
std::vector<AnalysisRow> rankRows(ProductList products, const Measure& measure, const Text& text, bool ascending,
                                  const Text& extra, bool warn)
{
    // The stable sort leaves products with equal measures in the order the list arrived in, so
    // repeated calls give the same table. The comparison has to stay strict: with >= or <=, equal
    // products would each come before the other, which std::stable_sort does not allow.
    std::stable_sort(products.begin(), products.end(), [&](const ProductStat* x, const ProductStat* y) {
        return ascending ? measure(*x) < measure(*y) : measure(*x) > measure(*y);
    });
    // After sorting, the first product sets the scale of the bars. The absolute value makes this
    // work for losses and negative stock too: −40 and −10 sorted ascending give a top of 40, and
    // the rows are measured as 40 and 10 against it. An empty list has no front to read, hence the
    // zero.
    const double top = products.empty() ? 0 : std::abs(measure(*products.front()));
    std::vector<AnalysisRow> rows;
    rows.reserve(products.size());
    for (const ProductStat* p : products) {
        // The extra callback may be an empty std::function, as in the negative stock table;
        // calling it unchecked would throw std::bad_function_call.
        rows.push_back(
            row(p->name, sub(*p, extra ? extra(*p) : QString()), text(*p), share(std::abs(measure(*p)), top), warn));
    }
    return rows;
}

// Makes one row per group in the order given, with the detail callback's text extended by the
// group's percentage of the whole. The first pass over the groups is needed because both the
// percentage and the bar depend on totals of the full list.
std::vector<AnalysisRow> groupRows(const std::vector<GroupTotal>& groups,
                                   const std::function<QString(const GroupTotal&)>& detail, bool monthLabels)
{
    double sum = 0;
    // Starts at zero, so negative groups never set the bar scale; they still count in the sum.
    double max = 0;
    for (const GroupTotal& g : groups) {
        sum += g.value;
        max = std::max(max, g.value);
    }
    std::vector<AnalysisRow> rows;
    rows.reserve(groups.size());
    for (const GroupTotal& g : groups) {
        QString subtitle = detail(g);
        // Groups that cancel out or are all zero have no percentage, and the division is skipped.
        // Otherwise a group of 30 in a sum of 120 gets 30 / 120 * 100 = 25.
        if (sum != 0)
            subtitle += QStringLiteral(" · pay %") + oneDecimal(g.value / sum * 100);
        // With monthLabels the label is a month key and is made readable only here, after the
        // detail callback has seen the raw key. The dues table relies on that for its lookup.
        rows.push_back(row(monthLabels ? monthLabel(g.label) : g.label, subtitle, tl(g.value), share(g.value, max)));
    }
    return rows;
}

// The product tab ranks the same stock list twice, by value and by boxes, and each order shows the
// other figure in its subtitle.
std::vector<AnalysisTab> stockTabs(const PharmacyAnalysis& a)
{
    auto value = [](const ProductStat& p) { return p.stockValue(); };
    auto units = [](const ProductStat& p) { return p.stock; };
    return {
        tab(QStringLiteral("Türe göre"),
            QStringLiteral("Stok değeri son alış fiyatıyla; alışı bilinmeyen ürünlerde etiket fiyatıyla hesaplanır."),
            {{QStringLiteral("Değer"), groupRows(a.stockByType(),
                                                 [](const GroupTotal& g) {
                                                     return QString::number(g.count) + QStringLiteral(" ürün, ")
                                                            + boxes(g.units);
                                                 })}}),
        tab(QStringLiteral("Ürünler"), std::nullopt,
            {{QStringLiteral("Değere göre"),
              rankRows(
                  a.inStock(), value, [&](const ProductStat& p) { return tl(value(p)); }, false,
                  [](const ProductStat& p) {
                      // Marks products without a last purchase cost, so that the reader can tell
                      // which values rest on the label price mentioned in the first tab's note.
                      return boxes(p.stock) + (p.lastCost ? QString() : QStringLiteral(" · etiketle"));
                  })},
             {QStringLiteral("Adede göre"), rankRows(
                                                a.inStock(), units, [](const ProductStat& p) { return boxes(p.stock); },
                                                false, [&](const ProductStat& p) { return tl(value(p)); })}}),
    };
}

std::vector<AnalysisTab> salesTabs(const PharmacyAnalysis& a)
{
    // Pointers to members let one lambda build the same three orders for total, prescription and
    // retail sales. The net, units and profit pointers passed in one call must belong to the same
    // channel, or the rows would mix figures; the compiler cannot catch a swap since all three
    // have the same type.
    auto channel = [](const ProductList& products, double ProductStat::*net, double ProductStat::*units,
                      double ProductStat::*profit) {
        std::vector<AnalysisSort> sorts;
        sorts.push_back({QStringLiteral("Ciroya göre"), rankRows(
                                                            products, [net](const ProductStat& p) { return p.*net; },
                                                            [net](const ProductStat& p) { return tl(p.*net); }, false,
                                                            [units, profit](const ProductStat& p) {
                                                                return boxes(p.*units) + QStringLiteral(" · kâr ")
                                                                       + tl(p.*profit);
                                                            })});
        sorts.push_back({QStringLiteral("Adede göre"), rankRows(
                                                           products, [units](const ProductStat& p) { return p.*units; },
                                                           [units](const ProductStat& p) { return boxes(p.*units); },
                                                           false, [net](const ProductStat& p) { return tl(p.*net); })});
        sorts.push_back({QStringLiteral("Kâra göre"),
                         rankRows(
                             products, [profit](const ProductStat& p) { return p.*profit; },
                             [profit](const ProductStat& p) { return tl(p.*profit); }, false,
                             [net, profit](const ProductStat& p) {
                                 // The margin is left out for a net of zero, which would be a zero
                                 // divisor. A profit of 20 on a net of 80 hands 0.25 to pct.
                                 return QStringLiteral("ciro ") + tl(p.*net)
                                        + (p.*net == 0 ? QString() : QStringLiteral(" · ") + pct(p.*profit / p.*net));
                             })});
        return sorts;
    };
    std::vector<AnalysisTab> tabs;
    tabs.push_back(tab(QStringLiteral("Tümü"), std::nullopt,
                       channel(a.sold(), &ProductStat::netSales, &ProductStat::soldUnits, &ProductStat::profit)));
    // The channel tabs depend on the raw rows of that channel, not on the product list. An export
    // without the prescription and retail breakdown therefore yields just the overall and by-type
    // tabs.
    if (!a.data().salesRx.empty()) {
        tabs.push_back(tab(QStringLiteral("Reçeteli"), std::nullopt,
                           channel(a.soldRx(), &ProductStat::rxNet, &ProductStat::rxUnits, &ProductStat::rxProfit)));
    }
    if (!a.data().salesRetail.empty()) {
        tabs.push_back(tab(
            QStringLiteral("Perakende"), std::nullopt,
            channel(a.soldRetail(), &ProductStat::retailNet, &ProductStat::retailUnits, &ProductStat::retailProfit)));
    }
    tabs.push_back(tab(QStringLiteral("Türe göre"), std::nullopt,
                       {{QStringLiteral("Ciro"), groupRows(a.salesByType(), [](const GroupTotal& g) {
                             return QString::number(g.count) + QStringLiteral(" ürün, ") + boxes(g.units)
                                    + QStringLiteral(" · kâr ") + tl(g.profit)
                                    + (g.value != 0 ? QStringLiteral(" (") + pct(g.profit / g.value) + QLatin1Char(')')
                                                    : QString());
                         })}}));
    return tabs;
}

std::vector<AnalysisTab> purchaseTabs(const PharmacyAnalysis& a)
{
    // Stays absent when the data has no period start, since the text speaks of purchases within
    // the sales period.
    std::optional<QString> note;
    if (a.data().periodFrom) {
        note = QStringLiteral(
            "Satış dönemi içindeki alımlar. Tutar = (adet + mal fazlası) × kutu başına alış, KDV dahil.");
        // Appending through *note is valid only inside this branch, where the note has just been
        // set. The box count is rounded to a whole number for the sentence, so 12.6 reads as 13.
        if (a.passThroughValue() > 0) {
            *note += QStringLiteral(" Takas/geçiş niteliğinde çıkan ")
                     + formatUnits(double(std::llround(a.passThroughUnits()))) + QStringLiteral(" kutunun alımı (")
                     + tl(a.passThroughValue()) + QStringLiteral(") düşülmüştür.");
        }
    }
    const ProductList bought = a.bought();
    // Only products with free goods go into the third order; the others would fill it with rows of
    // zero.
    ProductList withFree;
    for (const ProductStat* p : bought) {
        if (p->purchaseMfUnits > 0)
            withFree.push_back(p);
    }
    return {
        tab(QStringLiteral("Ürünler"), note,
            {{QStringLiteral("Tutara göre"), rankRows(
                                                 bought, [](const ProductStat& p) { return p.purchaseValue; },
                                                 [](const ProductStat& p) { return tl(p.purchaseValue); }, false,
                                                 [](const ProductStat& p) { return boxes(p.purchaseUnits); })},
             {QStringLiteral("Adede göre"), rankRows(
                                                bought, [](const ProductStat& p) { return p.purchaseUnits; },
                                                [](const ProductStat& p) { return boxes(p.purchaseUnits); }, false,
                                                [](const ProductStat& p) { return tl(p.purchaseValue); })},
             {QStringLiteral("Mal fazlasına göre"),
              rankRows(
                  withFree, [](const ProductStat& p) { return p.purchaseMfUnits; },
                  [](const ProductStat& p) { return formatUnits(p.purchaseMfUnits) + QStringLiteral(" MF"); }, false,
                  [](const ProductStat& p) {
                      // The subtitle gives the purchased boxes as the total that contains the free
                      // ones: 5 free in a purchase of 50 shows "5 MF" with "50 kutunun içinde".
                      return formatUnits(p.purchaseUnits) + QStringLiteral(" kutunun içinde");
                  })}})};
}

// Each tab is added only if its source has rows, so the result can be empty. The passed-in time
// decides which dues count as upcoming, which keeps the function independent of the system clock.
std::vector<AnalysisTab> depotTabs(const PharmacyAnalysis& a, const QDateTime& now)
{
    std::vector<AnalysisTab> tabs;
    if (!a.purchases().empty()) {
        tabs.push_back(tab(QStringLiteral("Depo payları"), std::nullopt,
                           {{QStringLiteral("Tutar"), groupRows(a.depots(), [](const GroupTotal& g) {
                                 return QString::number(g.count) + QStringLiteral(" satır, ") + boxes(g.units);
                             })}}));
        std::vector<GroupTotal> months = a.monthlyPurchases();
        // groupRows does not sort, so the display order of the months is fixed by this reversal.
        std::reverse(months.begin(), months.end());
        tabs.push_back(
            tab(QStringLiteral("Aylık alım"), std::nullopt,
                {{QStringLiteral("Ay"), groupRows(
                                            months, [](const GroupTotal& g) { return boxes(g.units); }, true)}}));
    }
    // Unlike the two month tables around it, this one is not reversed and keeps the order of the
    // analysis.
    const std::vector<GroupTotal> dues = a.upcomingDues(now);
    if (!dues.empty()) {
        tabs.push_back(
            tab(QStringLiteral("Yaklaşan ödemeler"),
                QStringLiteral(
                    "Alım satırlarındaki vade tarihlerinden; bu ay ve sonrası. Ödeme kaydı olmadığı için erken "
                    "ödenmiş faturalar düşülmemiştir. Takas/geçiş niteliğinde çıkan malların alımı burada da hesap "
                    "dışıdır."),
                {{QStringLiteral("Ay"), groupRows(
                                            dues,
                                            [&a](const GroupTotal& g) {
                                                QStringList depots;
                                                // The label must still be the raw month key here,
                                                // because it is used to look up that month's depots.
                                                for (const GroupTotal& d : a.duesOfMonth(g.label)) {
                                                    // Keeps the subtitle short by naming the first three
                                                    // depots at most. The amounts listed can therefore
                                                    // add up to less than the month's total in the same
                                                    // row.
                                                    if (depots.size() == 3)
                                                        break;
                                                    // The + operators bind tighter than <<, so name and
                                                    // amount enter the list as one element and the comma
                                                    // falls between depots only.
                                                    depots << d.label + QLatin1Char(' ') + tl(d.value);
                                                }
                                                return depots.join(QStringLiteral(", "));
                                            },
                                            true)}}));
    }
    std::vector<GroupTotal> history = a.monthlyHistory();
    if (!history.empty()) {
        // Puts the newest month on top, as the tab's note promises. The percentages refer to the
        // whole history, not to a single year.
        std::reverse(history.begin(), history.end());
        tabs.push_back(
            tab(QStringLiteral("Yıllara göre alım"),
                QStringLiteral("Eczane programının depo–ay tablosundan; en yeni ay üstte."),
                {{QStringLiteral("Ay"),
                  groupRows(
                      history, [](const GroupTotal& g) { return QString::number(g.count) + QStringLiteral(" depo"); },
                      true)}}));
    }
    return tabs;
}

// Splits the traded products by the sign of their unit balance and ranks each side by its own
// extreme. Both tabs share one subtitle with the bought, sold and stocked boxes behind the
// difference.
std::vector<AnalysisTab> balanceTabs(const PharmacyAnalysis& a)
{
    auto extra = [](const ProductStat& p) {
        return QStringLiteral("alınan ") + formatUnits(p.purchaseUnits) + QStringLiteral(" · satılan ")
               + formatUnits(p.soldUnits) + QStringLiteral(" · stok ") + formatUnits(p.stock);
    };
    ProductList more;
    ProductList less;
    for (const ProductStat* p : a.traded()) {
        // Products with a balance of exactly zero land in neither list, as they have nothing to
        // show in either tab.
        if (PharmacyAnalysis::balanceUnits(*p) > 0)
            more.push_back(p);
        else if (PharmacyAnalysis::balanceUnits(*p) < 0)
            less.push_back(p);
    }
    // Ranking and printed text both go through these lambdas, so a change to how the balance is
    // valued reaches the two together. The second list is sorted ascending: a value of −800 comes
    // before −300 and sets the bar scale to 800.
    auto value = [](const ProductStat& p) { return PharmacyAnalysis::balanceValue(p); };
    auto units = [](const ProductStat& p) { return PharmacyAnalysis::balanceUnits(p); };
    return {
        tab(QStringLiteral("Satıştan fazla alınan"),
            QStringLiteral("Dönemde alınan kutu satılandan fazla. Toplam alım ") + tl(a.purchaseTotal())
                + QStringLiteral(", satılan malın maliyeti ") + tl(a.salesCost()) + QStringLiteral("."),
            {{QStringLiteral("Tutara göre"),
              rankRows(
                  more, value, [&](const ProductStat& p) { return tl(value(p)); }, false, extra)},
             {QStringLiteral("Adede göre"),
              rankRows(
                  more, units, [&](const ProductStat& p) { return QStringLiteral("+") + boxes(units(p)); }, false,
                  extra)}}),
        tab(QStringLiteral("Stoktan eriyen"),
            QStringLiteral("Dönemde satılan kutu alınandan fazla; fark dönem başı stoğundan karşılanmış."),
            {{QStringLiteral("Tutara göre"),
              rankRows(
                  less, value, [&](const ProductStat& p) { return tl(value(p)); }, true, extra)}}),
    };
}

std::vector<AnalysisTab> idleTabs(const PharmacyAnalysis& a)
{
    // Rounded for the wording of the notes only; a setting of 5.5 months would read as 6.
    const QString months = QString::number(std::llround(a.settings().overStockMonths));
    auto value = [](const ProductStat& p) { return p.stockValue(); };
    auto excess = [&a](const ProductStat& p) { return a.excessValue(p); };
    // Products without a computable cover count as zero and so sink to the end of the descending
    // order.
    auto coverOf = [&a](const ProductStat& p) { return cover(a, p).value_or(0); };
    return {
        tab(QStringLiteral("Hareketsiz"),
            QStringLiteral(
                "Stokta var, satış döneminde hiç satılmamış. \"Dönemde alındı\" yazanlar yeni girmiş olabilir."),
            {{QStringLiteral("Değere göre"),
              rankRows(
                  a.deadStock(), value, [&](const ProductStat& p) { return tl(value(p)); }, false,
                  [](const ProductStat& p) {
                      // A product bought during the period may be unsold simply because it is new,
                      // so the subtitle says so, in line with the tab's note.
                      return boxes(p.stock) + (p.purchaseUnits > 0 ? QStringLiteral(" · dönemde alındı") : QString());
                  })}}),
        tab(QStringLiteral("Fazla stok"),
            QStringLiteral("Eldeki stok, dönemdeki satış hızıyla ") + months
                + QStringLiteral(" aydan fazlasına yetiyor. "
                                 "Tutar yalnız ")
                + months + QStringLiteral(" ayı aşan kısmın değeridir."),
            {{QStringLiteral("Fazla tutara göre"),
              rankRows(
                  a.overStock(), excess, [&](const ProductStat& p) { return tl(excess(p)); }, false,
                  [&](const ProductStat& p) {
                      // Both orders of this tab use the same overstock list. This one shows the
                      // tied-up amount and explains it with stock, sales and cover; the other
                      // ranks by cover and gives the amount as detail.
                      return QStringLiteral("stok ") + formatUnits(p.stock) + QStringLiteral(" · dönem satışı ")
                             + formatUnits(p.soldUnits) + QStringLiteral(" · ") + whole(coverOf(p))
                             + QStringLiteral(" aylık");
                  })},
             {QStringLiteral("Yetme süresine göre"),
              rankRows(
                  a.overStock(), coverOf,
                  [&](const ProductStat& p) { return whole(coverOf(p)) + QStringLiteral(" ay"); }, false,
                  [&](const ProductStat& p) {
                      return QStringLiteral("stok ") + formatUnits(p.stock) + QStringLiteral(" · fazlası ")
                             + tl(excess(p));
                  })}}),
    };
}

// Collects the problem lists, each as a tab of its own that appears only when the list has
// entries; data without such findings gives an empty result.
std::vector<AnalysisTab> issueTabs(const PharmacyAnalysis& a)
{
    std::vector<AnalysisTab> tabs;
    const ProductList negative = a.negativeStock();
    if (!negative.empty()) {
        tabs.push_back(
            tab(QStringLiteral("Negatif stok"),
                QStringLiteral("Stok eksi görünüyor: giriş faturası işlenmeden satış yapılmış ya da sayım "
                               "farkı var."),
                {{QStringLiteral("Adet"), rankRows(
                                              negative, [](const ProductStat& p) { return p.stock; },
                                              [](const ProductStat& p) { return boxes(p.stock); }, true, {}, true)}}));
    }
    const ProductList losses = a.lossMakers();
    if (!losses.empty()) {
        tabs.push_back(tab(QStringLiteral("Zararına satış"),
                           QStringLiteral("Dönem toplamında maliyetin altında satılmış ürünler."),
                           {{QStringLiteral("Zarar"), rankRows(
                                                          losses, [](const ProductStat& p) { return p.profit; },
                                                          [](const ProductStat& p) { return tl(p.profit); }, true,
                                                          [](const ProductStat& p) {
                                                              return boxes(p.soldUnits) + QStringLiteral(" · ciro ")
                                                                     + tl(p.netSales) + QStringLiteral(" · maliyet ")
                                                                     + tl(p.cost);
                                                          },
                                                          true)}}));
    }
    const ProductList zeroCost = a.zeroCostSales();
    if (!zeroCost.empty()) {
        tabs.push_back(
            tab(QStringLiteral("Maliyeti sıfır"),
                QStringLiteral("Satılmış ama maliyeti sıfır kayıtlı; bu ürünlerde cironun tamamı kâr sayılıyor."),
                {{QStringLiteral("Ciro"), rankRows(
                                              zeroCost, [](const ProductStat& p) { return p.netSales; },
                                              [](const ProductStat& p) { return tl(p.netSales); }, false,
                                              [](const ProductStat& p) { return boxes(p.soldUnits); })}}));
    }
    return tabs;
}

} // namespace rudo
