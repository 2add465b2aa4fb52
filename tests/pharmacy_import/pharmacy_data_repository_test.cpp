// The pharmacy data store in be_pharmacy_data.
#include "common/test_support.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/secure_store.h"
#include "core/tr_date.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/pharmacy_import_boxes.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <QDate>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Midnight, local time, the form in which dates without a time of day are compared and stored
// here.
QDateTime day(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }
// The stored form of a time: milliseconds since the epoch.
qint64 ms(const QDateTime& t) { return t.toMSecsSinceEpoch(); }

// Lines differ in date and name alone. The date decides what a merge replaces, and the name lets a
// test see which lines survived.
PurchaseRow purchase(const QDateTime& date, const char* name)
{
    return {QStringLiteral("Depo A"),
            date,
            QStringLiteral("F"),
            QString::fromUtf8(name),
            QStringLiteral("869"),
            1,
            0,
            10,
            8,
            10,
            std::nullopt};
}

// save() goes by kind, so each builder sets it together with the list that belongs to it. The
// other lists stay empty.
ParsedPharmacyFile purchaseFile(std::vector<PurchaseRow> rows)
{
    ParsedPharmacyFile f;
    f.kind = PharmacyDataKind::purchases;
    f.purchases = std::move(rows);
    return f;
}

ParsedPharmacyFile salesFile(PharmacyDataKind kind, std::vector<SaleRow> rows)
{
    ParsedPharmacyFile f;
    f.kind = kind;
    f.sales = std::move(rows);
    return f;
}

ParsedPharmacyFile factFile(PharmacyDataKind kind, std::vector<FactRow> rows)
{
    ParsedPharmacyFile f;
    f.kind = kind;
    f.facts = std::move(rows);
    return f;
}

ParsedPharmacyFile productFile(PharmacyDataKind kind, std::vector<ProductRow> rows)
{
    ParsedPharmacyFile f;
    f.kind = kind;
    f.products = std::move(rows);
    return f;
}

// Monthly facts, one row per month from the first to the last month key.
ParsedPharmacyFile monthlyFacts(const QDate& first, const QDate& last)
{
    std::vector<FactRow> rows;
    // Starts at the first day of the first month and includes the month of the last date, so
    // January to March gives three rows.
    for (QDate m(first.year(), first.month(), 1); m <= last; m = m.addMonths(1))
        rows.push_back({monthKey(m.startOfDay()), QStringLiteral("P"), QStringLiteral("869"), 1, 10, 6, 1});
    return factFile(PharmacyDataKind::salesMonthly, rows);
}

// Keeps the stored order, so comparisons with it also check sorting.
std::vector<QString> names(const std::vector<PurchaseRow>& rows)
{
    std::vector<QString> out;
    for (const auto& r : rows)
        out.push_back(r.name);
    return out;
}

class PharmacyDataRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        box = BoxStore::openBox(kPharmacyDataBox);
        // A fixed clock, because the time of saving is written into each dataset and some tests
        // compare it exactly.
        TrClock::setNow(QDateTime(QDate(2025, 6, 10), QTime(9, 30)));
    }
    void TearDown() override
    {
        // The locked-box test leaves a placeholder in place of the real box; it is dropped before
        // all boxes are closed, so that the next test starts with a real one.
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }

    std::shared_ptr<Box> box;
    PharmacyDataRepository repository;
};

} // namespace

