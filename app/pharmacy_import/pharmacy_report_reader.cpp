#include "pharmacy_import/pharmacy_report_reader.h"

#include "core/csv_text.h"
#include "core/xlsx_book.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace rudo {

namespace {

const QRegularExpression& trDatePattern()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,2})[./-]([0-9]{1,2})[./-]([0-9]{4})"));
    return re;
}
const QRegularExpression& isoDatePattern()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})"));
    return re;
}
const QRegularExpression& monthHeaderPattern()
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}-[0-9]{2}$"));
    return re;
}
const QRegularExpression& onlyNumberPattern()
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+([.,][0-9]+)?$"));
    return re;
}

const QString kUnsupported = QStringLiteral("Bu dosya türü desteklenmiyor. Excel (.xls, .xlsx) ya da CSV seçin.");
const QString kNotRecognised = QStringLiteral(
    "Dosya tanınamadı. Eczane programından alınan stok, ürün, satış toplamı, giriş faturası ya da fatura listesi "
    "raporlarından biri olmalı.");
const QString kTotalsOnly = QStringLiteral(
    "Bu rapor toplamları veriyor ama firma/ürün adı sütunu yok; hangi satırın kime ait olduğu anlaşılamıyor. Raporu "
    "ad sütunu görünür halde yeniden alın.");

// The shortest text that reads back as the same number.
QString shortestText(double d)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

bool isWhole(double d) { return std::isfinite(d) && d == std::floor(d); }

QString wholeText(double d)
{
    if (std::abs(d) < 9.0e15)
        return QString::number(static_cast<qint64>(d));
    return shortestText(d);
}

