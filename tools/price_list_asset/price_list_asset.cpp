// price_list_asset: builds the built-in price asset from a price list.
//   price_list_asset INPUT [-o OUTPUT] [--source TEXT] [--file TEXT] [--built-at ISO]
// INPUT is UTF-8 CSV or TSV text whose first row names the columns by the keys
// of a price: b (barcode, required), f, d, e, p (prices), a, s (numbers), su, fm,
// m, g, pc, rt, r, v. The separator (tab, ";" or ",") is the first of them found
// in the header row; fields may be quoted with '"'. Numbers take "." or "," as
// decimal mark and no thousands separator; g reads 1/0, true/false, evet/hayır,
// e/h; v is an ISO date; an empty cell leaves the column unset. Other columns
// are ignored (and named on stderr). Every row is checked: a bad row stops the
// tool with its line number and nothing is written.
// OUTPUT (default assets/data/rudo_prices.ndjson.gz) gets one "pm" line (source,
// file: the input's file name unless given, builtAt: now unless given) and one
// "p" line per row, gzip-compressed.
#include "core/mask_home_dir.h"
#include "core/record_fields.h"
#include "drugs/drug_price.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <zlib.h>

using namespace rudo;

namespace {

// Membership in these lists decides how convert() reads a cell: number columns go through
// numberValue(), text columns are trimmed and kept as text. "g" is in neither list because
// flagValue() handles it.
const QStringList kNumberColumns = {"f", "d", "e", "p", "a", "s"};
const QStringList kTextColumns = {"b", "su", "fm", "m", "pc", "rt", "r", "v"};

// Carries the message for a bad row, with its line number, out of the parsing code. main() catches
// it as AppError, so it ends in failWith() and exit code 1.
class InputError : public AppError {
public:
    using AppError::AppError;
};

// Exit code 2 marks a wrong command line, while failWith() returns 1 for input or output that
// failed.
int usage()
{
    fputs("kullanım:\n"
          "  price_list_asset GİRDİ [-o ÇIKTI] [--source METİN] [--file METİN] [--built-at ISO]\n",
          stderr);
    return 2;
}

int failWith(const QString& message)
{
    fprintf(stderr, "price_list_asset: %s\n", maskHomeDir(message).toUtf8().constData());
    return 1;
}

struct Row {
    int line = 0; // where the row begins, from 1
    QStringList cells;
};

// RFC 4180 fields: quoted fields may hold the separator, line breaks and doubled quotes.
std::vector<Row> parseDelimited(const QString& text, QChar separator)
{
    // Walks the text once, one character at a time, with two states: inside quotes, where
    // separators and line breaks are plain content, and outside, where they end a cell or a row.
    std::vector<Row> rows;
    Row row;
    QString cell;
    bool quoted = false;
    // True once the current cell has a character or an opening quote. It tells an opening quote
    // from a literal one: "ab" gives ab, while in ab"c the quote comes too late to open a field
    // and stays in the text.
    bool cellStarted = false;
    int line = 1;
    row.line = 1;
    const auto endCell = [&] {
        row.cells << cell;
        cell.clear();
        cellStarted = false;
    };
    // Drops a row whose single cell is blank, so empty lines between records do no harm. A row
    // such as ;; has three cells and is kept. The next row takes its number from the line counter,
    // which must therefore be raised before this is called.
    const auto endRow = [&] {
        endCell();
        const bool blank = row.cells.size() == 1 && row.cells[0].trimmed().isEmpty();
        if (!blank)
            rows.push_back(row);
        row = Row();
        row.line = line;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one quote and both characters are consumed: "a""b"
                // gives a"b. A single quote closes the field.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Line breaks inside a quoted field count too, so that the rows after it keep
                // their true line numbers. Counting at LF makes a CR LF pair one line.
                if (c == QLatin1Char('\n'))
                    ++line;
                cell += c;
            }
        } else if (c == QLatin1Char('"') && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (c == separator) {
            endCell();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF is taken as one line end; handled apart, the LF would end a second, empty row
            // and raise the line count twice.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            endRow();
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // The message names the line where the open row began, since the end of the file says little
    // about where the quote was left open.
    if (quoted)
        throw InputError(QStringLiteral("Satır %1: tırnak kapanmadan dosya bitti.").arg(row.line));
    // Keeps a last row that has no line end. After a final line end the cell and the row are both
    // empty, and no extra row is made.
    if (cellStarted || !cell.isEmpty() || !row.cells.isEmpty())
        endRow();
    return rows;
}

// Reads one cell as a finite double. "12,5" and "12.5" both give 12.5, and "1.234,50" is refused
// because it holds both marks. A comma alone is taken as the decimal mark, so "1,234" means 1.234.
Record numberValue(const QString& raw, const QString& column, int line)
{
    QString t = raw.trimmed();
    if (t.contains(QLatin1Char('.')) && t.contains(QLatin1Char(',')))
        throw InputError(QStringLiteral("Satır %1: \"%2\" sütunundaki \"%3\" sayı değil (binlik ayırıcı kullanmayın).")
                             .arg(line)
                             .arg(column, raw));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw InputError(QStringLiteral("Satır %1: \"%2\" sütunundaki \"%3\" sayı değil.").arg(line).arg(column, raw));
    return value;
}

// The cell is trimmed and lower-cased first, so " Evet " counts as true. Text outside the two word
// lists throws instead of falling back to false. Blank cells do not get here, because convert()
// skips them.
Record flagValue(const QString& raw, int line)
{
    const QString t = raw.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("evet") || t == QLatin1String("e"))
        return true;
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QStringLiteral("hayır")
        || t == QLatin1String("h"))
        return false;
    throw InputError(QStringLiteral("Satır %1: \"g\" sütunundaki \"%2\" evet/hayır değil.").arg(line).arg(raw));
}