TEST_F(PharmacyDataRepositoryTest, PurchaseLinesMergeByDateSpan)
{
    repository.save(purchaseFile({purchase(day(2024, 1, 5), "a"), purchase(day(2024, 1, 20), "b"),
                                  purchase(day(2024, 2, 10), "c"), purchase(day(2024, 3, 1), "d")}),
                    QStringLiteral("alim1.csv"), std::nullopt, std::nullopt);
    // Overlapping: 2024-02-01 … 2024-04-15 replaces c and d.
    repository.save(purchaseFile({purchase(day(2024, 4, 15), "f"), purchase(day(2024, 2, 1), "e")}),
                    QStringLiteral("alim2.csv"), std::nullopt, std::nullopt);
    // The new span runs from 1 February to 15 April, so c (10 February) and d (1 March) go,
    // although the file has no line on those days. Its lines came as f, e and are stored by date.
    EXPECT_EQ(names(repository.purchases()), (std::vector<QString>{"a", "b", "e", "f"}));
    auto stored = box->get(QStringLiteral("purchases"));
    ASSERT_TRUE(stored);
    // The span covers the merged lines, not just the new file: it still starts with a. The file
    // name is that of the latest import.
    EXPECT_EQ((*stored)["from"], ms(day(2024, 1, 5)));
    EXPECT_EQ((*stored)["to"], ms(day(2024, 4, 15)));
    EXPECT_EQ((*stored)["file"], "alim2.csv");

    // Inside the stored span: exactly the lines of 2024-01-20 … 2024-02-01 are replaced.
    repository.save(purchaseFile({purchase(day(2024, 2, 1), "g"), purchase(day(2024, 1, 20), "h")}),
                    QStringLiteral("alim3.csv"), std::nullopt, std::nullopt);
    // Both ends of a span are inclusive: b on 20 January and e on 1 February are replaced by h and
    // g, while a before it and f after it stay.
    EXPECT_EQ(names(repository.purchases()), (std::vector<QString>{"a", "h", "g", "f"}));

    // A file without lines writes nothing but still raises the counter.
    QSignalSpy spy(&PharmacyDataRepository::changes(), &PharmacyDataChanges::changed);
    // There is no span without lines, so nothing can be replaced; an empty file must not clear the
    // stored data.
    repository.save(purchaseFile({}), QStringLiteral("bos.csv"), std::nullopt, std::nullopt);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(names(repository.purchases()).size(), 4u);
}

TEST_F(PharmacyDataRepositoryTest, InvoiceHeadersMergeTheSameWay)
{
    const auto invoices = [](std::vector<std::pair<QDateTime, const char*>> rows) {
        ParsedPharmacyFile f;
        f.kind = PharmacyDataKind::invoices;
        for (const auto& [date, no] : rows)
            f.invoices.push_back(
                {QStringLiteral("Depo"), QString::fromUtf8(no), date, QStringLiteral("A"), 1, 0, 1, 0, 1});
        return f;
    };
    repository.save(invoices({{day(2024, 1, 1), "1"}, {day(2024, 1, 31), "2"}}), {}, std::nullopt, std::nullopt);
    // 31 January is in both files. The later file wins for that day, so invoice 2 gives way to 3,
    // and 1 lies before the span and stays.
    repository.save(invoices({{day(2024, 1, 31), "3"}, {day(2024, 2, 5), "4"}}), {}, std::nullopt, std::nullopt);
    const auto data = repository.load();
    ASSERT_EQ(data.invoices.size(), 3u);
    EXPECT_EQ(data.invoices[0].invoiceNo, QStringLiteral("1"));
    EXPECT_EQ(data.invoices[1].invoiceNo, QStringLiteral("3"));
    EXPECT_EQ(data.invoices[2].invoiceNo, QStringLiteral("4"));
}

TEST_F(PharmacyDataRepositoryTest, ExcelSalesReportsLiveSideBySidePerPeriod)
{
    // Only the units vary, so their number tells which of the saved reports was loaded.
    const auto all = [&](double units) {
        return salesFile(PharmacyDataKind::salesAll, {{"869", "Parol", "", "", 1, units, 1, 1, 1, 0}});
    };
    repository.save(all(1), QStringLiteral("a.xls"), day(2024, 1, 1), day(2024, 12, 31));
    // The period ends at 23:00, but the key holds dates alone, so the time of day does not make a
    // separate period.
    repository.save(all(2), QStringLiteral("b.xls"), day(2025, 1, 1), QDateTime(QDate(2025, 5, 31), QTime(23, 0)));
    TrClock::setNow(QDateTime(QDate(2025, 6, 11), QTime(9, 30)));
    // The same period as the first report, so it overwrites that one instead of adding a third;
    // hence the length of 2 below.
    repository.save(all(3), QStringLiteral("c.xls"), day(2024, 1, 1), day(2024, 12, 31));
    EXPECT_TRUE(box->containsKey(QStringLiteral("salesAll|2024-01-01|2024-12-31")));
    EXPECT_TRUE(box->containsKey(QStringLiteral("salesAll|2025-01-01|2025-05-31")));
    EXPECT_EQ(box->length(), 2);

    const auto periods = repository.salesPeriods();
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[0].from, day(2025, 1, 1));
    EXPECT_EQ(periods[1].to, day(2024, 12, 31));
    // The latest period is the one that ends last, not the one imported last: the 2024 report was
    // saved a day later, yet the 2025 report with 2 units is loaded.
    EXPECT_EQ(repository.load().salesAll.at(0).units, 2); // the latest period by default
    // 3 units and not 1: the repeated import replaced the older content.
    EXPECT_EQ(repository.load(periods[1]).salesAll.at(0).units, 3);

    // Without a period: the message, nothing written, the counter unchanged.
    QSignalSpy spy(&PharmacyDataRepository::changes(), &PharmacyDataChanges::changed);
    // Leaves out the start once and the end once; either alone is refused, so a sales report needs
    // both.
    for (const auto& [from, to] : {std::pair{std::optional<QDateTime>(), std::optional<QDateTime>(day(2024, 1, 1))},
                                   std::pair{std::optional<QDateTime>(day(2024, 1, 1)), std::optional<QDateTime>()}}) {
        try {
            repository.save(salesFile(PharmacyDataKind::salesRx, {}), QStringLiteral("r.xls"), from, to);
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Satış verisi için dönem gerekli."));
        }
    }
    // The error comes before any write or signal, so listeners are not told of a change that did
    // not happen.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(box->length(), 2);
}

