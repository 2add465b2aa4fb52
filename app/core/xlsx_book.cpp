#include "core/xlsx_book.h"

#include "core/read_budget.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <zip.h>

namespace rudo {

namespace {

const char kSharedStrings[] = "xl/sharedStrings.xml";
// Excel's last column is XFD; a reference beyond it is unusable (and would
// otherwise make a row of millions of empty cells).
constexpr int kMaxColumns = 16384;
// No token of a worksheet is longer than this many characters (a cell holds at
// most 32,767): the XML reader keeps a whole token in memory before it reports it.
constexpr qint64 kMaxTokenChars = qint64(1) << 20;
// A workbook's parts nest a dozen elements deep; far deeper nesting is no
// workbook, and every open element costs the XML reader memory.
constexpr int kMaxDepth = 64;
// The entries are inflated and read piece by piece.
constexpr qsizetype kPieceBytes = 65536;

XlsxException notXlsx() { return XlsxException(QStringLiteral("Dosya açılamadı; geçerli bir .xlsx değil.")); }
XlsxException tooBig() { return XlsxException(QStringLiteral("Dosya açılamadı; içeriği çok büyük.")); }

// The text a cell or shared string gathers is refused once it is longer than
// any real one.
void append(QString& to, QStringView text)
{
    if (to.size() + text.size() > kMaxTokenChars)
        throw tooBig();
    to += text;
}

// The archive opened over the bytes in memory (which must outlive it).
class Archive {
public:
    explicit Archive(const QByteArray& bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (!m_zip)
                zip_source_free(source);
        }
        zip_error_fini(&error);
        if (!m_zip)
            throw notXlsx();
    }
    ~Archive() { zip_discard(m_zip); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    QStringList names() const
    {
        QStringList out;
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            if (!name)
                throw notXlsx();
            out << QString::fromUtf8(name);
        }
        return out;
    }

    // Reads the entry's XML token by token, handing each to `onToken`; false
    // when there is no such entry. The entry is inflated and decoded a piece at
    // a time, so neither its bytes nor its text are ever held whole; its size is
    // counted while inflating, so a header that lies about it changes nothing.
    // The text is UTF-8 with malformed sequences as U+FFFD, without a BOM; an
    // entry of nothing but white space gives no tokens.
    template <typename OnToken>
    bool parse(const QString& name, OnToken onToken) const
    {
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
        if (index < 0)
            return false;
        zip_stat_t st;
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)
            && st.size > zip_uint64_t(XlsxBook::kMaxEntryBytes))
            throw tooBig();
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            throw notXlsx();
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closing(file, zip_fclose);

        QXmlStreamReader xml;
        QStringDecoder decoder(QStringDecoder::Utf8);
        QByteArray piece(kPieceBytes, Qt::Uninitialized);
        qint64 inflated = 0;
        qint64 tokenEnd = 0;
        int depth = 0;
        bool rootClosed = false;
        bool blank = true;
        bool ended = false;
        for (;;) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::Invalid && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (xml.characterOffset() - tokenEnd > kMaxTokenChars)
                    throw tooBig();
                if (ended) {
                    if (blank || rootClosed)
                        return true;
                    throw notXlsx();
                }
                const zip_int64_t n = zip_fread(file, piece.data(), zip_uint64_t(piece.size()));
                if (n < 0)
                    throw notXlsx();
                if (n == 0) {
                    ended = true;
                    continue;
                }
                inflated += n;
                if (inflated > XlsxBook::kMaxEntryBytes)
                    throw tooBig();
                const QString text = decoder(QByteArrayView(piece.constData(), qsizetype(n)));
                if (blank)
                    blank = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
                xml.addData(text);
                continue;
            }
            // A document type declaration is refused before anything in it can
            // be expanded, and a parse error is the reader's own error.
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference
                || token == QXmlStreamReader::Invalid)
                throw notXlsx();
            if (token == QXmlStreamReader::EndDocument)
                return true;
            if (token == QXmlStreamReader::StartElement) {
                if (++depth > kMaxDepth)
                    throw notXlsx();
            } else if (token == QXmlStreamReader::EndElement && --depth == 0)
                rootClosed = true;
            tokenEnd = xml.characterOffset();
            onToken(xml, token);
        }
    }

private:
    zip_t* m_zip = nullptr;
};

// The shared string table; what it holds counts against the budget.
QStringList parseSharedStrings(const Archive& archive, ReadBudget& budget)
{
    QStringList out;
    int depth = 0;
    int siAt = -1;
    int tOpen = 0;
    QString current;
    archive.parse(QString::fromLatin1(kSharedStrings),
                  [&](const QXmlStreamReader& xml, QXmlStreamReader::TokenType token) {
                      switch (token) {
                      case QXmlStreamReader::StartElement:
                          ++depth;
                          if (siAt < 0) {
                              if (xml.name() == QLatin1String("si")) {
                                  siAt = depth;
                                  current.clear();
                                  tOpen = 0;
                              }
                          } else if (xml.name() == QLatin1String("t")) {
                              ++tOpen;
                          }
                          break;
                      case QXmlStreamReader::EndElement:
                          if (siAt == depth) {
                              const qsizetype capacity = out.capacity();
                              out << current;
                              budget.spend(qint64(out.capacity() - capacity) * qint64(sizeof(QString)));
                              budget.text(current);
                              siAt = -1;
                          } else if (siAt >= 0 && tOpen > 0 && xml.name() == QLatin1String("t")) {
                              --tOpen;
                          }
                          --depth;
                          break;
                      case QXmlStreamReader::Characters:
                          if (tOpen > 0)
                              append(current, xml.text());
                          break;
                      default:
                          break;
                      }
                  });
    return out;
}

