/*
 * Reads invoices out of CSV text, Excel workbooks and plain rows of cells. The CSV and Excel
 * readers only produce rows; parseSgkRows() does the rest for both: it finds the header row, maps
 * its columns to keys and builds one invoice per usable row. Cells that cannot be read give none
 * instead of an error, and a row is skipped only when its invoice number or a positive total is
 * missing.
 */
#include "sgk/sgk_csv_parse.h"

#include "core/csv_delimiter.h"
#include "core/csv_text.h"
#include "core/xlsx_book.h"

#include <QRegularExpression>

namespace rudo {

namespace {

// Lets \s and \b follow Unicode, so that a no-break space inside an amount counts as a space.
constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

struct KeySynonyms {
    const char* key;
    std::vector<const char*> synonyms;
};

// The synonyms are written as sgkNormalizeHeader() leaves a cell: lower case, without Turkish
// letters, spaces or signs. They are matched as beginnings of the cell, and the entries are tried
// from top to bottom.
const std::vector<KeySynonyms>& headerTable()
{
    static const std::vector<KeySynonyms> table{
        {"invoiceNo", {"faturano", "faturanumarasi", "belgeno"}},
        {"fileNo", {"dosyano", "dokumno"}},
        {"period", {"donem", "faturadonemi"}},
        {"date", {"faturatarihi", "tarih", "duzenlemetarihi"}},
        {"total", {"toplamodenecektutar", "toplamtutar", "odenecektutar", "tutar"}},
        {"group", {"grup", "faturaturu", "aciklama", "recetegrubu"}},
        // "receteadedi" after the misspelt synonym, so that "Reçete Adedi" maps too.
        {"count", {"recetesayisi", "adet", "recetadedi", "receteadedi"}},
        {"ettn", {"ettn"}},
    };
    return table;
}

// The period key of a text ("2024/3" -> "2024-03"), else of the date, else none.
std::optional<QString> periodOf(const QString& text, const std::optional<QDate>& date)
{
    // Not anchored, so the period may stand anywhere in the text. Without one, an invoice date of
    // 5 March 2024 gives "2024-03"; the month is padded to two digits so that both ways give the
    // same key.
    static const QRegularExpression re(QStringLiteral("(\\d{4})[-/.](\\d{1,2})"), kUnicode);
    const auto m = re.match(text.trimmed());
    if (m.hasMatch())
        return m.captured(1) + QLatin1Char('-') + m.captured(2).rightJustified(2, QLatin1Char('0'));
    if (date)
        return QString::number(date->year()) + QLatin1Char('-')
               + QString::number(date->month()).rightJustified(2, QLatin1Char('0'));
    return std::nullopt;
}

std::optional<int> wholeNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = text.toInt(&ok);
    // A number too large for int passes the pattern but fails in toInt(), and gives none.
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<QString> noneWhenEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// Reads an amount in Turkish notation: "1.234,56 TL" becomes "1.234,56" and then 1234.56. A dot
// only groups thousands, so "1.234" is 1234, while "12.50" does not fit the shape and gives none
// rather than a wrong amount.
std::optional<double> parseTrAmount(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression currency(QStringLiteral("(?:\\bTRY\\b|\\bTL\\b|₺)"),
                                             QRegularExpression::CaseInsensitiveOption | kUnicode);
    static const QRegularExpression space(QStringLiteral("\\s"), kUnicode);
    static const QRegularExpression shape(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*(,\\d+)?$|^-?\\d+(,\\d+)?$"));
    QString t = *text;
    // The currency goes before the spaces: in "100 TL" the space gives \b its word boundary, which
    // "100TL" would no longer have.
    t.remove(currency);
    t.remove(space);
    t = t.trimmed();
    if (!shape.match(t).hasMatch())
        return std::nullopt;
    // The grouping dots must go before the comma becomes a dot, or the decimal point would be
    // removed with them.
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<QDate> parseFlexibleDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Open at the end, so a time after the date does no harm: "05.03.2024 14:30" gives 5 March. A
    // text with the year first does not match and is tried as an ISO date below.
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{4})"));
    const auto m = dmy.match(t);
    if (m.hasMatch()) {
        // Day and month roll over into the following month or year (31.02.2024 -> 2 March 2024).
        const QDate d =
            QDate(m.captured(3).toInt(), 1, 1).addMonths(m.captured(2).toInt() - 1).addDays(m.captured(1).toInt() - 1);
        if (d.isValid())
            return d;
        return std::nullopt;
    }
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (dt.isValid())
        return dt.date();
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid())
        return d;
    return std::nullopt;
}

// Brings differently written headers to one form: "Fatura No." becomes "faturano" and "FATURA
// TARİHİ" becomes "faturatarihi". The Turkish letters are replaced before the last step, which
// would otherwise delete them.
QString sgkNormalizeHeader(const QString& cell)
{
    QString t = cell.toLower();
    static const std::pair<QChar, QChar> map[] = {{QChar(0x0131), QLatin1Char('i')}, {QChar(0x011F), QLatin1Char('g')},
                                                  {QChar(0x00FC), QLatin1Char('u')}, {QChar(0x015F), QLatin1Char('s')},
                                                  {QChar(0x00F6), QLatin1Char('o')}, {QChar(0x00E7), QLatin1Char('c')}};
    for (const auto& [from, to] : map)
        t.replace(from, to);
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]"));
    t.remove(other);
    return t;
}