TEST_F(PharmacyDataRepositoryTest, StoredDatasetForm)
{
    // The 2020 period passed in is ignored for stock. A stock list describes one moment, so its
    // start and end are both the time of saving.
    repository.save(productFile(PharmacyDataKind::stock, {{"869", "Parol", "", "", 10, 10, "", "", "", 3.0}}),
                    QStringLiteral("stok.xls"), day(2020, 1, 1), day(2020, 2, 1));
    const auto stock = box->get(QStringLiteral("stock"));
    ASSERT_TRUE(stock);
    // Compares the exact text, so the order of the keys, the row as a plain list and 10.0 rather
    // than 10 are all part of the stored form. Each %1 is filled by the one arg() call.
    EXPECT_EQ(stock->dump(), QStringLiteral(R"({"kind":"stock","file":"stok.xls","at":%1,"from":%1,"to":%1,)"
                                            R"("rows":[["869","Parol","","",10.0,10.0,"","","",3.0]]})")
                                 .arg(ms(TrClock::now()))
                                 .toStdString());

    repository.save(monthlyFacts(QDate(2024, 1, 1), QDate(2024, 3, 1)), QStringLiteral("satis_aylik.csv"), std::nullopt,
                    std::nullopt);
    const auto monthly = box->get(QStringLiteral("salesMonthly"));
    EXPECT_EQ((*monthly)["from"], ms(day(2024, 1, 1)));
    // The key names only the month, so the span is extended to its last day, 31 March.
    EXPECT_EQ((*monthly)["to"], ms(day(2024, 3, 31)));

    repository.save(factFile(PharmacyDataKind::expiry, {{"2025-06", "", "869", 2, 0, 0, 0}}), {}, std::nullopt,
                    std::nullopt);
    // Expiry data has no period although its row names a month; the field is present and null.
    EXPECT_TRUE((*box->get(QStringLiteral("expiry")))["from"].is_null());

    const auto sets = repository.datasets();
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].kind, PharmacyDataKind::stock);
    EXPECT_EQ(sets[1].kind, PharmacyDataKind::salesMonthly);
    // Three months give three rows.
    EXPECT_EQ(sets[1].rowCount, 3);
    EXPECT_EQ(sets[2].kind, PharmacyDataKind::expiry);
    EXPECT_EQ(repository.lastImportedAt(), TrClock::now());
}

