// The pharmacy data kinds and the positional stored form of the row records.
#include "core/app_errors.h"
#include "pharmacy_import/pharmacy_data.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Starts from an explicit array, so the result is a list even with no entries: list({}) gives an
// empty list, not a null record.
Record list(std::initializer_list<Record> entries)
{
    Record out = Record::array();
    for (const Record& e : entries)
        out.push_back(e);
    return out;
}

// The 123 milliseconds are there on purpose: a stored form that kept only whole seconds would fail
// the round trip below.
const QDateTime kInvoiceDay(QDate(2024, 3, 15), QTime(14, 22, 5, 123));
const QDateTime kDueDay(QDate(2024, 4, 30), QTime(0, 0));

// The values stand in slot order, so the index in a stored list can be read off here: the invoice
// date is slot 1, the VAT rate of 10.0 is slot 9 and the due date is slot 10.
PurchaseRow samplePurchase()
{
    return {QStringLiteral("Depo A"),
            kInvoiceDay,
            QStringLiteral("F-1"),
            QStringLiteral("Parol 500 mg"),
            QStringLiteral("8690000000001"),
            10.0,
            2.0,
            45.5,
            38.25,
            10.0,
            kDueDay};
}

} // namespace

TEST(PharmacyDataKindTest, NamesRoundTripAndTheFactKindsAreTheLastEight)
{
    // Sixteen kinds give the indices 0 to 15, so the test index >= 8 picks out the last eight. A
    // new kind placed among the first eight would shift that border and break the check.
    ASSERT_EQ(allPharmacyDataKinds().size(), 16u);
    for (PharmacyDataKind kind : allPharmacyDataKinds()) {
        EXPECT_EQ(kindFromName(kindName(kind)), kind) << kindName(kind).toStdString();
        EXPECT_FALSE(kindLabel(kind).isEmpty());
        EXPECT_EQ(isFactKind(kind), kindIndex(kind) >= 8);
    }
    EXPECT_EQ(kindName(PharmacyDataKind::depotMonthly), QStringLiteral("depotMonthly"));
    EXPECT_EQ(kindLabel(PharmacyDataKind::salesMonthly), QStringLiteral("Aylık satış (ürün bazında)"));
    EXPECT_EQ(kindIndex(PharmacyDataKind::credit), 15);
    // An unknown name gives no kind instead of a default one, and the match is exact: a
    // capitalised "Products" is refused too.
    EXPECT_FALSE(kindFromName(QStringLiteral("ayarlar")).has_value());
    EXPECT_FALSE(kindFromName(QStringLiteral("Products")).has_value());
}

TEST(PharmacyRowTest, ProductStockIsAbsentUnlessTheSlotHoldsANumber)
{
    // Only the last slot, index 9, varies; the nine before it stay valid, so a difference can come
    // only from the stock entry.
    const auto product = [](const Record& stock) {
        return ProductRow::fromRow(list({"b", "Ad", "", "", 1, 2.5, "", "", "", stock}));
    };
    EXPECT_FALSE(product(nullptr).stock.has_value());
    // Text is not converted: "12" counts as no stock figure, while the number 0 below is a known
    // stock of zero. The two must stay apart.
    EXPECT_FALSE(product("12").stock.has_value());
    EXPECT_EQ(product(0).stock, 0.0);
    EXPECT_EQ(product(12.5).stock, 12.5);
    EXPECT_EQ(product(nullptr).labelPrice, 1.0);
}