// Goes through the columns from left to right and gives each at most one key. "Fatura No", "Fatura
// Tarihi", "Tutar" map to invoiceNo 0, date 1 and total 2.
SgkHeaderMap mapSgkCsvHeader(const std::vector<std::optional<QString>>& row)
{
    SgkHeaderMap map;
    for (int col = 0; col < static_cast<int>(row.size()); ++col) {
        const QString norm = sgkNormalizeHeader(row[col].value_or(QString()));
        if (norm.isEmpty())
            continue;
        for (const KeySynonyms& k : headerTable()) {
            const QString key = QString::fromLatin1(k.key);
            // The leftmost column keeps a key. A later column that would also fit it can still
            // match an entry further down.
            if (map.contains(key))
                continue;
            const bool matches = std::any_of(k.synonyms.begin(), k.synonyms.end(),
                                             [&norm](const char* s) { return norm.startsWith(QLatin1String(s)); });
            if (matches) {
                map.insert(key, col);
                break;
            }
        }
    }
    return map;
}

SgkHeaderMap mapSgkCsvHeader(const QStringList& row)
{
    return mapSgkCsvHeader(std::vector<std::optional<QString>>(row.begin(), row.end()));
}

std::vector<ParsedInvoice> parseSgkRows(const std::vector<SgkTableRow>& rows)
{
    if (rows.size() < 2)
        return {};
    std::optional<std::size_t> header;
    SgkHeaderMap map;
    // Titles may stand above the header, so the first ten rows are tried. The row must name both
    // the invoice number and the total; map then holds the columns of that row.
    for (std::size_t r = 0; r < rows.size() && r < 10; ++r) {
        map = mapSgkCsvHeader(rows[r]);
        if (map.contains(QStringLiteral("invoiceNo")) && map.contains(QStringLiteral("total"))) {
            header = r;
            break;
        }
    }
    if (!header)
        return {};

    std::vector<ParsedInvoice> out;
    for (std::size_t r = *header + 1; r < rows.size(); ++r) {
        const SgkTableRow& row = rows[r];
        // A column the header lacks, a row shorter than the header and a cell without a value all
        // read as an empty text.
        const auto cell = [&](const char* key) -> QString {
            const auto it = map.constFind(QString::fromLatin1(key));
            if (it == map.constEnd() || *it >= static_cast<int>(row.size()) || !row[*it])
                return {};
            return row[*it]->trimmed();
        };
        ParsedInvoice p;
        p.invoiceNo = cell("invoiceNo");
        // Lines without an invoice number, such as a closing sum, are not invoices.
        if (p.invoiceNo.isEmpty())
            continue;
        const auto total = parseTrAmount(cell("total"));
        if (!total || *total <= 0)
            continue;
        p.totalPayable = *total;
        p.invoiceDate = parseFlexibleDate(cell("date"));
        p.fileNo = noneWhenEmpty(cell("fileNo"));
        p.ettn = noneWhenEmpty(cell("ettn"));
        // Needs invoiceDate, set above, to fall back on when the period cell names no period.
        p.period = periodOf(cell("period"), p.invoiceDate);
        p.groupText = cell("group");
        if (map.contains(QStringLiteral("count")))
            p.prescriptionCount = wholeNumber(cell("count"));
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<ParsedInvoice> parseSgkCsv(const QString& text)
{
    QString t = text;
    // Line ends are unified first, so that the delimiter detection and the parser see the same
    // plain line feeds.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const CsvDelimiter d = detectCsvDelimiter(t);
    QStringView view(t);
    // The byte order mark is not part of the first cell; left in, it would stand before that
    // cell's opening quote.
    if (view.startsWith(QChar(0xFEFF)))
        view = view.mid(1);
    if (d.skipFirstLine) {
        const qsizetype nl = view.indexOf(QLatin1Char('\n'));
        // If the line to skip is the only one, nothing is left and the result is empty.
        view = nl < 0 ? QStringView() : view.mid(nl + 1);
    }
    std::vector<SgkTableRow> rows;
    for (const QStringList& record : parseCsv(view, d.delimiter))
        rows.emplace_back(record.begin(), record.end());
    return parseSgkRows(rows);
}

// Takes the invoices of the first sheet that yields any; later sheets are not added to them. Bytes
// without a sheet throw, while a workbook in which no sheet holds an invoice table gives an empty
// list.
std::vector<ParsedInvoice> parseSgkXlsx(const QByteArray& bytes)
{
    const XlsxBook book = XlsxBook::read(bytes);
    const QStringList sheets = book.sheetNames();
    if (sheets.isEmpty())
        throw XlsxException(QStringLiteral("Bu dosya bir Excel çalışma kitabı gibi görünmüyor (.xlsx bekleniyor)."));
    for (const QString& sheet : sheets) {
        auto invoices = parseSgkRows(book.rows(sheet));
        if (!invoices.empty())
            return invoices;
    }
    return {};
}

} // namespace rudo