TEST_F(PharmacyDataRepositoryTest, SalesPeriodsOfTheMonthlyFile)
{
    // Reaches over three calendar years, neither starting nor ending at a year's edge, so that the
    // periods at both ends have to be cut.
    repository.save(monthlyFacts(QDate(2023, 3, 1), QDate(2025, 5, 1)), {}, std::nullopt, std::nullopt);
    // Excel reports are ignored while the monthly file has a span.
    repository.save(salesFile(PharmacyDataKind::salesAll, {}), {}, day(2020, 1, 1), day(2020, 12, 31));
    // Calendar years come newest first, cut to the span: 2025 ends in May and 2023 starts in
    // March. The last twelve months, June 2024 to May 2025, follow at the end and overlap two of
    // them.
    EXPECT_EQ(repository.salesPeriods(), (std::vector<DateSpan>{{day(2025, 1, 1), day(2025, 5, 31)},
                                                                {day(2024, 1, 1), day(2024, 12, 31)},
                                                                {day(2023, 3, 1), day(2023, 12, 31)},
                                                                {day(2024, 6, 1), day(2025, 5, 31)}}));

    // A daily file ending earlier moves the end of the newest and the last-twelve-months periods.
    repository.save(factFile(PharmacyDataKind::salesDaily,
                             {{"2025-01-05", "P", "", 1, 1, 1, 0}, {"20.04.2025", "P", "", 1, 1, 1, 0}}),
                    {}, std::nullopt, std::nullopt);
    // The daily file writes its dates in two forms, and both are read; the later one is 20 April
    // 2025. The twelve months are counted back from it, so they begin on 21 April 2024.
    const auto periods = repository.salesPeriods();
    ASSERT_EQ(periods.size(), 4u);
    EXPECT_EQ(periods[0], (DateSpan{day(2025, 1, 1), day(2025, 4, 20)}));
    EXPECT_EQ(periods[3], (DateSpan{day(2024, 4, 21), day(2025, 4, 20)}));

    // Less than a year: one period.
    repository.remove(QStringLiteral("salesDaily"));
    // Monthly facts are replaced and not merged: with the older rows kept, the span would still
    // begin in 2023. The daily file was removed first so that it does not set the end.
    repository.save(monthlyFacts(QDate(2024, 3, 1), QDate(2024, 11, 1)), {}, std::nullopt, std::nullopt);
    EXPECT_EQ(repository.salesPeriods(), (std::vector<DateSpan>{{day(2024, 3, 1), day(2024, 11, 30)}}));
}

TEST_F(PharmacyDataRepositoryTest, LoadGroupsMonthlySalesOfThePeriodByChannelAndBarcode)
{
    // "R" rows go to salesRx and "P" rows to salesRetail. The April row has striking numbers, so
    // that it would show at once if the period were not applied.
    repository.save(factFile(PharmacyDataKind::salesMonthly, {{"2024-01", "R", "869", 2, 100, 60, 1},
                                                              {"2024-02", "P", "869", 1, 40, 30, 1},
                                                              {"2024-03", "R", "869", 3, 150, 90, 2},
                                                              {"2024-03", "R", "870", 1, 10, 4, 1},
                                                              {"2024-04", "R", "869", 9, 900, 1, 9}}),
                    {}, std::nullopt, std::nullopt);
    repository.save(salesFile(PharmacyDataKind::salesAll, {{"1", "", "", "", 1, 1, 1, 1, 1, 0}}), {}, day(2024, 1, 1),
                    day(2024, 3, 31));
    const auto data = repository.load(DateSpan{day(2024, 1, 1), day(2024, 3, 31)});
    // The Excel report of exactly this period is stored, yet not used: the monthly facts take its
    // place.
    EXPECT_TRUE(data.salesAll.empty());
    // Product 869 joins January and March: units 2 + 3 = 5, the last fact column 1 + 2 = 3,
    // revenue 100 + 150 = 250, cost 60 + 90 = 150, and the difference is 100. Product 870 gets a
    // row of its own.
    EXPECT_EQ(data.salesRx, (std::vector<SaleRow>{{"869", "", "", "", 3, 5, 250, 250, 150, 100},
                                                  {"870", "", "", "", 1, 1, 10, 10, 4, 6}}));
    EXPECT_EQ(data.salesRetail, (std::vector<SaleRow>{{"869", "", "", "", 1, 1, 40, 40, 30, 10}}));
    EXPECT_EQ(data.periodFrom, day(2024, 1, 1));
    // The raw facts are not cut to the period, so the April row is among these five; only the
    // grouped sales are.
    EXPECT_EQ(data.fact(PharmacyDataKind::salesMonthly).size(), 5u);
    EXPECT_EQ(data.facts.size(), 8u);

    // Monthly facts whose keys are no dates (and no Excel report): no span, no
    // period, no sales at all.
    repository.remove(QStringLiteral("salesAll|2024-01-01|2024-03-31"));
    // The Excel report had to be removed first, as it could supply a period once the monthly keys
    // give no span.
    repository.save(factFile(PharmacyDataKind::salesMonthly, {{"Ocak", "R", "869", 1, 1, 1, 1}}), {}, std::nullopt,
                    std::nullopt);
    EXPECT_TRUE(repository.salesPeriods().empty());
    const auto none = repository.load();
    EXPECT_FALSE(none.hasSales());
    EXPECT_FALSE(none.periodFrom.has_value());
}