// Compresses in a single deflate call. deflateBound gives an upper limit for the output, so
// Z_FINISH can complete in one pass; a result other than Z_STREAM_END throws, and no partial data
// is returned.
QByteArray gzipBytes(const QByteArray& data)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw AppError(QStringLiteral("Gzip sıkıştırıcı başlatılamadı."));
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int ret = deflate(&z, Z_FINISH);
    // Cuts the buffer from its estimated size to the bytes really produced; the rest is
    // uninitialized memory.
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (ret != Z_STREAM_END)
        throw AppError(QStringLiteral("Gzip sıkıştırması tamamlanamadı."));
    return out;
}

struct Options {
    QString input;
    QString output = QStringLiteral("assets/data/rudo_prices.ndjson.gz");
    QString source;
    // Optional, so that a value given as empty differs from one not given: --file "" writes an
    // empty name, while leaving the option out writes the name of the input file.
    std::optional<QString> file;
    std::optional<QString> builtAt;
};

// Reads and checks the whole input, gathers the output lines in memory and opens the output file
// last. A bad row leaves by InputError, other failures by the result of failWith().
int convert(const Options& options)
{
    QFile in(options.input);
    if (!in.open(QIODevice::ReadOnly))
        return failWith(QStringLiteral("%1 açılamadı: %2").arg(options.input, in.errorString()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(in.readAll());
    if (decoder.hasError())
        return failWith(QStringLiteral("%1 UTF-8 metin değil.").arg(options.input));

    // Only the first physical line decides the separator, so a semicolon or tab further down in
    // the data has no say.
    const qsizetype headerEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    const QString header = text.left(headerEnd < 0 ? text.size() : headerEnd);
    QChar separator = QLatin1Char(',');
    // The order is the priority: a header "b;su,x" is split at ";" although it also holds a comma.
    // A header with a single column has none of the three, and the comma stays.
    for (const QChar c : {QChar(u'\t'), QChar(u';'), QChar(u',')})
        if (header.contains(c)) {
            separator = c;
            break;
        }
    const std::vector<Row> rows = parseDelimited(text, separator);
    if (rows.empty())
        return failWith(QStringLiteral("%1 boş.").arg(options.input));

    // Keyed by cell position, so the columns may stand in any order and unknown ones leave gaps.
    QHash<int, QString> columns; // cell position -> key
    QStringList ignored;
    for (qsizetype i = 0; i < rows[0].cells.size(); ++i) {
        const QString key = rows[0].cells[i].trimmed();
        if (key == QLatin1String("g") || kNumberColumns.contains(key) || kTextColumns.contains(key)) {
            // QHash iterators yield values, so this searches the keys already assigned. A second
            // column of the same key would otherwise overwrite the first one's value in each row.
            if (std::find(columns.begin(), columns.end(), key) != columns.end())
                return failWith(QStringLiteral("\"%1\" sütunu iki kez var.").arg(key));
            columns.insert(int(i), key);
        } else {
            ignored << key;
        }
    }
    if (std::find(columns.begin(), columns.end(), QStringLiteral("b")) == columns.end())
        return failWith(QStringLiteral("Başlık satırında barkod sütunu \"b\" yok."));
    if (!ignored.isEmpty())
        fprintf(stderr, "price_list_asset: kullanılmayan sütunlar: %s\n",
                ignored.join(QStringLiteral(", ")).toUtf8().constData());

    Record meta = Record::object();
    meta["source"] = options.source.toStdString();
    meta["file"] = options.file.value_or(QFileInfo(options.input).fileName()).toStdString();
    if (options.builtAt) {
        // The given time is parsed and written back through isoText(), the same form that the
        // current time gets below.
        const QDateTime built = fields::parseIso(*options.builtAt);
        if (!built.isValid())
            return failWith(QStringLiteral("--built-at \"%1\" ISO tarih/saat değil.").arg(*options.builtAt));
        meta["builtAt"] = fields::isoText(built).toStdString();
    } else {
        // The time of the run goes into the data here, so output that must be the same on each run
        // needs --built-at.
        meta["builtAt"] = fields::isoText(QDateTime::currentDateTime()).toStdString();
    }
    QByteArray out;
    out += Record({{"k", "pm"}, {"v", meta}}).dump() + '\n';

    QHash<QString, int> seen; // barcode -> line
    int count = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
        const Row& row = rows[r];
        Record map = Record::object();
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            // A row shorter than the header reads as if its missing cells were empty. Cells beyond
            // the known columns are not looked at.
            const QString raw = it.key() < row.cells.size() ? row.cells[it.key()] : QString();
            // The key is left out of the map altogether, so DrugPrice::fromMap() sees a missing
            // field and not an empty text.
            if (raw.trimmed().isEmpty())
                continue;
            const QString& key = it.value();
            const std::string k = key.toStdString();
            if (kNumberColumns.contains(key))
                map[k] = numberValue(raw, key, row.line);
            else if (key == QLatin1String("g"))
                map[k] = flagValue(raw, row.line);
            else
                map[k] = raw.trimmed().toStdString();
        }
        DrugPrice price;
        try {
            price = DrugPrice::fromMap(map);
        } catch (const RecordTypeError& e) {
            // When the barcode cell was blank, "b" is not in the map, and the general type message
            // is replaced by one that says so.
            const QString why = map.contains("b") ? e.message() : QStringLiteral("barkod (\"b\") boş.");
            throw InputError(QStringLiteral("Satır %1: %2").arg(row.line).arg(why));
        }
        if (seen.contains(price.b))
            throw InputError(QStringLiteral("Satır %1: %2 barkodu %3. satırda da var.")
                                 .arg(row.line)
                                 .arg(price.b)
                                 .arg(seen.value(price.b)));
        seen.insert(price.b, row.line);
        // Writes what DrugPrice gives back and not the raw map, so the line has the form of the
        // record class.
        out += Record({{"k", "p"}, {"v", price.toMap()}}).dump() + '\n';
        ++count;
    }
    if (count == 0)
        return failWith(QStringLiteral("%1 hiç fiyat satırı içermiyor.").arg(options.input));

    QDir().mkpath(QFileInfo(options.output).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target on commit(). If compression
    // throws or the write fails, an existing asset stays as it was.
    QSaveFile file(options.output);
    if (!file.open(QIODevice::WriteOnly) || file.write(gzipBytes(out)) < 0 || !file.commit())
        return failWith(QStringLiteral("%1 yazılamadı: %2").arg(options.output, file.errorString()));
    printf("%d fiyat yazıldı: %s\n", count, maskHomeDir(options.output).toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    Options options;
    // An option that lacks its value fails the hasValue tests and falls through to the check for a
    // leading "-", which ends in usage(). A second input name ends there too.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if ((a == QLatin1String("-o") || a == QLatin1String("--output")) && hasValue)
            options.output = args[++i];
        else if (a == QLatin1String("--source") && hasValue)
            options.source = args[++i];
        else if (a == QLatin1String("--file") && hasValue)
            options.file = args[++i];
        else if (a == QLatin1String("--built-at") && hasValue)
            options.builtAt = args[++i];
        else if (a.startsWith(QLatin1Char('-')) || !options.input.isEmpty())
            return usage();
        else
            options.input = a;
    }
    if (options.input.isEmpty())
        return usage();
    try {
        return convert(options);
    } catch (const AppError& e) {
        return failWith(e.message());
    }
}
