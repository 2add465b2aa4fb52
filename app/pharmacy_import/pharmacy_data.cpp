/*
 * Turns stored pharmacy rows into typed records and back, and describes the kinds of data they
 * belong to. A stored row is a JSON array without field names, so the position of a cell is its
 * meaning: fromRow, toRow and the member order of a row type must change together. fromRow first
 * checks the length and then reads leniently, replacing a cell of the wrong type by an empty text,
 * zero, no value or a fixed date. The kind functions rest on one table indexed by the enum's
 * value.
 */
#include "pharmacy_import/pharmacy_data.h"

#include "core/app_errors.h"

#include <QDate>
#include <QHash>
#include <QTime>

#include <limits>

namespace rudo {

namespace {

// The name is the identifier that kindFromName looks up, so changing one means the old spelling is
// no longer found. The label is the Turkish text for display and can change freely.
struct KindInfo {
    const char* name;
    const char* label;
};

// In index order.
const KindInfo kKinds[kPharmacyDataKindCount] = {
    {"products", "Ürün kartları"},
    {"stock", "Stok listesi"},
    {"salesAll", "Satış (tümü)"},
    {"salesRx", "Satış (reçeteli)"},
    {"salesRetail", "Satış (perakende)"},
    {"purchases", "Alım satırları"},
    {"invoices", "Fatura listesi"},
    {"depotMonthly", "Depo aylık alım tablosu"},
    {"salesMonthly", "Aylık satış (ürün bazında)"},
    {"salesDaily", "Günlük satış ve ödeme"},
    {"salesHourly", "Gün ve saat yoğunluğu"},
    {"transfers", "Takas"},
    {"outInvoices", "Çıkış faturaları"},
    {"inventory", "Envanter (sayım)"},
    {"expiry", "Miad"},
    {"credit", "Veresiye ve tahsilat"},
};

// Must run before the cell readers, which index the row without checking. A longer row passes and
// its extra cells are ignored: where 3 fields are expected, 2 throw and 4 are accepted.
void requireFields(const Record& row, int count)
{
    if (!row.is_array() || row.size() < static_cast<size_t>(count))
        throw FormatError(QStringLiteral("Kayıtlı satır eksik: %1 alan bekleniyordu.").arg(count));
}

// Anything but a string reads as empty, so a barcode stored as a number is not converted. The pool
// is optional; without it each call makes its own string.
QString textAt(const Record& row, int i, StoredTextPool* pool)
{
    const Record& v = row[static_cast<size_t>(i)];
    if (!v.is_string())
        return QString();
    const std::string& utf8 = v.get_ref<const std::string&>();
    return pool ? pool->text(utf8) : QString::fromStdString(utf8);
}

double real(const Record& row, int i)
{
    const Record& v = row[static_cast<size_t>(i)];
    return v.is_number() ? v.get<double>() : 0.0;
}

// Keeps "not known" apart from zero, which real cannot do: null gives no value here but 0.0 there.
std::optional<double> optionalReal(const Record& row, int i)
{
    const Record& v = row[static_cast<size_t>(i)];
    if (!v.is_number())
        return std::nullopt;
    return v.get<double>();
}

// The local date-time of a time stamp. Stored rows repeat few dates (lines of
// one invoice day), and each local-time conversion asks the system's time
// zone afresh, so the latest conversions are kept (per thread).
QDateTime localTime(qint64 ms)
{
    thread_local QHash<qint64, QDateTime> recent;
    if (const auto it = recent.constFind(ms); it != recent.constEnd())
        return *it;
    // Starts over once 4096 times are held, which bounds the memory. Results are returned by
    // value, so clearing does not affect dates handed out earlier.
    if (recent.size() >= 4096)
        recent.clear();
    return *recent.insert(ms, QDateTime::fromMSecsSinceEpoch(ms));
}

// A JSON integer as milliseconds since the epoch, in local time; anything else
// (a float too) is no date.
std::optional<QDateTime> date(const Record& row, int i)
{
    const Record& v = row[static_cast<size_t>(i)];
    // Has to come before the signed test, because is_number_integer is true for unsigned values
    // too. Parsed JSON holds non-negative integers as unsigned, and one above 9223372036854775807
    // would not fit qint64.
    if (v.is_number_unsigned()) {
        const auto ms = v.get<std::uint64_t>();
        if (ms > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return localTime(static_cast<qint64>(ms));
    }
    // Reached by negative values, which are times before 1970, and by values that ms() stored as
    // signed.
    if (v.is_number_integer())
        return localTime(v.get<qint64>());
    return std::nullopt;
}

// For dates a row type cannot leave out: a missing or unreadable one becomes midnight of 1 January
// 2000, local time.
QDateTime dateOr2000(const Record& row, int i)
{
    if (auto d = date(row, i))
        return *d;
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

Record str(const QString& s) { return Record(s.toStdString()); }
Record num(double d) { return Record(d); }
// Stores the instant and not the zone, so a row read under another time zone shows a different
// local time. The result is an integer because date() refuses floats.
Record ms(const QDateTime& d) { return Record(static_cast<std::int64_t>(d.toMSecsSinceEpoch())); }

} // namespace

// Equal texts get copies of one QString, which share their buffer, so a firm name repeated over
// thousands of rows is held once. Empty texts need no entry.
QString StoredTextPool::text(const std::string& utf8)
{
    if (utf8.empty())
        return QString();
    const auto it = m_texts.find(utf8);
    if (it != m_texts.end())
        return it->second;
    return m_texts.emplace(utf8, QString::fromStdString(utf8)).first->second;
}

// Built once by casting 0 up to the count, so the enum's values must run from zero without gaps.
const std::array<PharmacyDataKind, kPharmacyDataKindCount>& allPharmacyDataKinds()
{
    static const auto kinds = [] {
        std::array<PharmacyDataKind, kPharmacyDataKindCount> a{};
        for (int i = 0; i < kPharmacyDataKindCount; ++i)
            a[static_cast<size_t>(i)] = static_cast<PharmacyDataKind>(i);
        return a;
    }();
    return kinds;
}

// Must name the same kinds that isFactKind accepts; a new fact kind has to be added here by hand.
const std::array<PharmacyDataKind, 8>& factKinds()
{
    static const std::array<PharmacyDataKind, 8> kinds{PharmacyDataKind::salesMonthly, PharmacyDataKind::salesDaily,
                                                       PharmacyDataKind::salesHourly,  PharmacyDataKind::transfers,
                                                       PharmacyDataKind::outInvoices,  PharmacyDataKind::inventory,
                                                       PharmacyDataKind::expiry,       PharmacyDataKind::credit};
    return kinds;
}

QString kindName(PharmacyDataKind kind) { return QString::fromLatin1(kKinds[kindIndex(kind)].name); }

// The labels hold Turkish letters and need UTF-8; the names are plain ASCII, so Latin-1 is enough
// for them.
QString kindLabel(PharmacyDataKind kind) { return QString::fromUtf8(kKinds[kindIndex(kind)].label); }

// The match is exact and case-sensitive: "salesRx" is found, "salesrx" gives no value.
std::optional<PharmacyDataKind> kindFromName(const QString& name)
{
    for (int i = 0; i < kPharmacyDataKindCount; ++i) {
        if (name == QLatin1String(kKinds[i].name))
            return static_cast<PharmacyDataKind>(i);
    }
    return std::nullopt;
}

// Compares positions, so kinds that are not facts must stay before salesMonthly in the enum and
// fact kinds from it onwards.
bool isFactKind(PharmacyDataKind kind) { return kindIndex(kind) >= kindIndex(PharmacyDataKind::salesMonthly); }

bool isExcelSalesKind(PharmacyDataKind kind)
{
    return kind == PharmacyDataKind::salesAll || kind == PharmacyDataKind::salesRx
           || kind == PharmacyDataKind::salesRetail;
}

// The values fill the members by position. The stock in cell 9 is optional, and toRow writes null
// for an unknown one, so it does not come back as a stock of 0.
ProductRow ProductRow::fromRow(const Record& row, StoredTextPool* pool)
{
    requireFields(row, kFieldCount);
    return {textAt(row, 0, pool), textAt(row, 1, pool), textAt(row, 2, pool), textAt(row, 3, pool),
            real(row, 4),         real(row, 5),         textAt(row, 6, pool), textAt(row, 7, pool),
            textAt(row, 8, pool), optionalReal(row, 9)};
}

Record ProductRow::toRow() const
{
    return Record::array({str(barcode), str(name), str(firm), str(type), num(labelPrice), num(vatRate), str(ingredient),
                          str(atc), str(category), stock ? num(*stock) : Record(nullptr)});
}

SaleRow SaleRow::fromRow(const Record& row, StoredTextPool* pool)
{
    requireFields(row, kFieldCount);
    return {textAt(row, 0, pool), textAt(row, 1, pool), textAt(row, 2, pool), textAt(row, 3, pool), real(row, 4),
            real(row, 5),         real(row, 6),         real(row, 7),         real(row, 8),         real(row, 9)};
}

Record SaleRow::toRow() const
{
    return Record::array({str(barcode), str(name), str(firm), str(type), num(transactions), num(units), num(gross),
                          num(net), num(cost), num(profit)});
}

// The two dates differ: the invoice date in cell 1 falls back to 2000, while the due date in cell
// 10 may be absent and is then written as null.
PurchaseRow PurchaseRow::fromRow(const Record& row, StoredTextPool* pool)
{
    requireFields(row, kFieldCount);
    return {textAt(row, 0, pool), dateOr2000(row, 1), textAt(row, 2, pool), textAt(row, 3, pool),
            textAt(row, 4, pool), real(row, 5),       real(row, 6),         real(row, 7),
            real(row, 8),         real(row, 9),       date(row, 10)};
}

Record PurchaseRow::toRow() const
{
    return Record::array({str(depot), ms(invoiceDate), str(invoiceNo), str(name), str(barcode), num(units),
                          num(freeUnits), num(labelPrice), num(amount), num(vatRate),
                          dueDate ? ms(*dueDate) : Record(nullptr)});
}

InvoiceRow InvoiceRow::fromRow(const Record& row, StoredTextPool* pool)
{
    requireFields(row, kFieldCount);
    return {textAt(row, 0, pool), textAt(row, 1, pool), dateOr2000(row, 2), textAt(row, 3, pool), real(row, 4),
            real(row, 5),         real(row, 6),         real(row, 7),       real(row, 8)};
}

Record InvoiceRow::toRow() const
{
    return Record::array({str(partyType), str(invoiceNo), ms(invoiceDate), str(partyName), num(labelAmount),
                          num(freeGoodsAmount), num(netAmount), num(vatAmount), num(total)});
}

DepotMonthRow DepotMonthRow::fromRow(const Record& row, StoredTextPool* pool)
{
    requireFields(row, kFieldCount);
    return {textAt(row, 0, pool), textAt(row, 1, pool), real(row, 2)};
}

Record DepotMonthRow::toRow() const { return Record::array({str(depot), str(month), num(amount)}); }

// One shape serves the fact kinds: three texts and four numbers, whose meaning depends on the kind
// the rows are filed under.
FactRow FactRow::fromRow(const Record& row, StoredTextPool* pool)
{
    requireFields(row, kFieldCount);
    return {textAt(row, 0, pool), textAt(row, 1, pool), textAt(row, 2, pool), real(row, 3),
            real(row, 4),         real(row, 5),         real(row, 6)};
}

Record FactRow::toRow() const
{
    return Record::array({str(key), str(text), str(code), num(value1), num(value2), num(value3), num(value4)});
}

int ParsedPharmacyFile::rowCount() const
{
    return static_cast<int>(products.size() + sales.size() + purchases.size() + invoices.size() + depotMonths.size()
                            + facts.size());
}

bool PharmacyData::hasSales() const { return !salesAll.empty() || !salesRx.empty() || !salesRetail.empty(); }

bool PharmacyData::isEmpty() const
{
    if (!products.empty() || !stock.empty() || hasSales() || !purchases.empty() || !invoices.empty()
        || !depotMonths.empty())
        return false;
    // A kind can be present in the map with no rows, so the map being filled does not yet mean
    // there is data.
    for (const auto& [kind, rows] : facts) {
        if (!rows.empty())
            return false;
    }
    return true;
}

// Looks up without inserting and returns a shared empty vector for an absent kind, so callers can
// loop over the result without a check. A reference to a present kind lasts only as long as its
// entry in facts.
const std::vector<FactRow>& PharmacyData::fact(PharmacyDataKind kind) const
{
    static const std::vector<FactRow> none;
    const auto it = facts.find(kind);
    return it == facts.end() ? none : it->second;
}

} // namespace rudo