TEST_F(PharmacyDataRepositoryTest, StockFallsBackToTheProductsWithStock)
{
    // Three stock values: none, zero and four. Only the last is taken as stock, so a known zero is
    // treated like an unknown amount, while all three remain products.
    repository.save(productFile(PharmacyDataKind::products, {{"1", "A", "", "", 1, 0, "", "", "", std::nullopt},
                                                             {"2", "B", "", "", 1, 0, "", "", "", 0.0},
                                                             {"3", "C", "", "", 1, 0, "", "", "", 4.0}}),
                    {}, std::nullopt, std::nullopt);
    auto data = repository.load();
    ASSERT_EQ(data.stock.size(), 1u);
    EXPECT_EQ(data.stock[0].name, QStringLiteral("C"));
    EXPECT_EQ(data.stockDate, TrClock::now());
    EXPECT_EQ(data.products.size(), 3u);

    repository.save(productFile(PharmacyDataKind::products, {{"1", "A", "", "", 1, 0, "", "", "", std::nullopt}}), {},
                    std::nullopt, std::nullopt);
    data = repository.load();
    EXPECT_TRUE(data.stock.empty());
    // No stock means no date either, although the products themselves were imported.
    EXPECT_FALSE(data.stockDate.has_value());

    const QDateTime stockTime(QDate(2025, 6, 12), QTime(8, 0));
    // The clock moves on so that the stock import can be told from the product import by its date.
    TrClock::setNow(stockTime);
    repository.save(productFile(PharmacyDataKind::stock, {{"9", "Z", "", "", 1, 0, "", "", "", 2.0}}), {}, std::nullopt,
                    std::nullopt);
    data = repository.load();
    // An own stock list now takes precedence over the products.
    ASSERT_EQ(data.stock.size(), 1u);
    EXPECT_EQ(data.stockDate, stockTime);
}

TEST_F(PharmacyDataRepositoryTest, ValuesFromOutsideAreReadSafely)
{
    // Settings and the snooze lie in the same box as the datasets; neither may be listed as a
    // dataset or count as an import.
    box->put(PharmacyDataRepository::kSettingsKey, PharmacySettings{}.toMap());
    box->put(PharmacyDataRepository::kReminderKey, Record{{"until", 5}});
    EXPECT_TRUE(repository.datasets().empty());
    EXPECT_FALSE(repository.lastImportedAt().has_value());

    const Record good = purchase(day(2024, 1, 2), "iyi").toRow();
    // Every field of the header has a wrong type, and two of the four rows cannot be read. Reading
    // must go on with defaults: the time becomes the epoch, the span is absent, and the two good
    // rows survive.
    box->put(QStringLiteral("purchases"),
             Record{{"kind", "purchases"},
                    {"file", 7},
                    {"at", "dün"},
                    {"from", 1.5},
                    {"to", nullptr},
                    {"rows", Record::array({good, Record::array({"kısa"}), "liste değil", good})}});
    box->put(QStringLiteral("expiry"), Record{{"kind", "expiry"}, {"at", 1000}, {"rows", "yok"}});
    box->put(QStringLiteral("x"), Record{{"kind", "bilinmeyen"}});
    box->put(QStringLiteral("y"), Record("metin"));
    const auto sets = repository.datasets();
    // The unknown kind and the plain text are passed over; the expiry entry stays in the list
    // although its rows are no list.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].importedAt, QDateTime::fromMSecsSinceEpoch(0));
    EXPECT_FALSE(sets[0].from.has_value());
    // The overview counts the stored elements without reading them, so it says 4 where load()
    // yields 2.
    EXPECT_EQ(sets[0].rowCount, 4);
    EXPECT_EQ(sets[1].rowCount, 0);
    // The later of the two times, 0 and 1000; an unreadable time does not get in the way of a good
    // one.
    EXPECT_EQ(repository.lastImportedAt(), QDateTime::fromMSecsSinceEpoch(1000));

    EXPECT_EQ(repository.load().purchases.size(), 2u);
    // Two rows were dropped, but the box is counted once.
    EXPECT_EQ(CorruptRecords::counts().value(kPharmacyDataBox), 1);
    // Merging drops the short line and keeps the good ones outside the new span.
    repository.save(purchaseFile({purchase(day(2024, 5, 1), "yeni")}), {}, std::nullopt, std::nullopt);
    // The good line was stored twice and stays twice: merging goes by date and does not remove
    // equal lines.
    EXPECT_EQ(names(repository.purchases()), (std::vector<QString>{"iyi", "iyi", "yeni"}));
}

