/*
 * Stores imported pharmacy files as maps in one box and turns them back into typed rows. Saving
 * wraps the rows with their kind, file name, import time and date span; loading picks a sales
 * period, decodes the datasets through one shared text pool and derives sales and stock from other
 * data where needed. Excel sales reports get a key per period, while other kinds have a single
 * key, so a new import replaces the old one or, for purchases and invoices, is merged into it.
 * While the box is unusable, reads come back empty and writes throw StorageError. Writers raise
 * the change counter as their last step.
 */
#include "pharmacy_import/pharmacy_data_repository.h"

#include "core/app_errors.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "pharmacy_import/pharmacy_import_boxes.h"
#include "pharmacy_import/pharmacy_report_reader.h"
#include "pharmacy_import/sales_channel.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"
#include "system/usage_service.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>

namespace rudo {

namespace {

RegisteredService<PharmacyDataChanges>& changeCounter()
{
    static RegisteredService<PharmacyDataChanges> counter(QStringLiteral("PharmacyDataChanges"));
    return counter;
}

// The box, or null while it is closed or a placeholder.
std::shared_ptr<Box> usableBox()
{
    // An open box can still be listed as locked, so both conditions are needed.
    if (!BoxStore::isBoxOpen(kPharmacyDataBox) || PersonalBoxes::last().locked.contains(kPharmacyDataBox))
        return nullptr;
    return BoxStore::box(kPharmacyDataBox);
}

// For writers: turns the null of usableBox into a StorageError, so that a write to a closed box is
// not lost silently.
std::shared_ptr<Box> writableBox()
{
    auto box = usableBox();
    if (!box)
        throw StorageError(PharmacyDataRepository::lockedMessage());
    return box;
}

std::optional<qint64> integerOf(const Record& value)
{
    // Unsigned values are tested first because the integer test below accepts them too, and one
    // above the signed maximum would wrap to a negative number. Real numbers, texts and null give
    // none.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(v);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

// A missing key, a null and a value that is no integer all read as none, so the null written by
// msOrNull comes back as an absent date.
std::optional<QDateTime> dateField(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    if (const auto ms = integerOf(*it))
        return QDateTime::fromMSecsSinceEpoch(*ms);
    return std::nullopt;
}

// The value under the key when it is a map.
std::optional<Record> mapAt(const Box& box, const BoxKey& key)
{
    auto value = box.get(key);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

// The stored rows of a dataset map: the entries of "rows" that are lists.
std::vector<const Record*> rowsOf(const Record& map)
{
    // The pointers lead into `map`, which must outlive the result and stay unchanged while it is
    // used.
    std::vector<const Record*> out;
    const auto it = map.find("rows");
    if (it == map.end() || !it->is_array())
        return out;
    out.reserve(it->size());
    for (const Record& row : *it) {
        if (row.is_array())
            out.push_back(&row);
    }
    return out;
}

// Decodes the rows, skipping those too short for the record and counting them.
// The pool shares equal texts across every dataset it decodes.
template <typename Row>
std::vector<Row> decodeRows(const std::optional<Record>& map, int& bad, StoredTextPool& pool)
{
    std::vector<Row> out;
    if (!map)
        return out;
    const auto rows = rowsOf(*map);
    out.reserve(rows.size());
    for (const Record* row : rows) {
        // fromRow throws on a short list, so the length is tested first and one bad row costs just
        // itself. `bad` is added to, not reset, which lets a caller sum it over several datasets.
        if (row->size() < size_t(Row::kFieldCount)) {
            ++bad;
            continue;
        }
        out.push_back(Row::fromRow(*row, &pool));
    }
    return out;
}

QString dayKey(const QDateTime& date) { return UsageService::usageDayKey(date.date()); }

// Saving and loading both build the key here, so they must agree on the days. The time of day does
// not count: importing the same kind again for the same two days replaces the earlier report,
// while other days get their own entry.
QString salesKey(PharmacyDataKind kind, const QDateTime& from, const QDateTime& to)
{
    return kindName(kind) + QLatin1Char('|') + dayKey(from) + QLatin1Char('|') + dayKey(to);
}

Record msOrNull(const std::optional<QDateTime>& date)
{
    return date ? Record(std::int64_t(date->toMSecsSinceEpoch())) : Record(nullptr);
}

template <typename Row>
Record rowList(const std::vector<Row>& rows)
{
    Record list = Record::array();
    list.get_ref<Record::array_t&>().reserve(rows.size());
    for (const Row& row : rows)
        list.push_back(row.toRow());
    return list;
}

// The stored lines of a purchase or invoice dataset outside [from, to], with the
// new lines, sorted by date (stable). `dateSlot` is where a stored line keeps
// its date; a line whose slot holds no integer counts as dated 1 January 2000,
// as its record reads it. Lines too short for the record are dropped and counted.
template <typename Row>
Record mergedLines(const std::optional<Record>& stored, const std::vector<Row>& fresh, int dateSlot,
                   const DateSpan& span, std::optional<DateSpan>& covered, int& bad)
{
    const qint64 noDate = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 from = span.from.toMSecsSinceEpoch();
    const qint64 to = span.to.toMSecsSinceEpoch();
    std::vector<std::pair<qint64, Record>> lines;
    if (stored) {
        for (const Record* row : rowsOf(*stored)) {
            if (row->size() < size_t(Row::kFieldCount)) {
                ++bad;
                continue;
            }
            // Both ends belong to the new file: one spanning 1 to 31 March replaces every stored
            // line dated in between, including those it no longer lists, and leaves February and
            // April as they are. Times are compared to the millisecond.
            const qint64 at = integerOf((*row)[size_t(dateSlot)]).value_or(noDate);
            if (at < from || at > to)
                lines.emplace_back(at, *row);
        }
    }
    for (const Row& row : fresh)
        lines.emplace_back(row.invoiceDate.toMSecsSinceEpoch(), row.toRow());
    // Stability keeps lines with the same time, such as the products of one invoice, in the order
    // they were read.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Record list = Record::array();
    list.get_ref<Record::array_t&>().reserve(lines.size());
    for (auto& line : lines)
        list.push_back(std::move(line.second));
    // Moving the rows out left the times in `first` intact. The span covers kept and new lines
    // together, so it can be wider than the file just read; with no lines, `covered` is left as it
    // was.
    if (!lines.empty())
        covered = DateSpan{QDateTime::fromMSecsSinceEpoch(lines.front().first),
                           QDateTime::fromMSecsSinceEpoch(lines.back().first)};
    return list;
}

void reportBad(int bad) { CorruptRecords::report(kPharmacyDataBox, bad); }

// The periods of the monthly sales file: its calendar years, latest first, and
// the twelve months up to its end (the daily file's end when that is earlier).
// None when the file is missing or has no span.
std::optional<std::vector<DateSpan>> monthlyPeriods(const std::optional<Record>& monthly,
                                                    const std::optional<Record>& daily)
{
    const auto monthlyFrom = monthly ? dateField(*monthly, "from") : std::nullopt;
    const auto monthlyTo = monthly ? dateField(*monthly, "to") : std::nullopt;
    if (!monthlyFrom || !monthlyTo)
        return std::nullopt;
    std::vector<DateSpan> out;
    const QDateTime start = dateOnly(*monthlyFrom);
    QDateTime end = dateOnly(*monthlyTo);
    // The daily file can pull the end back but never push it forward.
    if (daily) {
        if (const auto dailyTo = dateField(*daily, "to"); dailyTo && *dailyTo < *monthlyTo)
            end = dateOnly(*dailyTo);
    }
    // Years run backwards and the outer ones are cut to the data: 1 March 2023 to 20 May 2025
    // gives 1 January to 20 May 2025, then all of 2024, then 1 March to 31 December 2023.
    for (int year = end.date().year(); year >= start.date().year(); --year) {
        const QDateTime first = QDate(year, 1, 1).startOfDay();
        const QDateTime last = QDate(year, 12, 31).startOfDay();
        out.push_back({std::max(start, first), std::min(end, last)});
    }
    const QDate e = end.date();
    // Counts days from the first of the month, so no invalid date can arise from a day the month
    // lacks. An end of 20 May 2025 gives 1 May 2024 plus 20 days, which is 21 May 2024.
    const QDateTime yearBack = QDate(e.year() - 1, e.month(), 1).addDays(e.day()).startOfDay();
    // Offered when the data begins before that day. It goes last because load takes the front
    // entry as its default, which should stay the latest calendar year.
    if (yearBack > start)
        out.push_back({yearBack, end});
    return out;
}

} // namespace

void PharmacyDataChanges::bump()
{
    // Raised before the signal goes out, so listeners receive the new count.
    ++m_value;
    emit changed(m_value);
}

PharmacyDataChanges& PharmacyDataRepository::changes()
{
    return changeCounter().get([] { return new PharmacyDataChanges; });
}

QString PharmacyDataRepository::lockedMessage()
{
    return QStringLiteral("Kayıt kutusu açık değil; kişisel veriler bu oturumda kilitli.");
}

bool PharmacyDataRepository::available() const { return usableBox() != nullptr; }

std::vector<PharmacyDataset> PharmacyDataRepository::datasets() const
{
    std::vector<PharmacyDataset> out;
    const auto box = usableBox();
    if (!box)
        return out;
    for (const BoxKey& key : box->keys()) {
        const auto map = mapAt(*box, key);
        if (!map)
            continue;
        // The box also holds entries that are no datasets, such as the reminder map with nothing
        // but "until"; without a known kind they are passed over.
        const auto kindIt = map->find("kind");
        if (kindIt == map->end() || !kindIt->is_string())
            continue;
        const auto kind = kindFromName(QString::fromStdString(kindIt->get_ref<const std::string&>()));
        if (!kind)
            continue;
        PharmacyDataset d;
        d.key = key.toString();
        d.kind = *kind;
        // The epoch marks an unknown import time; lastImportedAt relies on this to leave such
        // datasets out.
        d.importedAt = dateField(*map, "at").value_or(QDateTime::fromMSecsSinceEpoch(0));
        d.from = dateField(*map, "from");
        d.to = dateField(*map, "to");
        const auto rows = map->find("rows");
        // Counts all entries of the list, including ones that decoding would skip, so it can
        // exceed the number of rows loaded.
        d.rowCount = rows != map->end() && rows->is_array() ? int(rows->size()) : 0;
        out.push_back(std::move(d));
    }
    // Orders by kind index and, within a kind, by newest import first.
    std::stable_sort(out.begin(), out.end(), [](const PharmacyDataset& a, const PharmacyDataset& b) {
        if (a.kind != b.kind)
            return kindIndex(a.kind) < kindIndex(b.kind);
        return a.importedAt > b.importedAt;
    });
    return out;
}

std::optional<QDateTime> PharmacyDataRepository::lastImportedAt() const
{
    std::optional<QDateTime> latest;
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0);
    for (const PharmacyDataset& d : datasets()) {
        if (d.importedAt > epoch && (!latest || d.importedAt > *latest))
            latest = d.importedAt;
    }
    return latest;
}

std::vector<DateSpan> PharmacyDataRepository::salesPeriods() const
{
    const auto box = usableBox();
    if (!box)
        return {};
    // The monthly file takes precedence; the Excel periods count when it is missing or has no
    // span. load chooses its default period by the same rule, so the two must change together.
    if (auto periods = monthlyPeriods(mapAt(*box, kindName(PharmacyDataKind::salesMonthly)),
                                      mapAt(*box, kindName(PharmacyDataKind::salesDaily))))
        return std::move(*periods);
    return excelSalesPeriods();
}

std::vector<DateSpan> PharmacyDataRepository::excelSalesPeriods() const
{
    std::vector<DateSpan> out;
    QSet<QString> seen;
    for (const PharmacyDataset& d : datasets()) {
        if (!isExcelSalesKind(d.kind) || !d.from || !d.to)
            continue;
        // The all-sales, prescription and retail reports of one period are separate datasets with
        // the same days, so the pair of days lets the period appear once.
        const QString pair = dayKey(*d.from) + QLatin1Char('|') + dayKey(*d.to);
        if (seen.contains(pair))
            continue;
        seen.insert(pair);
        out.push_back({*d.from, *d.to});
    }
    std::stable_sort(out.begin(), out.end(), [](const DateSpan& a, const DateSpan& b) { return a.to > b.to; });
    return out;
}

PharmacyData PharmacyDataRepository::load(std::optional<DateSpan> period) const
{
    using K = PharmacyDataKind;
    PharmacyData data;
    // Filled before the early return, so each fact kind has an entry even when the box is closed.
    for (K kind : factKinds())
        data.facts[kind] = {};
    const auto box = usableBox();
    if (!box)
        return data;
    // Each stored dataset is read out of the box once (a read copies the whole
    // value): the monthly and daily sales serve the default period too.
    std::optional<Record> monthlyMap = mapAt(*box, kindName(K::salesMonthly));
    std::optional<Record> dailyMap = mapAt(*box, kindName(K::salesDaily));
    if (!period) {
        auto periods = monthlyPeriods(monthlyMap, dailyMap);
        if (!periods)
            periods = excelSalesPeriods();
        // The front is the latest period. When there is none, `period` stays empty and so do the
        // sales lists, while the other datasets still load.
        if (!periods->empty())
            period = periods->front();
    }

    int bad = 0;
    StoredTextPool pool;
    for (K kind : factKinds()) {
        // The exchange hands the map over and leaves none behind, so the raw copy is freed once
        // its rows are decoded instead of living until the end of the load.
        if (kind == K::salesMonthly)
            data.facts[kind] = decodeRows<FactRow>(std::exchange(monthlyMap, std::nullopt), bad, pool);
        else if (kind == K::salesDaily)
            data.facts[kind] = decodeRows<FactRow>(std::exchange(dailyMap, std::nullopt), bad, pool);
        else
            data.facts[kind] = decodeRows<FactRow>(mapAt(*box, kindName(kind)), bad, pool);
    }

    const auto& monthly = data.facts[K::salesMonthly];
    if (!monthly.empty() && period) {
        // Monthly facts carry no day, so a month touched by the period counts whole, at both ends.
        // The keys are compared as text, which relies on their sorting in time order.
        const QString first = monthKey(period->from);
        const QString last = monthKey(period->to);
        struct Group {
            QString channel;
            QString barcode;
            double v1 = 0, v2 = 0, v3 = 0, v4 = 0;
        };
        // The vector keeps the groups in order of first appearance, which a hash would not. The
        // index stores positions because pointers would break when the vector grows.
        std::vector<Group> groups;
        // By channel and barcode; the pooled texts make the pairs cheap to hash.
        QHash<std::pair<QString, QString>, size_t> index;
        for (const FactRow& f : monthly) {
            if (f.key < first || f.key > last)
                continue;
            auto it = index.find(std::pair(f.text, f.code));
            if (it == index.end()) {
                // The size before the push is the position the new group is about to take.
                it = index.insert(std::pair(f.text, f.code), groups.size());
                groups.push_back({f.text, f.code});
            }
            Group& g = groups[*it];
            g.v1 += f.value1;
            g.v2 += f.value2;
            g.v3 += f.value3;
            g.v4 += f.value4;
        }
        // Grouping is by channel as well as barcode, so a product sold through two channels on the
        // same side gives two rows in that list. salesAll stays empty on this path.
        for (Group& g : groups) {
            SaleRow s;
            s.barcode = std::move(g.barcode);
            s.transactions = g.v4;
            s.units = g.v1;
            // The facts hold one sales figure, which serves as both gross and net: sales of 1200
            // with a cost of 900 give a profit of 300. Name, firm and type stay empty, as the
            // facts have none.
            s.gross = g.v2;
            s.net = g.v2;
            s.cost = g.v3;
            s.profit = g.v2 - g.v3;
            (isPrescriptionChannel(g.channel) ? data.salesRx : data.salesRetail).push_back(std::move(s));
        }
    }

    const auto products = mapAt(*box, kindName(K::products));
    const auto stock = mapAt(*box, kindName(K::stock));
    data.products = decodeRows<ProductRow>(products, bad, pool);
    data.stock = decodeRows<ProductRow>(stock, bad, pool);
    // No dataset gives no date, while a dataset without a readable time gives the epoch.
    const auto importTime = [](const std::optional<Record>& map) -> std::optional<QDateTime> {
        if (!map)
            return std::nullopt;
        return dateField(*map, "at").value_or(QDateTime::fromMSecsSinceEpoch(0));
    };
    data.stockDate = importTime(stock);
    // Without stock rows, the product list stands in: products whose stock is known and not 0 are
    // copied, negative figures included. The date then becomes the product list's import time, or
    // none when nothing was copied.
    if (data.stock.empty()) {
        for (const ProductRow& p : data.products) {
            if (p.stock && *p.stock != 0)
                data.stock.push_back(p);
        }
        data.stockDate = data.stock.empty() ? std::nullopt : importTime(products);
    }

    // The Excel reports are read when there are no monthly rows. They are found by the exact pair
    // of days, so a period that merely overlaps a stored report finds nothing.
    if (monthly.empty() && period) {
        data.salesAll = decodeRows<SaleRow>(mapAt(*box, salesKey(K::salesAll, period->from, period->to)), bad, pool);
        data.salesRx = decodeRows<SaleRow>(mapAt(*box, salesKey(K::salesRx, period->from, period->to)), bad, pool);
        data.salesRetail = decodeRows<SaleRow>(mapAt(*box, salesKey(K::salesRetail, period->from, period->to)), bad,
                                               pool);
    }
    data.purchases = decodeRows<PurchaseRow>(mapAt(*box, kindName(K::purchases)), bad, pool);
    data.invoices = decodeRows<InvoiceRow>(mapAt(*box, kindName(K::invoices)), bad, pool);
    data.depotMonths = decodeRows<DepotMonthRow>(mapAt(*box, kindName(K::depotMonthly)), bad, pool);
    if (period) {
        data.periodFrom = period->from;
        data.periodTo = period->to;
    }
    // One total for all datasets decoded above.
    reportBad(bad);
    return data;
}

// Reads the purchase dataset alone, sparing the caller a full load.
std::vector<PurchaseRow> PharmacyDataRepository::purchases() const
{
    const auto box = usableBox();
    if (!box)
        return {};
    int bad = 0;
    StoredTextPool pool;
    auto rows = decodeRows<PurchaseRow>(mapAt(*box, kindName(PharmacyDataKind::purchases)), bad, pool);
    reportBad(bad);
    return rows;
}

void PharmacyDataRepository::save(const ParsedPharmacyFile& file, const QString& fileName,
                                  const std::optional<QDateTime>& from, const std::optional<QDateTime>& to) const
{
    using K = PharmacyDataKind;
    // Taken once, so the import time and the span of a stock list are the same moment.
    const QDateTime now = TrClock::now();
    // The sales cases below dereference both dates, so this test must come before them.
    if (isExcelSalesKind(file.kind) && (!from || !to))
        throw ArgumentError(QStringLiteral("Satış verisi için dönem gerekli."));
    const auto box = writableBox();

    QString key = kindName(file.kind);
    std::optional<DateSpan> span;
    Record rows;
    bool write = true;
    int bad = 0;
    switch (file.kind) {
    case K::products:
        rows = rowList(file.products);
        break;
    case K::stock:
        rows = rowList(file.products);
        // A stock list describes the moment of import and has no dates of its own.
        span = DateSpan{now, now};
        break;
    case K::salesAll:
    case K::salesRx:
    case K::salesRetail:
        key = salesKey(file.kind, *from, *to);
        rows = rowList(file.sales);
        span = DateSpan{*from, *to};
        break;
    case K::purchases:
    case K::invoices:
        // A file without a date range writes nothing, which leaves the stored lines in place
        // instead of replacing them with an empty list.
        if (const auto fileSpan = dateRange(file)) {
            const auto stored = mapAt(*box, key);
            // 1 and 2 are the zero-based positions of invoiceDate in the stored PurchaseRow and
            // InvoiceRow; they must follow any change in field order. `span` is filled in by the
            // merge.
            rows = file.kind == K::purchases ? mergedLines(stored, file.purchases, 1, *fileSpan, span, bad)
                                             : mergedLines(stored, file.invoices, 2, *fileSpan, span, bad);
        } else {
            write = false;
        }
        break;
    case K::depotMonthly:
        rows = rowList(file.depotMonths);
        break;
    // The backup-derived kinds end up here, and each import replaces the whole previous list.
    default:
        rows = rowList(file.facts);
        span = dateRange(file);
        break;
    }

    if (write) {
        Record map = Record::object();
        map["kind"] = kindName(file.kind).toStdString();
        map["file"] = fileName.toStdString();
        map["at"] = std::int64_t(now.toMSecsSinceEpoch());
        map["from"] = msOrNull(span ? std::optional<QDateTime>(span->from) : std::nullopt);
        map["to"] = msOrNull(span ? std::optional<QDateTime>(span->to) : std::nullopt);
        map["rows"] = std::move(rows);
        box->put(key, map);
        // Reported after the put, when the short lines have really gone from the stored list.
        if (bad > 0)
            reportBad(bad);
    }
    changes().bump();
}

// `key` is the text that datasets gives as the dataset's key.
void PharmacyDataRepository::remove(const QString& key) const
{
    writableBox()->remove(key);
    changes().bump();
}

PharmacySettings PharmacyDataRepository::settings() const
{
    const auto box = usableBox();
    // A closed box and missing settings are treated alike: both reach fromMap as none.
    return PharmacySettings::fromMap(box ? mapAt(*box, kSettingsKey) : std::nullopt);
}

void PharmacyDataRepository::saveSettings(const PharmacySettings& settings) const
{
    writableBox()->put(kSettingsKey, settings.toMap());
    changes().bump();
}

// Gives the stored end even when it has passed; comparing it with the current time is left to the
// caller.
std::optional<QDateTime> PharmacyDataRepository::reminderSnoozedUntil() const
{
    const auto box = usableBox();
    if (!box)
        return std::nullopt;
    const auto map = mapAt(*box, kReminderKey);
    return map ? dateField(*map, "until") : std::nullopt;
}

void PharmacyDataRepository::snoozeReminderUntil(const QDateTime& until) const
{
    Record map = Record::object();
    // Stored as integer milliseconds, the one form that dateField reads back.
    map["until"] = std::int64_t(until.toMSecsSinceEpoch());
    writableBox()->put(kReminderKey, map);
    changes().bump();
}

} // namespace rudo