// An optional sign, digits with an optional fraction (".5" and "5." too), an
// optional exponent; nothing else. With `turkish`, "." is dropped and "," is
// the decimal point. Read without allocating: numbers are most of a file's cells.
std::optional<double> parseDecimal(QStringView s, bool turkish = false)
{
    char buffer[64];
    qsizetype n = 0;
    for (const QChar c : s) {
        char16_t u = c.unicode();
        if (turkish && u == u'.')
            continue;
        if (turkish && u == u',')
            u = u'.';
        if (u > 127 || n == qsizetype(sizeof buffer))
            return std::nullopt;
        buffer[n++] = char(u);
    }
    qsizetype i = 0;
    if (i < n && (buffer[i] == '+' || buffer[i] == '-'))
        ++i;
    const qsizetype numberStart = n > 0 && buffer[0] == '+' ? 1 : 0;
    qsizetype digits = 0;
    while (i < n && buffer[i] >= '0' && buffer[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && buffer[i] == '.') {
        ++i;
        while (i < n && buffer[i] >= '0' && buffer[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (buffer[i] == 'e' || buffer[i] == 'E')) {
        ++i;
        if (i < n && (buffer[i] == '+' || buffer[i] == '-'))
            ++i;
        qsizetype exponent = 0;
        while (i < n && buffer[i] >= '0' && buffer[i] <= '9') {
            ++i;
            ++exponent;
        }
        if (exponent == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(buffer + numberStart, buffer + n, value);
    if (result.ec != std::errc() || result.ptr != buffer + n || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Local midnight of (year, month, day), a day or month beyond its range rolling
// into the next month or year (31.02.2024 is 2 March 2024).
std::optional<QDateTime> rolledDay(int year, int month, int day)
{
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        return std::nullopt;
    return date.startOfDay();
}

std::optional<QDateTime> serialDate(double n)
{
    if (n > 20000 && n < 80000)
        return excelSerialToDate(n);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Columns of one recognised header.

class Columns {
public:
    explicit Columns(const QStringList& headers) : m_headers(headers)
    {
        for (qsizetype i = 0; i < headers.size(); ++i) {
            if (!headers[i].isEmpty() && !m_map.contains(headers[i]))
                m_map.insert(headers[i], int(i));
        }
    }
    // The column of the name, else of the fallback; -1 when neither is mapped.
    int of(const QString& name, const QString& fallback = {}) const
    {
        const auto it = m_map.constFind(name);
        if (it != m_map.constEnd())
            return *it;
        if (!fallback.isEmpty())
            return m_map.value(fallback, -1);
        return -1;
    }
    const QStringList& headers() const { return m_headers; }

private:
    QStringList m_headers;
    QHash<QString, int> m_map;
};

const PharmacyCell& cellAt(const PharmacyRow& row, int column)
{
    static const PharmacyCell nothing;
    if (column < 0 || size_t(column) >= row.size())
        return nothing;
    return row[size_t(column)];
}

bool isNothing(const PharmacyCell& cell) { return std::holds_alternative<std::monostate>(cell); }

// Whether textOf gives the empty text, without making it.
bool isBlank(const PharmacyCell& cell)
{
    if (const auto* text = std::get_if<QString>(&cell))
        return QStringView(*text).trimmed().isEmpty();
    return isNothing(cell);
}

// ---------------------------------------------------------------------------
// Recognition.

struct Signature {
    PharmacyDataKind kind;
    std::vector<const char*> names;
};

const std::vector<Signature>& signatures()
{
    using K = PharmacyDataKind;
    static const std::vector<Signature> list{
        {K::salesMonthly, {"ay", "kanal", "net", "maliyet"}},
        {K::salesDaily, {"tarih", "kanal", "nakit", "kart"}},
        {K::salesHourly, {"yil", "gun", "saat", "kanal"}},
        {K::transfers, {"ay", "yon", "barkod"}},
        {K::outInvoices, {"ay", "ilgili", "barkod"}},
        {K::inventory, {"envanter", "birimmaliyet"}},
        {K::expiry, {"miad", "barkod", "adet"}},
        {K::credit, {"ay", "verilen", "tahsil"}},
        {K::purchases, {"depoadi", "fatno", "alistutari"}},
        {K::invoices, {"faturano", "toplamtutar", "ilgiliadi"}},
        {K::depotMonthly, {"depoadi"}}, // and a month column, tested below
        {K::salesAll, {"barkod", "satissayisi", "netsatistop"}},
        {K::salesRx, {"barkod", "recsayisi", "maliyettoplami"}},
        {K::salesRetail, {"barkod", "topsat", "netsattop"}},
        {K::stock, {"barkod", "etiketfiyati", "stok"}},
        {K::products, {"barkod", "fiyati", "urunadi"}},
    };
    return list;
}

std::optional<PharmacyDataKind> kindOf(const QSet<QString>& names)
{
    for (const Signature& s : signatures()) {
        const bool all = std::all_of(s.names.begin(), s.names.end(),
                                     [&](const char* n) { return names.contains(QLatin1String(n)); });
        if (!all)
            continue;
        if (s.kind == PharmacyDataKind::depotMonthly) {
            const bool month = std::any_of(names.begin(), names.end(),
                                           [](const QString& n) { return monthHeaderPattern().match(n).hasMatch(); });
            if (!month)
                continue;
        }
        return s.kind;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Reading the rows of each kind.

using RowIt = PharmacyTable::const_iterator;

struct Reader {
    const Columns& columns;
    // When set, collects every column a reader reads (each reader takes its
    // columns before its first row).
    std::vector<int>* readColumns = nullptr;

    QString text(const PharmacyRow& row, int column) const { return textOf(cellAt(row, column)); }
    double num(const PharmacyRow& row, int column) const { return numOf(cellAt(row, column)); }
    std::optional<QDateTime> date(const PharmacyRow& row, int column) const { return dateOf(cellAt(row, column)); }
    int col(const char* name, const char* fallback = nullptr) const
    {
        return use(columns.of(QLatin1String(name), fallback ? QString(QLatin1String(fallback)) : QString()));
    }
    int use(int column) const
    {
        if (readColumns && column >= 0)
            readColumns->push_back(column);
        return column;
    }
};

void readProducts(const Reader& r, RowIt begin, RowIt end, std::vector<ProductRow>& out)
{
    const int barcode = r.col("barkod"), name = r.col("urunadi"), firm = r.col("firma");
    const int type = r.col("uruntipi", "uruntip"), price = r.col("etiketfiyati", "fiyati"), vat = r.col("kdv");
    const int ingredient = r.col("etkin", "etkinmad"), atc = r.col("atc"), category = r.col("kategori");
    const int stock = r.col("stok");
    for (auto it = begin; it != end; ++it) {
        const PharmacyRow& row = *it;
        ProductRow p;
        p.barcode = r.text(row, barcode);
        p.name = r.text(row, name);
        if (p.name.isEmpty() || (p.barcode.isEmpty() && onlyNumberPattern().match(p.name).hasMatch()))
            continue;
        p.firm = r.text(row, firm);
        p.type = r.text(row, type);
        p.labelPrice = r.num(row, price);
        p.vatRate = r.num(row, vat);
        p.ingredient = r.text(row, ingredient);
        p.atc = r.text(row, atc);
        p.category = r.text(row, category);
        const PharmacyCell& stockCell = cellAt(row, stock);
        if (!isNothing(stockCell) && !textOf(stockCell).isEmpty())
            p.stock = numOf(stockCell);
        out.push_back(std::move(p));
    }
}

void readSales(PharmacyDataKind kind, const Reader& r, RowIt begin, RowIt end, std::vector<SaleRow>& out)
{
    using K = PharmacyDataKind;
    const int barcode = r.col("barkod"), name = r.col("urunadi");
    const int firm = kind == K::salesAll ? r.col("firmaadi") : -1;
    const int type = kind == K::salesAll ? r.col("uruntipadi") : -1;
    int transactions, units, gross, net, cost, profit;
    if (kind == K::salesAll) {
        transactions = r.col("satissayisi"), units = r.col("satadettop"), gross = r.col("satistoplami");
        net = r.col("netsatistop"), cost = r.col("maliyet"), profit = r.col("kar");
    } else if (kind == K::salesRx) {
        transactions = r.col("recsayisi"), units = r.col("topadet"), gross = r.col("sattoplami");
        net = r.col("satistoplami"), cost = r.col("maliyettoplami"), profit = r.col("kartoplami");
    } else {
        transactions = r.col("topsat"), units = r.col("topadet"), gross = r.col("satistoplami");
        net = r.col("netsattop"), cost = r.col("maliyet"), profit = r.col("kartl");
    }
    for (auto it = begin; it != end; ++it) {
        const PharmacyRow& row = *it;
        SaleRow s;
        s.barcode = r.text(row, barcode);
        s.name = r.text(row, name);
        if (s.barcode.isEmpty() && s.name.isEmpty())
            continue;
        s.firm = r.text(row, firm);
        s.type = r.text(row, type);
        s.transactions = r.num(row, transactions);
        s.units = r.num(row, units);
        s.gross = r.num(row, gross);
        s.net = r.num(row, net);
        s.cost = r.num(row, cost);
        s.profit = r.num(row, profit);
        out.push_back(std::move(s));
    }
}

void readPurchases(const Reader& r, RowIt begin, RowIt end, std::vector<PurchaseRow>& out)
{
    const int name = r.col("urunadi"), barcode = r.col("barkod"), date = r.col("fattar");
    const int depot = r.col("depoadi"), number = r.col("fatno"), units = r.col("adet"), free = r.col("mf");
    const int label = r.col("etiketfiy"), amount = r.col("alistutari"), vat = r.col("kdvoran"), due = r.col("vadetar");
    for (auto it = begin; it != end; ++it) {
        const PharmacyRow& row = *it;
        PurchaseRow p;
        p.name = r.text(row, name);
        p.barcode = r.text(row, barcode);
        if (p.name.isEmpty() && p.barcode.isEmpty())
            continue;
        const auto invoiceDate = r.date(row, date);
        if (!invoiceDate)
            continue;
        p.invoiceDate = *invoiceDate;
        p.depot = r.text(row, depot);
        p.invoiceNo = r.text(row, number);
        p.units = r.num(row, units);
        p.freeUnits = r.num(row, free);
        p.labelPrice = r.num(row, label);
        p.amount = r.num(row, amount);
        p.vatRate = r.num(row, vat);
        p.dueDate = r.date(row, due);
        out.push_back(std::move(p));
    }
}

void readInvoices(const Reader& r, RowIt begin, RowIt end, std::vector<InvoiceRow>& out)
{
    const int number = r.col("faturano"), date = r.col("faturatarihi"), partyType = r.col("ilgilitip");
    const int party = r.col("ilgiliadi"), label = r.col("etikettutari"), free = r.col("mftutari");
    const int net = r.col("kdvsiztutar"), vat = r.col("kdvtutar"), total = r.col("toplamtutar");
    for (auto it = begin; it != end; ++it) {
        const PharmacyRow& row = *it;
        InvoiceRow v;
        v.invoiceNo = r.text(row, number);
        const auto invoiceDate = r.date(row, date);
        if (v.invoiceNo.isEmpty() || !invoiceDate)
            continue;
        v.invoiceDate = *invoiceDate;
        v.partyType = r.text(row, partyType);
        v.partyName = r.text(row, party);
        v.labelAmount = r.num(row, label);
        v.freeGoodsAmount = r.num(row, free);
        v.netAmount = r.num(row, net);
        v.vatAmount = r.num(row, vat);
        v.total = r.num(row, total);
        out.push_back(std::move(v));
    }
}

void readDepotMonths(const Reader& r, RowIt begin, RowIt end, std::vector<DepotMonthRow>& out)
{
    const int depot = r.col("depoadi");
    std::vector<std::pair<int, QString>> months;
    const QStringList& headers = r.columns.headers();
    for (qsizetype i = 0; i < headers.size(); ++i) {
        if (monthHeaderPattern().match(headers[i]).hasMatch())
            months.emplace_back(r.use(int(i)), headers[i]);
    }
    for (auto it = begin; it != end; ++it) {
        const PharmacyRow& row = *it;
        const QString name = r.text(row, depot);
        if (name.isEmpty())
            continue;
        for (const auto& [column, month] : months) {
            if (size_t(column) >= row.size())
                continue;
            const double amount = numOf(row[size_t(column)]);
            if (amount != 0)
                out.push_back({name, month, amount});
        }
    }
}

void readFacts(PharmacyDataKind kind, const Reader& r, RowIt begin, RowIt end, std::vector<FactRow>& out)
{
    using K = PharmacyDataKind;
    // Columns of key, text, code, values 1–4 (-1: the field stays empty or 0).
    int key = -1, text = -1, code = -1, v1 = -1, v2 = -1, v3 = -1, v4 = -1;
    int day = -1, hour = -1;
    switch (kind) {
    case K::salesMonthly:
        key = r.col("ay"), text = r.col("kanal"), code = r.col("barkod");
        v1 = r.col("adet"), v2 = r.col("net"), v3 = r.col("maliyet"), v4 = r.col("islem");
        break;
    case K::salesDaily:
        key = r.col("tarih"), text = r.col("kanal");
        v1 = r.col("islem"), v2 = r.col("tutar"), v3 = r.col("nakit"), v4 = r.col("kart");
        break;
    case K::salesHourly:
        key = r.col("yil"), text = r.col("kanal"), day = r.col("gun"), hour = r.col("saat");
        v1 = r.col("islem"), v2 = r.col("tutar");
        break;
    case K::transfers:
        key = r.col("ay"), text = r.col("yon"), code = r.col("barkod"), v1 = r.col("adet"), v2 = r.col("tutar");
        break;
    case K::outInvoices:
        key = r.col("ay"), text = r.col("ilgili"), code = r.col("barkod");
        v1 = r.col("adet"), v2 = r.col("tutar"), v3 = r.col("gecis");
        break;
    case K::inventory:
        key = r.col("tarih"), text = r.col("envanter"), code = r.col("barkod");
        v1 = r.col("adet"), v2 = r.col("birimmaliyet");
        break;
    case K::expiry:
        key = r.col("miad"), code = r.col("barkod"), v1 = r.col("adet");
        break;
    case K::credit:
        key = r.col("ay"), v1 = r.col("verilen"), v2 = r.col("tahsil"), v3 = r.col("verilenfis");
        v4 = r.col("tahsilfis");
        break;
    default:
        break;
    }
    const auto value = [&](const PharmacyRow& row, int column) { return column < 0 ? 0.0 : r.num(row, column); };
    const auto textAt = [&](const PharmacyRow& row, int column) {
        return column < 0 ? QString() : r.text(row, column);
    };

    for (auto it = begin; it != end; ++it) {
        const PharmacyRow& row = *it;
        const bool blank = std::all_of(row.begin(), row.end(), isBlank);
        if (blank)
            continue;
        FactRow f;
        f.key = textAt(row, key);
        if (f.key.isEmpty())
            continue;
        f.text = textAt(row, text);
        f.code = kind == K::salesHourly ? textAt(row, day) + QLatin1Char('-') + textAt(row, hour) : textAt(row, code);
        f.value1 = value(row, v1);
        f.value2 = value(row, v2);
        f.value3 = value(row, v3);
        f.value4 = value(row, v4);
        out.push_back(std::move(f));
    }
}

// Room in the file's list of its kind for `rows` more rows (a depot row may
// give several, so that list grows as it goes).
void reserveRows(ParsedPharmacyFile& file, size_t rows)
{
    using K = PharmacyDataKind;
    const auto more = [rows](auto& list) { list.reserve(list.size() + rows); };
    switch (file.kind) {
    case K::products:
    case K::stock:
        more(file.products);
        break;
    case K::salesAll:
    case K::salesRx:
    case K::salesRetail:
        more(file.sales);
        break;
    case K::purchases:
        more(file.purchases);
        break;
    case K::invoices:
        more(file.invoices);
        break;
    case K::depotMonthly:
        break;
    default:
        more(file.facts);
        break;
    }
}

// Reads the rows into the file's list of its kind, after those already there:
// every row is read on its own, so the rows may come in pieces.
void appendRows(const Reader& r, RowIt begin, RowIt end, ParsedPharmacyFile& file)
{
    using K = PharmacyDataKind;
    switch (file.kind) {
    case K::products:
    case K::stock:
        readProducts(r, begin, end, file.products);
        break;
    case K::salesAll:
    case K::salesRx:
    case K::salesRetail:
        readSales(file.kind, r, begin, end, file.sales);
        break;
    case K::purchases:
        readPurchases(r, begin, end, file.purchases);
        break;
    case K::invoices:
        readInvoices(r, begin, end, file.invoices);
        break;
    case K::depotMonthly:
        readDepotMonths(r, begin, end, file.depotMonths);
        break;
    default:
        readFacts(file.kind, r, begin, end, file.facts);
        break;
    }
}

ParsedPharmacyFile parseKind(PharmacyDataKind kind, const QStringList& headers, RowIt begin, RowIt end)
{
    const Columns columns(headers);
    ParsedPharmacyFile file;
    file.kind = kind;
    reserveRows(file, size_t(end - begin));
    appendRows(Reader{columns}, begin, end, file);
    return file;
}

// Whether the kind's reader reads each column (false past the last one it reads).
std::vector<bool> columnsRead(PharmacyDataKind kind, const Columns& columns)
{
    std::vector<int> read;
    ParsedPharmacyFile none;
    none.kind = kind;
    const PharmacyTable noRows;
    appendRows(Reader{columns, &read}, noRows.cbegin(), noRows.cend(), none);
    std::vector<bool> out;
    for (const int column : read) {
        if (size_t(column) >= out.size())
            out.resize(size_t(column) + 1);
        out[size_t(column)] = true;
    }
    return out;
}

// The kind a row names when it is a header, with its normalised names in
// `headers`; nothing for another row. Throws for the header of a totals-only
// report.
std::optional<PharmacyDataKind> headerKind(const PharmacyRow& row, QStringList& headers)
{
    headers.clear();
    QSet<QString> names;
    for (const PharmacyCell& cell : row) {
        const QString h = normalizeHeader(cell);
        headers.append(h);
        if (!h.isEmpty())
            names.insert(h);
    }
    if (const auto kind = kindOf(names))
        return kind;
    if (names.contains(QStringLiteral("recsay")) && names.contains(QStringLiteral("netsattop"))
        && !names.contains(QStringLiteral("barkod")))
        throw PharmacyImportException(kTotalsOnly);
    return std::nullopt;
}

// The rows searched for the header.
constexpr size_t kHeaderRows = 10;

PharmacyTable fromXlsx(const QByteArray& bytes)
{
    const XlsxBook book = XlsxBook::read(bytes);
    for (const QString& name : book.sheetNames()) {
        const auto rows = book.rows(name);
        if (rows.empty())
            continue;
        PharmacyTable table;
        table.reserve(rows.size());
        for (const auto& row : rows) {
            PharmacyRow cells;
            cells.reserve(row.size());
            for (const auto& cell : row)
                cells.push_back(cell ? PharmacyCell(*cell) : PharmacyCell());
            table.push_back(std::move(cells));
        }
        return table;
    }
    return {};
}

// A seeded hash of a field's bytes, eight at a time. Not qHash: for keys under
// 16 bytes (most fields) Qt's AES hash takes some twenty times longer than for
// longer ones on processors with 256-bit AES instructions.
quint32 fieldHash(QByteArrayView field, quint64 seed)
{
    const auto mix = [](quint64 x) {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    };
    const char* p = field.data();
    auto n = size_t(field.size());
    quint64 h = seed ^ (quint64(n) * 0x9e3779b97f4a7c15ULL);
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = mix(h ^ word);
    }
    if (n > 0) {
        // Byte by byte: a copy of a variable length would be a library call.
        quint64 word = 0;
        for (size_t i = 0; i < n; ++i)
            word |= quint64(static_cast<unsigned char>(p[i])) << (8 * i);
        h = mix(h ^ word ^ (quint64(n) << 59));
    }
    return quint32(h ^ (h >> 32));
}

// The distinct fields of a CSV file, each decoded once and shared by every cell
// that holds it: months, channels, barcodes and names repeat on many lines of a
// large file. The bytes of the keys sit side by side in one buffer, each entry
// keeps its hash so a lookup compares bytes only on a likely hit, and entries
// live in fixed blocks that are never moved: a large file's time goes mostly
// into fresh memory, so the pool touches as little of it as it can.
class FieldPool {
public:
    FieldPool()
        : m_slots(size_t(1) << 12, -1),
          m_decoder(QStringConverter::Utf8,
                    // A field starting with a byte order mark keeps it, as decoding
                    // the whole file did; broken sequences become U+FFFD as there.
                    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)
    {}

    // The record's cells: an empty field an empty text, another its shared text.
    // The lookups go in stages over the whole record (hash every field and fetch
    // its slot, then its entry, then its text's header) so that they wait for
    // memory together rather than one after another.
    PharmacyRow cells(const std::vector<QByteArrayView>& fields)
    {
        PharmacyRow row;
        cellsInto(fields, row);
        return row;
    }

    // The same into `row`, whose room is used again.
    void cellsInto(const std::vector<QByteArrayView>& fields, PharmacyRow& row)
    {
        const size_t n = fields.size();
        m_hashes.resize(n);
        m_texts.assign(n, nullptr);
        m_lookUp.resize(n);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = 0; i < n; ++i) {
            // A cell nobody reads stays empty: its field is neither looked up nor decoded.
            m_lookUp[i] = !fields[i].isEmpty() && wanted(i);
            if (!m_lookUp[i])
                continue;
            m_hashes[i] = fieldHash(fields[i], m_seed);
            prefetch(&m_slots[m_hashes[i] & mask]);
        }
        for (size_t i = 0; i < n; ++i) {
            if (!m_lookUp[i])
                continue;
            if (const qint32 index = m_slots[m_hashes[i] & mask]; index >= 0)
                prefetch(&entry(index));
        }
        for (size_t i = 0; i < n; ++i) {
            if (!m_lookUp[i])
                continue;
            m_texts[i] = &text(fields[i], m_hashes[i]);
            prefetch(m_texts[i]->data_ptr().d_ptr());
        }
        row.clear();
        row.reserve(n);
        for (const QString* t : m_texts) {
            if (t)
                row.emplace_back(std::in_place_type<QString>, *t);
            else
                row.emplace_back(std::in_place_type<QString>);
        }
    }

    // From now on only the cells of these columns are filled (all when empty).
    void readOnly(std::vector<bool> columns) { m_wanted = std::move(columns); }

private:
    static void prefetch(const void* p) { __builtin_prefetch(p); }

    bool wanted(size_t column) const { return m_wanted.empty() || (column < m_wanted.size() && m_wanted[column]); }

    QString& text(QByteArrayView field, quint32 hash)
    {
        // Slots may have doubled since the hash was taken.
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const qint32 index = m_slots[at];
            if (index < 0) {
                m_slots[at] = add(field, hash);
                return entry(m_slots[at]).text;
            }
            Entry& e = entry(index);
            if (e.hash == hash && e.length == quint32(field.size())
                && std::memcmp(m_keys.constData() + e.offset, field.data(), size_t(field.size())) == 0)
                return e.text;
        }
    }

    struct Entry {
        quint32 hash;
        quint32 length;
        qsizetype offset; // of the key's bytes in m_keys
        QString text;
    };
    static constexpr int kBlockBits = 10;

    Entry& entry(qint32 index)
    {
        return m_blocks[size_t(index) >> kBlockBits][size_t(index) & ((1 << kBlockBits) - 1)];
    }

    qint32 add(QByteArrayView field, quint32 hash)
    {
        const auto index = qint32(m_count++);
        if ((size_t(index) >> kBlockBits) == m_blocks.size())
            m_blocks.push_back(std::make_unique<Entry[]>(size_t(1) << kBlockBits));
        entry(index) = {hash, quint32(field.size()), m_keys.size(), m_decoder.decode(field)};
        m_keys.append(field);
        if (m_count * 2 > m_slots.size())
            grow(index);
        return index;
    }

    // Doubles the slots (at most half of them in use) and places every entry but
    // `pending`, whose slot the caller fills.
    void grow(qint32 pending)
    {
        m_slots.assign(m_slots.size() * 2, -1);
        const size_t mask = m_slots.size() - 1;
        for (qint32 i = 0; i < qint32(m_count); ++i) {
            if (i == pending)
                continue;
            size_t at = entry(i).hash & mask;
            while (m_slots[at] >= 0)
                at = (at + 1) & mask;
            m_slots[at] = i;
        }
    }

    const quint64 m_seed = qGlobalQHashSeed();
    std::vector<quint32> m_hashes; // of the record's fields
    std::vector<QString*> m_texts;
    std::vector<qint32> m_slots; // entry indices, -1 for a free slot
    std::vector<std::unique_ptr<Entry[]>> m_blocks;
    size_t m_count = 0;
    QByteArray m_keys;
    QStringDecoder m_decoder;
    std::vector<bool> m_wanted;
    std::vector<bool> m_lookUp; // of the record's fields
};

// The bytes of a CSV file as they are split, with their delimiter. The bytes
// are split as they are (delimiters, quotes and line breaks are single bytes in
// UTF-8) and only distinct fields are decoded: decoding the whole file first
// would add a copy twice its size.
struct CsvBytes {
    QByteArray crlfFree; // the file with CR LF made LF, when it has a CR
    QByteArrayView data;
    char delimiter = ';';

    explicit CsvBytes(const QByteArray& bytes) : data(bytes)
    {
        if (bytes.contains('\r')) {
            crlfFree = bytes;
            crlfFree.replace("\r\n", "\n");
            data = crlfFree;
        }
        // Decoding the whole file dropped its byte order mark, and the splitter
        // skips one more at the start: both stay as they were.
        if (data.startsWith("\xEF\xBB\xBF"))
            data = data.sliced(3);
        const qsizetype lineEnd = data.indexOf('\n');
        const QByteArrayView firstLine = data.first(lineEnd < 0 ? data.size() : lineEnd);
        const qsizetype semicolons = firstLine.count(';');
        const qsizetype commas = firstLine.count(',');
        delimiter = commas > semicolons ? ',' : ';';
    }

    // The line feeds plus one: the number of records, unless lone CRs end some
    // (std::count: QByteArrayView::count(char) searches for a one-byte text,
    // several times slower).
    size_t lines() const { return size_t(std::count(data.begin(), data.end(), '\n')) + 1; }
};

PharmacyTable fromCsv(const QByteArray& bytes)
{
    const CsvBytes csv(bytes);
    PharmacyTable table;
    table.reserve(csv.lines());
    FieldPool pool;
    forEachCsvRecordUtf8(csv.data, csv.delimiter, [&table, &pool](const std::vector<QByteArrayView>& fields) {
        table.push_back(pool.cells(fields));
    });
    return table;
}

// parsePharmacyRows(fromCsv(bytes)) without the file's table: after the header
// the records are read in pieces of a few thousand rows whose room is used
// again, so that a large file's rows never all sit in memory as cells, and
// only the columns the kind reads are decoded (the others stay empty cells).
ParsedPharmacyFile parseCsv(const QByteArray& bytes)
{
    constexpr size_t kPieceRows = 4096;
    const CsvBytes csv(bytes);
    FieldPool pool;
    ParsedPharmacyFile file;
    std::optional<Columns> columns;
    QStringList headers;
    size_t before = 0; // records up to the header
    std::vector<PharmacyRow> piece;
    size_t used = 0;
    const auto readPiece = [&] {
        appendRows(Reader{*columns}, piece.cbegin(), piece.cbegin() + qsizetype(used), file);
        used = 0;
    };
    forEachCsvRecordUtf8(csv.data, csv.delimiter, [&](const std::vector<QByteArrayView>& fields) {
        if (columns) {
            if (used == piece.size())
                readPiece();
            pool.cellsInto(fields, piece[used++]);
            return;
        }
        if (before++ == kHeaderRows)
            throw PharmacyImportException(kNotRecognised);
        if (const auto kind = headerKind(pool.cells(fields), headers)) {
            file.kind = *kind;
            columns.emplace(headers);
            pool.readOnly(columnsRead(*kind, *columns));
            // Room for a row per line, within reason for a file of blank lines.
            const size_t lines = csv.lines();
            reserveRows(file, std::min(lines > before ? lines - before : 0, size_t(csv.data.size()) / 32));
            piece.resize(kPieceRows);
        }
    });
    if (!columns)
        throw PharmacyImportException(kNotRecognised);
    readPiece();
    return file;
}

} // namespace

QString pharmacyFileTooLargeMessage() { return QStringLiteral("Dosya çok büyük; en fazla 128 MB okunabilir."); }

namespace {

enum class FileType { xls, xlsx, csv };

// The type the file is read as; throws for a file too large or of another type.
FileType fileTypeOf(const QByteArray& bytes, const QString& fileName)
{
    if (bytes.size() > kMaxPharmacyFileBytes)
        throw PharmacyImportException(pharmacyFileTooLargeMessage());
    const QString name = fileName.toLower();
    if (looksLikeXls(bytes))
        return FileType::xls;
    if (name.endsWith(QLatin1String(".xlsx")) || (bytes.size() >= 3 && bytes.startsWith("PK")))
        return FileType::xlsx;
    if (name.endsWith(QLatin1String(".csv")) || name.endsWith(QLatin1String(".txt")))
        return FileType::csv;
    throw PharmacyImportException(kUnsupported);
}

} // namespace

PharmacyTable readPharmacyTable(const QByteArray& bytes, const QString& fileName)
{
    const FileType type = fileTypeOf(bytes, fileName);
    try {
        switch (type) {
        case FileType::xls:
            return XlsBook::read(bytes).firstRows();
        case FileType::xlsx:
            return fromXlsx(bytes);
        case FileType::csv:
            return fromCsv(bytes);
        }
    } catch (const XlsException& e) {
        throw PharmacyImportException(e.message());
    } catch (const XlsxException& e) {
        throw PharmacyImportException(e.message());
    }
    throw PharmacyImportException(kUnsupported);
}

ParsedPharmacyFile readPharmacyFile(const QByteArray& bytes, const QString& fileName)
{
    if (fileTypeOf(bytes, fileName) == FileType::csv)
        return parseCsv(bytes);
    return parsePharmacyRows(readPharmacyTable(bytes, fileName));
}

ParsedPharmacyFile parsePharmacyRows(const PharmacyTable& table)
{
    const size_t rows = std::min(table.size(), kHeaderRows);
    QStringList headers;
    for (size_t i = 0; i < rows; ++i) {
        if (const auto kind = headerKind(table[i], headers))
            return parseKind(*kind, headers, table.begin() + qsizetype(i) + 1, table.end());
    }
    throw PharmacyImportException(kNotRecognised);
}

QString normalizeHeader(const PharmacyCell& cell)
{
    QString s;
    if (const auto* text = std::get_if<QString>(&cell))
        s = *text;
    else if (const auto* number = std::get_if<double>(&cell))
        s = isWhole(*number) ? wholeText(*number) + QStringLiteral(".0") : shortestText(*number);
    s.replace(QChar(0x0130), QLatin1Char('i'))
        .replace(QLatin1Char('I'), QLatin1Char('i'))
        .replace(QChar(0x0131), QLatin1Char('i'));
    s = s.toLower();
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case 0x015F:
            c = QLatin1Char('s');
            break; // ş
        case 0x011F:
            c = QLatin1Char('g');
            break; // ğ
        case 0x00FC:
            c = QLatin1Char('u');
            break; // ü
        case 0x00F6:
            c = QLatin1Char('o');
            break; // ö
        case 0x00E7:
            c = QLatin1Char('c');
            break; // ç
        default:
            break;
        }
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-')
            out.append(c);
    }
    return out;
}

QString textOf(const PharmacyCell& cell)
{
    if (const auto* text = std::get_if<QString>(&cell))
        return text->trimmed();
    if (const auto* number = std::get_if<double>(&cell))
        return isWhole(*number) ? wholeText(*number) : shortestText(*number);
    return {};
}

double numOf(const PharmacyCell& cell)
{
    if (const auto* number = std::get_if<double>(&cell))
        return *number;
    const auto* text = std::get_if<QString>(&cell);
    if (!text)
        return 0;
    const QStringView s = QStringView(*text).trimmed();
    if (s.isEmpty())
        return 0;
    return parseDecimal(s, s.contains(QLatin1Char(','))).value_or(0);
}

std::optional<QDateTime> dateOf(const PharmacyCell& cell)
{
    if (const auto* number = std::get_if<double>(&cell))
        return serialDate(*number);
    const auto* text = std::get_if<QString>(&cell);
    if (!text)
        return std::nullopt;
    const QString s = text->trimmed();
    if (const auto m = trDatePattern().match(s); m.hasMatch())
        return rolledDay(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
    if (const auto m = isoDatePattern().match(s); m.hasMatch())
        return rolledDay(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (const auto n = parseDecimal(s))
        return serialDate(*n);
    return std::nullopt;
}

std::optional<DateSpan> dateRange(const ParsedPharmacyFile& file)
{
    std::optional<DateSpan> span;
    const auto widen = [&span](const QDateTime& from, const QDateTime& to) {
        if (!span) {
            span = DateSpan{from, to};
            return;
        }
        span->from = std::min(span->from, from);
        span->to = std::max(span->to, to);
    };
    for (const PurchaseRow& p : file.purchases)
        widen(p.invoiceDate, p.invoiceDate);
    for (const InvoiceRow& v : file.invoices)
        widen(v.invoiceDate, v.invoiceDate);
    if (span)
        return span;
    if (file.kind != PharmacyDataKind::salesMonthly && file.kind != PharmacyDataKind::salesDaily)
        return std::nullopt;
    // Each distinct key is read once: a file repeats its months and days on
    // every line.
    QHash<QString, std::optional<DateSpan>> read;
    for (const FactRow& f : file.facts) {
        auto it = read.constFind(f.key);
        if (it == read.constEnd()) {
            std::optional<DateSpan> keySpan;
            if (f.key.size() == 7) {
                if (const auto start = dateOf(PharmacyCell(f.key + QStringLiteral("-01")))) {
                    const QDate d = start->date();
                    keySpan = DateSpan{*start, QDate(d.year(), d.month(), d.daysInMonth()).startOfDay()};
                }
            } else if (const auto day = dateOf(PharmacyCell(f.key))) {
                keySpan = DateSpan{*day, *day};
            }
            it = read.insert(f.key, keySpan);
        }
        if (*it)
            widen((*it)->from, (*it)->to);
    }
    return span;
}

} // namespace rudo