TEST_F(PharmacyDataRepositoryTest, SettingsSnoozeAndDeleteRaiseTheCounter)
{
    QSignalSpy spy(&PharmacyDataRepository::changes(), &PharmacyDataChanges::changed);
    // With nothing stored the defaults are returned.
    EXPECT_EQ(repository.settings(), PharmacySettings{});
    PharmacySettings s;
    s.dataReminderDays = 0;
    repository.saveSettings(s);
    EXPECT_EQ(repository.settings(), s);
    EXPECT_FALSE(repository.reminderSnoozedUntil().has_value());
    const QDateTime until = day(2025, 7, 1);
    repository.snoozeReminderUntil(until);
    EXPECT_EQ(repository.reminderSnoozedUntil(), until);
    // The snooze is stored as a map with one time in milliseconds.
    EXPECT_EQ(box->get(PharmacyDataRepository::kReminderKey)->dump(), "{\"until\":" + std::to_string(ms(until)) + "}");
    repository.remove(QStringLiteral("yok"));
    repository.remove(PharmacyDataRepository::kReminderKey);
    EXPECT_FALSE(repository.reminderSnoozedUntil().has_value());
    // One signal each for the settings, the snooze and the two removals. Removing "yok" counts
    // too, although no such key exists.
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(PharmacyDataRepository::changes().value(), 4);
}

TEST_F(PharmacyDataRepositoryTest, ALockedBoxRefusesWritesAndHoldsNothing)
{
    repository.save(monthlyFacts(QDate(2024, 1, 1), QDate(2024, 2, 1)), {}, std::nullopt, std::nullopt);
    auto meta = BoxStore::openBox(kSecureMetaBox);
    // Marks the box as encrypted, so that the next opening needs its key.
    meta->put(kPharmacyDataBox, Record("enc"));
    BoxStore::closeAll();
    // Drops the fixture's own handle, since the box it refers to has been closed.
    box.reset();
    // Two ways of being locked must behave alike: no box open at all, and a placeholder standing
    // in for it. The closed state comes first because opening the boxes below ends it.
    for (const bool placeholder : {false, true}) {
        SCOPED_TRACE(placeholder ? "placeholder" : "closed");
        if (placeholder) {
            // With the key store failing, the key cannot be read. Opening still finishes and
            // reports the box as locked.
            test::keychain().failing = true;
            const auto report = test::runTask(PersonalBoxes::open(AppPaths::documentsDir()));
            ASSERT_TRUE(report.locked.contains(kPharmacyDataBox));
        }
        EXPECT_FALSE(repository.available());
        // Reads answer as if nothing were stored, without throwing, although two months were saved
        // above. A caller that has to tell "empty" from "locked" needs available().
        EXPECT_TRUE(repository.datasets().empty());
        EXPECT_TRUE(repository.salesPeriods().empty());
        EXPECT_TRUE(repository.load().isEmpty());
        EXPECT_EQ(repository.settings(), PharmacySettings{});
        // Caught by hand because the message is checked as well as the type. Writing must fail
        // loudly, as a silent return would lose the import.
        try {
            repository.save(monthlyFacts(QDate(2024, 1, 1), QDate(2024, 2, 1)), {}, std::nullopt, std::nullopt);
            ADD_FAILURE() << "no error";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Kayıt kutusu açık değil; kişisel veriler bu oturumda kilitli."));
        }
        EXPECT_THROW(repository.snoozeReminderUntil(day(2025, 1, 1)), StorageError);
    }
}