TEST(PharmacyRowTest, WrongTypedEntriesTakeTheirDefaultsAndNeverThrow)
{
    // Nearly every slot holds a type it does not expect. Only slots 7 and 8 hold numbers where
    // numbers belong, and they are still read as 3.0 and 4.5, so one bad entry does not spoil its
    // neighbours.
    const auto purchase = PurchaseRow::fromRow(
        list({42, "2024-03-15", true, nullptr, list({}), "7", Record::object(), 3, 4.5, false, nullptr}));
    EXPECT_EQ(purchase.depot, QString());
    // The invoice date is not optional, so an unreadable one falls back to midnight on 1 January
    // 2000. The optional due date becomes absent instead.
    EXPECT_EQ(purchase.invoiceDate, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(purchase.invoiceNo, QString());
    EXPECT_EQ(purchase.units, 0.0);
    EXPECT_EQ(purchase.freeUnits, 0.0);
    EXPECT_EQ(purchase.labelPrice, 3.0);
    EXPECT_EQ(purchase.amount, 4.5);
    EXPECT_EQ(purchase.vatRate, 0.0);
    EXPECT_FALSE(purchase.dueDate.has_value());

    // A float in a date slot is not a date.
    const auto floatDated = PurchaseRow::fromRow(list({"", 1710505325123.0, "", "", "", 0, 0, 0, 0, 0, 1.5}));
    EXPECT_EQ(floatDated.invoiceDate, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(floatDated.dueDate.has_value());

    const auto invoice = InvoiceRow::fromRow(list({"", "F", "x", "", 0, 0, 0, 0, 0}));
    EXPECT_EQ(invoice.invoiceDate, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

TEST(PharmacyRowTest, ShortListsThrowAndExtraEntriesAreIgnored)
{
    // Nine entries are one short of the ten that product and sale rows need. The lists below are
    // likewise one short for their type: 10 of 11, 8 of 9, 2 of 3 and 6 of 7.
    const Record nine = list({"", "", "", "", 0, 0, "", "", ""});
    EXPECT_THROW(ProductRow::fromRow(nine), FormatError);
    EXPECT_THROW(ProductRow::fromRow(Record::object()), FormatError);
    EXPECT_THROW(SaleRow::fromRow(nine), FormatError);
    EXPECT_THROW(PurchaseRow::fromRow(list({"", 0, "", "", "", 0, 0, 0, 0, 0})), FormatError);
    EXPECT_THROW(InvoiceRow::fromRow(list({"", "", 0, "", 0, 0, 0, 0})), FormatError);
    EXPECT_THROW(DepotMonthRow::fromRow(list({"D", "2024-01"})), FormatError);
    EXPECT_THROW(FactRow::fromRow(list({"2024-01", "", "", 0, 0, 0})), FormatError);

    // Ten entries are read by position and the two after them are dropped, so a longer stored list
    // still loads.
    const auto twelve = ProductRow::fromRow(list({"b", "Ad", "F", "T", 1, 8, "E", "A", "K", 3, "fazla", 99}));
    EXPECT_EQ(twelve, (ProductRow{"b", "Ad", "F", "T", 1, 8, "E", "A", "K", 3.0}));
}

TEST(PharmacyRowTest, EveryRecordRoundTripsThroughItsStoredList)
{
    const PurchaseRow purchase = samplePurchase();
    const Record stored = purchase.toRow();
    ASSERT_EQ(stored.size(), 11u);
    // Dates are stored as whole milliseconds since the epoch. The integer type matters, because
    // fromRow takes a float in a date slot for no date.
    EXPECT_TRUE(stored[1].is_number_integer());
    EXPECT_EQ(stored[1].get<qint64>(), kInvoiceDay.toMSecsSinceEpoch());
    EXPECT_TRUE(stored[10].is_number_integer());
    EXPECT_TRUE(stored[9].is_number_float()); // 10.0 stays a float
    EXPECT_EQ(stored.dump().find("10.0") != std::string::npos, true);
    EXPECT_EQ(PurchaseRow::fromRow(stored), purchase);
    // Through text, as the box writes it.
    EXPECT_EQ(PurchaseRow::fromRow(Record::parse(stored.dump())), purchase);

    PurchaseRow noDue = purchase;
    noDue.dueDate.reset();
    // The slot is kept and filled with null, since leaving it out would make the list ten long and
    // fromRow would throw.
    EXPECT_TRUE(noDue.toRow()[10].is_null());
    EXPECT_EQ(PurchaseRow::fromRow(noDue.toRow()), noDue);

    const ProductRow product{"869", "Ürün",        "Firma",   "İlaç", 12.0,
                             10.0,  "parasetamol", "N02BE01", "Ağrı", std::nullopt};
    EXPECT_TRUE(product.toRow()[9].is_null());
    EXPECT_TRUE(product.toRow()[4].is_number_float());
    EXPECT_EQ(ProductRow::fromRow(Record::parse(product.toRow().dump())), product);
    // Zero is the risky value here: code that took 0.0 for "not set" would write null and lose the
    // known stock.
    ProductRow stocked = product;
    stocked.stock = 0.0;
    EXPECT_EQ(ProductRow::fromRow(stocked.toRow()), stocked);

    const SaleRow sale{"869", "Ürün", "F", "T", 3, 4, 100.5, 90, 70, 20};
    EXPECT_EQ(SaleRow::fromRow(Record::parse(sale.toRow().dump())), sale);

    const InvoiceRow invoice{"Depo", "F-9", kInvoiceDay, "Depo A", 1000, 50, 900, 90, 990};
    EXPECT_TRUE(invoice.toRow()[2].is_number_integer());
    EXPECT_EQ(InvoiceRow::fromRow(Record::parse(invoice.toRow().dump())), invoice);

    const DepotMonthRow depot{"Depo A", "2024-03", 1250};
    EXPECT_TRUE(depot.toRow()[2].is_number_float());
    EXPECT_EQ(DepotMonthRow::fromRow(Record::parse(depot.toRow().dump())), depot);

    const FactRow fact{"2024-03", "R", "869", 1, 2, 3, 4};
    EXPECT_EQ(FactRow::fromRow(Record::parse(fact.toRow().dump())), fact);
}

TEST(PharmacyDataTest, EmptinessSalesAndFactLookup)
{
    PharmacyData data;
    // A kind that is present with an empty list holds no data, so isEmpty must look at the rows
    // and not at the number of map entries.
    for (PharmacyDataKind kind : factKinds())
        data.facts[kind] = {};
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(data.hasSales());

    data.facts[PharmacyDataKind::expiry].push_back({"2025-06", "", "869", 2, 0, 0, 0});
    EXPECT_FALSE(data.isEmpty());
    EXPECT_FALSE(data.hasSales());
    EXPECT_EQ(data.fact(PharmacyDataKind::expiry).size(), 1u);

    PharmacyData bare;
    // Asking for a kind that was not stored gives an empty list, so callers need not check for the
    // key first.
    EXPECT_TRUE(bare.fact(PharmacyDataKind::credit).empty());
    bare.salesRetail.push_back({});
    EXPECT_TRUE(bare.hasSales());
    EXPECT_FALSE(bare.isEmpty());

    ParsedPharmacyFile file;
    // The rows of a fact kind lie in facts, so the three default rows there make the count 3 while
    // the other lists are empty.
    file.kind = PharmacyDataKind::salesMonthly;
    file.facts.resize(3);
    EXPECT_EQ(file.rowCount(), 3);
}