// The column index of a cell reference ("C5" → 2), or -1 when it does not
// begin with an upper-case letter or lies beyond the last column.
int columnOf(QStringView ref)
{
    int number = 0;
    for (const QChar c : ref) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        number = number * 26 + (c.unicode() - 'A' + 1);
        if (number > kMaxColumns)
            return -1;
    }
    return number - 1;
}

std::optional<QString> sharedString(const QStringList& table, const QString& text)
{
    bool ok = false;
    const qlonglong index = text.trimmed().toLongLong(&ok, 10);
    if (!ok || index < 0 || index >= table.size())
        return std::nullopt;
    return table.at(qsizetype(index));
}

} // namespace

XlsxBook XlsxBook::read(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        throw notXlsx();
    XlsxBook book;
    book.m_zip = bytes;
    const Archive archive(book.m_zip);
    book.m_entries = archive.names();
    ReadBudget budget(kMaxBytes);
    try {
        book.m_shared = parseSharedStrings(archive, budget);
    } catch (const ReadBudget::Exceeded&) {
        throw tooBig();
    }
    book.m_sharedBytes = budget.used();
    return book;
}

QStringList XlsxBook::sheetNames() const
{
    QStringList out;
    for (const QString& name : m_entries) {
        if (name.startsWith(QLatin1String("xl/worksheets/sheet")) && name.endsWith(QLatin1String(".xml")))
            out << name;
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<XlsxBook::Row> XlsxBook::rows(const QString& sheetName) const
{
    const Archive archive(m_zip);
    // The shared strings stay in memory beside the rows.
    ReadBudget budget(kMaxBytes, m_sharedBytes);
    std::vector<Row> out;
    Row row;
    int depth = 0;
    int rowAt = -1, cellAt = -1, vAt = -1;
    int tOpen = 0;
    int column = -1;
    QString type, inlineText, vText;
    bool hasV = false;

    const auto onToken = [&](const QXmlStreamReader& xml, QXmlStreamReader::TokenType token) {
        switch (token) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.name();
            if (rowAt < 0) {
                if (name == QLatin1String("row")) {
                    rowAt = depth;
                    row.clear();
                }
            } else if (cellAt < 0) {
                if (depth == rowAt + 1 && name == QLatin1String("c")) {
                    cellAt = depth;
                    column = -1;
                    type.clear();
                    inlineText.clear();
                    vText.clear();
                    hasV = false;
                    tOpen = 0;
                    bool hasRef = false;
                    for (const QXmlStreamAttribute& a : xml.attributes()) {
                        if (a.name() == QLatin1String("r")) {
                            hasRef = true;
                            column = columnOf(a.value());
                        } else if (a.name() == QLatin1String("t")) {
                            type = a.value().toString();
                        }
                    }
                    if (!hasRef)
                        column = -1;
                }
            } else {
                if (name == QLatin1String("t"))
                    ++tOpen;
                if (!hasV && depth == cellAt + 1 && name == QLatin1String("v")) {
                    vAt = depth;
                    hasV = true;
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (vAt == depth) {
                vAt = -1;
            } else if (cellAt == depth) {
                cellAt = -1;
                if (column >= 0) {
                    std::optional<QString> value;
                    if (type == QLatin1String("inlineStr")) {
                        value = inlineText;
                        budget.text(inlineText);
                    } else if (hasV && type == QLatin1String("s")) {
                        // The table's own text, shared rather than copied.
                        value = sharedString(m_shared, vText);
                    } else if (hasV) {
                        value = vText;
                        budget.text(vText);
                    }
                    // A far column makes every slot before it: each counts.
                    if (size_t(column) >= row.size()) {
                        const size_t capacity = row.capacity();
                        row.resize(size_t(column) + 1);
                        budget.grown(row, capacity);
                    }
                    row[size_t(column)] = std::move(value);
                }
            } else if (rowAt == depth) {
                rowAt = -1;
                const size_t capacity = out.capacity();
                out.push_back(std::move(row));
                budget.grown(out, capacity);
                row = Row();
            } else if (cellAt >= 0 && tOpen > 0 && xml.name() == QLatin1String("t")) {
                --tOpen;
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (cellAt >= 0) {
                if (tOpen > 0)
                    append(inlineText, xml.text());
                if (vAt >= 0)
                    append(vText, xml.text());
            }
            break;
        default:
            break;
        }
    };
    bool found = false;
    try {
        found = archive.parse(sheetName, onToken);
    } catch (const ReadBudget::Exceeded&) {
        throw tooBig();
    }
    if (!found)
        throw XlsxException(QStringLiteral("Sayfa bulunamadı: ") + sheetName);
    return out;
}

} // namespace rudo
