// The cheapest depot of each product from the imported purchase lines.
#include "common/print_qstring.h"
#include "market/best_purchases.h"

#include <gtest/gtest.h>

#include <ostream>

namespace rudo {
namespace {

// Builds the start of that date in local time, the same form in which purchasePeriodStart returns
// its result, so expected dates can be compared directly.
QDateTime day(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

// The label price is fixed at 100, so an amount reads directly as a percentage of it: 54 is 54 %.
// Rows that keep the default barcode and name fall into one product; a test passes its own to get
// separate products.
PurchaseRow row(const QString& depot, QDateTime date, double amount, double units, double free = 0,
                const QString& barcode = QStringLiteral("8690000000017"),
                const QString& name = QStringLiteral("Parol 500 mg"))
{
    PurchaseRow r;
    r.depot = depot;
    r.invoiceDate = date;
    r.name = name;
    r.barcode = barcode;
    r.units = units;
    r.freeUnits = free;
    r.labelPrice = 100;
    r.amount = amount;
    return r;
}

// One product bought from two depots (label price 100).
std::vector<PurchaseRow> example()
{
    // The newest row of D1 costs 63 while its older row costs 60, so newest and cheapest differ
    // within one depot. The due date lies 30 days after 10 March: 21 days to the end of March and
    // 9 in April.
    PurchaseRow last = row(QStringLiteral("D1"), day(2025, 3, 10), 63, 6);
    last.dueDate = day(2025, 4, 9);
    return {row(QStringLiteral("D1"), day(2025, 2, 1), 60, 10), row(QStringLiteral("D2"), day(2025, 2, 15), 54, 10, 1),
            last};
}

// The three rows form one product with two depots. D2 comes first because its cheapest amount, 54,
// is below the 60 of D1, although D1 has more rows and the newer purchase.
TEST(BestPurchasesTest, GroupsOneProductByDepotCheapestFirst)
{
    const std::vector<ProductPurchases> products = bestPurchases(example(), std::nullopt);
    ASSERT_EQ(products.size(), 1u);
    const ProductPurchases& p = products[0];
    EXPECT_EQ(p.barcode, QStringLiteral("8690000000017"));
    EXPECT_EQ(p.name, QStringLiteral("Parol 500 mg"));
    // The search text is the folded name, a space and the barcode, so one text lookup covers both.
    EXPECT_EQ(p.searchText, QStringLiteral("parol 500 mg 8690000000017"));
    ASSERT_EQ(p.depots.size(), 2u);
    EXPECT_EQ(p.depots[0].depot, QStringLiteral("D2"));
    EXPECT_EQ(p.depots[0].count, 1);
    EXPECT_EQ(p.depots[1].depot, QStringLiteral("D1"));
    EXPECT_EQ(p.depots[1].count, 2);
    EXPECT_EQ(p.depots[1].newest.amount, 63);
    EXPECT_EQ(p.depots[1].cheapest.amount, 60);
    EXPECT_EQ(p.cheapest.depot, QStringLiteral("D2"));
    EXPECT_EQ(p.newest.amount, 63);
    // The ratio is how far the newest amount lies above the cheapest one across the depots: (63 -
    // 54) / 54, about 0.167.
    EXPECT_NEAR(p.ratio(), 9.0 / 54.0, 1e-12);

    // Ten paid boxes and one free box read as 10+1, and 54 of a label price of 100 gives 54,0 %.
    // The row has no due date, so no term appears.
    EXPECT_EQ(describePurchase(p.depots[0].newest),
              QStringLiteral("15.02.2025 · 54,00 TL · 10+1 (MF) · etiketin %54,0’si"));
    // Without free boxes the paid count stands alone with a note, and the term is the 30 days from
    // 10 March to 9 April.
    EXPECT_EQ(describePurchase(p.depots[1].newest),
              QStringLiteral("10.03.2025 · 63,00 TL · 6 kutu, MF yok · vade 30 gün · etiketin %63,0’si"));
    EXPECT_EQ(describePurchase(p.depots[1].cheapest),
              QStringLiteral("01.02.2025 · 60,00 TL · 10 kutu, MF yok · etiketin %60,0’si"));
}

TEST(BestPurchasesTest, DescriptionLeavesOutWhatTheRowLacks)
{
    // A label price of 0 leaves no base for a percentage, so that part is dropped. The fractional
    // quantities show the number format: a point between thousands, a decimal comma, and decimals
    // only where a quantity has them, unlike the whole boxes above.
    PurchaseRow r = row(QStringLiteral("D"), day(2025, 1, 5), 1234.5, 1250.5, 12.25);
    r.labelPrice = 0;
    r.dueDate = day(2025, 1, 5); // a term of 0 days is not shown
    EXPECT_EQ(describePurchase(r), QStringLiteral("05.01.2025 · 1.234,50 TL · 1.250,50+12,25 (MF)"));
}

TEST(BestPurchasesTest, PeriodCountsBackFromTheNewestPurchase)
{
    struct Case {
        QDateTime latest;
        std::optional<int> months;
        std::optional<QDateTime> start;
    };
    // Months are counted back on the calendar, across year ends: 26 months before 28 February 2025
    // is 28 December 2022. A day the target month lacks runs on: 31 May less three months is 31
    // February, which is 3 March in 2025 and 2 March in 2024. No month count means no start.
    const Case cases[] = {
        {day(2025, 3, 10), 3, day(2024, 12, 10)},       {day(2025, 6, 1), 3, day(2025, 3, 1)},
        {day(2025, 5, 31), 3, day(2025, 3, 3)}, // 31 February runs on into March
        {day(2024, 5, 31), 3, day(2024, 3, 2)}, // in a leap year
        {day(2025, 1, 15), 12, day(2024, 1, 15)},       {day(2025, 2, 28), 26, day(2022, 12, 28)},
        {day(2025, 3, 10), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latest.toString(Qt::ISODate).toStdString());
        // The latest date counts whatever its amount; the time of day does not.
        std::vector<PurchaseRow> rows{row(QStringLiteral("D"), day(2020, 1, 1), 10, 1),
                                      row(QStringLiteral("D"), c.latest.addSecs(15 * 3600), 0, 1)};
        EXPECT_EQ(purchasePeriodStart(rows, c.months), c.start);
    }
    // Without rows there is no newest date to count back from, so even a given period yields no
    // start.
    EXPECT_EQ(purchasePeriodStart({}, 3), std::nullopt);
}

// The period hangs on the newest row of the whole list. With 10 March as the newest date, three
// months reach back to 10 December and both February rows stay.
TEST(BestPurchasesTest, StartDateDropsOlderRows)
{
    std::vector<PurchaseRow> rows = example();
    EXPECT_EQ(bestPurchases(rows, purchasePeriodStart(rows, 3))[0].depots.size(), 2u);
    // This row belongs to another product, yet it moves the start for every product: the newest
    // date becomes 1 June, the start 1 March, and both February rows fall out.
    rows.push_back(
        row(QStringLiteral("D3"), day(2025, 6, 1), 20, 1, 0, QStringLiteral("111"), QStringLiteral("Aspirin")));
    const std::vector<ProductPurchases> products = bestPurchases(rows, purchasePeriodStart(rows, 3));
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[1].name, QStringLiteral("Parol 500 mg"));
    // D2 had a single row, from February, so the depot disappears with it instead of staying with
    // a count of 0.
    ASSERT_EQ(products[1].depots.size(), 1u);
    EXPECT_EQ(products[1].depots[0].count, 1); // only the March row is left
}

TEST(BestPurchasesTest, TiesKeepTheFirstNewestAndTheLaterCheapest)
{
    // All rows cost 50, so only the date and the position in the list can decide; the invoice
    // number tells which row won.
    PurchaseRow first = row(QStringLiteral("D"), day(2025, 1, 10), 50, 1);
    first.invoiceNo = QStringLiteral("A");
    PurchaseRow sameDay = first;
    sameDay.invoiceNo = QStringLiteral("B");
    PurchaseRow later = row(QStringLiteral("D"), day(2025, 2, 10), 50, 1);
    later.invoiceNo = QStringLiteral("C");

    // Same amount and same day: the row met first stays both newest and cheapest.
    DepotPurchase d = bestPurchases({first, sameDay}, std::nullopt)[0].depots[0];
    EXPECT_EQ(d.newest.invoiceNo, QStringLiteral("A"));
    EXPECT_EQ(d.cheapest.invoiceNo, QStringLiteral("A"));
    // Among equal amounts the later date wins, so C replaces A as cheapest. The older row B, met
    // after C, does not take the place back.
    d = bestPurchases({first, later, sameDay}, std::nullopt)[0].depots[0];
    EXPECT_EQ(d.cheapest.invoiceNo, QStringLiteral("C"));
    EXPECT_EQ(d.newest.invoiceNo, QStringLiteral("C"));

    // Depots of equal cheapest amounts keep the order met.
    PurchaseRow other = row(QStringLiteral("E"), day(2025, 1, 1), 50, 1);
    // The order of the depots and the cheapest purchase of the product follow different rules on a
    // tie: E stays first because it was met first, while D supplies the cheapest row because 10
    // January is later than 1 January.
    const ProductPurchases p = bestPurchases({other, first}, std::nullopt)[0];
    EXPECT_EQ(p.depots[0].depot, QStringLiteral("E"));
    EXPECT_EQ(p.cheapest.depot, QStringLiteral("D")); // equal amount, later date
}

TEST(BestPurchasesTest, KeysUnusableRowsAndOrder)
{
    // Five of the seven rows survive. A row needs an amount and at least one box, paid or free, so
    // 0 paid and 1 free still counts. An empty depot gets a placeholder name, and an empty name is
    // replaced by the barcode.
    const std::vector<PurchaseRow> rows{
        row(QStringLiteral(""), day(2025, 1, 1), 30, 1, 0, QStringLiteral("222"), QStringLiteral("Zinco")),
        row(QStringLiteral("D"), day(2025, 1, 2), 30, 1, 0, QString(), QStringLiteral("Zinco")),
        row(QStringLiteral("D"), day(2025, 1, 3), 0, 5),                            // costs nothing
        row(QStringLiteral("D"), day(2025, 1, 3), 10, 0, 0, QStringLiteral("333")), // no boxes
        row(QStringLiteral("D"), day(2025, 1, 4), 12, 0, 1, QStringLiteral("444"), QStringLiteral("İlaç")),
        row(QStringLiteral("D"), day(2025, 1, 5), 12, 1, 0, QStringLiteral("555"), QString()),
        row(QStringLiteral("D"), day(2025, 1, 6), 12, 1, 0, QStringLiteral("666"), QStringLiteral("çay")),
    };
    const std::vector<ProductPurchases> products = bestPurchases(rows, std::nullopt);
    QStringList names;
    for (const ProductPurchases& p : products)
        names << p.name + QLatin1Char('|') + p.depots[0].depot;
    // Folded names in code-unit order: "555" < "cay" < "ilac" < "zinco"; the
    // same name with and without a barcode forms two products.
    EXPECT_EQ(names, (QStringList{QStringLiteral("555|D"), QStringLiteral("çay|D"), QStringLiteral("İlaç|D"),
                                  QStringLiteral("Zinco|Depo belirsiz"), QStringLiteral("Zinco|D")}));
}

// Each word of the query must occur somewhere in the folded name and barcode of the same product.
TEST(BestPurchasesTest, SearchNeedsEveryWord)
{
    const std::vector<PurchaseRow> rows{
        row(QStringLiteral("D"), day(2025, 1, 1), 30, 1, 0, QStringLiteral("8699514010019"),
            QStringLiteral("Parol 500 mg Tablet")),
        row(QStringLiteral("D"), day(2025, 1, 1), 30, 1, 0, QStringLiteral("8699536090115"),
            QStringLiteral("İbufen Şurup")),
    };
    const std::vector<ProductPurchases> products = bestPurchases(rows, std::nullopt);
    const auto names = [&](const QString& query) {
        QStringList out;
        for (const ProductPurchases& p : searchPurchases(products, query))
            out << p.name;
        return out;
    };
    // Blanks alone contain no words, so nothing is filtered out.
    EXPECT_EQ(names(QStringLiteral("  ")).size(), 2);
    // Part of a barcode is enough; these are the last four digits of the first product.
    EXPECT_EQ(names(QStringLiteral("0019")), QStringList{QStringLiteral("Parol 500 mg Tablet")});
    EXPECT_EQ(names(QStringLiteral("IBUFEN surup")), QStringList{QStringLiteral("İbufen Şurup")});
    // Each word is found in one of the products, but no product has both.
    EXPECT_EQ(names(QStringLiteral("parol şurup")), QStringList());
}

// Only the dates count. From 23:30 on 10 March to 00:15 on 9 April fewer than 30 full days pass,
// yet the term is 30. No due date gives no term, and a due date before the invoice gives a
// negative one.
TEST(BestPurchasesTest, TermDaysFromTheCalendarDates)
{
    PurchaseRow r = row(QStringLiteral("D"), QDateTime(QDate(2025, 3, 10), QTime(23, 30)), 10, 1);
    EXPECT_EQ(termDaysOf(r), std::nullopt);
    r.dueDate = QDateTime(QDate(2025, 4, 9), QTime(0, 15));
    EXPECT_EQ(termDaysOf(r), 30);
    r.dueDate = day(2025, 3, 1);
    EXPECT_EQ(termDaysOf(r), -9);
}

} // namespace
} // namespace rudo
