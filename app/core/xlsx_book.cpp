#include "core/xlsx_book.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <zip.h>

namespace rudo {

namespace {

const char kSharedStrings[] = "xl/sharedStrings.xml";
// Excel's last column is XFD; a reference beyond it is unusable (and would
// otherwise make a row of millions of empty cells).
constexpr int kMaxColumns = 16384;

XlsxException notXlsx() { return XlsxException(QStringLiteral("Dosya açılamadı; geçerli bir .xlsx değil.")); }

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

    // The inflated content of the entry, or nothing when there is no such
    // entry. The size is counted while inflating, so a header that lies about
    // it changes nothing.
    std::optional<QByteArray> entry(const QString& name) const
    {
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
        if (index < 0)
            return std::nullopt;
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            throw notXlsx();
        QByteArray out;
        zip_stat_t st;
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            out.reserve(qsizetype(std::min<zip_uint64_t>(st.size, XlsxBook::kMaxEntryBytes)));
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) {
                zip_fclose(file);
                throw notXlsx();
            }
            if (n == 0)
                break;
            if (out.size() + n > XlsxBook::kMaxEntryBytes) {
                zip_fclose(file);
                throw XlsxException(QStringLiteral("Dosya açılamadı; içeriği çok büyük."));
            }
            out.append(buffer, qsizetype(n));
        }
        zip_fclose(file);
        return out;
    }

private:
    zip_t* m_zip = nullptr;
};

// The entry as text: UTF-8 with malformed sequences as U+FFFD, without a BOM.
QString entryText(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The next token; a document type declaration is refused before anything in
// it can be expanded, and a parse error is the reader's own error.
QXmlStreamReader::TokenType nextToken(QXmlStreamReader& xml)
{
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference
        || token == QXmlStreamReader::Invalid)
        throw notXlsx();
    return token;
}

QStringList parseSharedStrings(const QString& text)
{
    QStringList out;
    if (text.trimmed().isEmpty())
        return out;
    QXmlStreamReader xml(text);
    int depth = 0;
    int siAt = -1;
    int tOpen = 0;
    QString current;
    while (!xml.atEnd()) {
        switch (nextToken(xml)) {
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
                out << current;
                siAt = -1;
            } else if (siAt >= 0 && tOpen > 0 && xml.name() == QLatin1String("t")) {
                --tOpen;
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (tOpen > 0)
                current += xml.text();
            break;
        default:
            break;
        }
    }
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
    if (const auto shared = archive.entry(QString::fromLatin1(kSharedStrings)))
        book.m_shared = parseSharedStrings(entryText(*shared));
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
    const auto bytes = archive.entry(sheetName);
    if (!bytes)
        throw XlsxException(QStringLiteral("Sayfa bulunamadı: ") + sheetName);
    const QString text = entryText(*bytes);
    std::vector<Row> out;
    if (text.trimmed().isEmpty())
        return out;
    QXmlStreamReader xml(text);

    Row row;
    int depth = 0;
    int rowAt = -1, cellAt = -1, vAt = -1;
    int tOpen = 0;
    int column = -1;
    QString type, inlineText, vText;
    bool hasV = false;

    while (!xml.atEnd()) {
        switch (nextToken(xml)) {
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
                    if (type == QLatin1String("inlineStr"))
                        value = inlineText;
                    else if (hasV)
                        value = type == QLatin1String("s") ? sharedString(m_shared, vText) : vText;
                    if (size_t(column) >= row.size())
                        row.resize(size_t(column) + 1);
                    row[size_t(column)] = std::move(value);
                }
            } else if (rowAt == depth) {
                rowAt = -1;
                out.push_back(std::move(row));
                row = Row();
            } else if (cellAt >= 0 && tOpen > 0 && xml.name() == QLatin1String("t")) {
                --tOpen;
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (cellAt >= 0) {
                if (tOpen > 0)
                    inlineText += xml.text();
                if (vAt >= 0)
                    vText += xml.text();
            }
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace rudo
