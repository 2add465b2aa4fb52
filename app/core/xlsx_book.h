#pragma once
// A minimal reader of .xlsx workbooks: the cells of a worksheet as rows of the
// texts stored in the file, with no typing, number formats or date conversion.
#include "core/app_errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rudo {

// The reader's error, with a Turkish message.
class XlsxException : public AppError {
public:
    using AppError::AppError;
};

class XlsxBook {
public:
    // One value per column from column A; nothing where the row has no cell.
    using Row = std::vector<std::optional<QString>>;

    // Opens the archive and loads the shared strings. Throws XlsxException for
    // bytes that are not a readable workbook.
    static XlsxBook read(const QByteArray& bytes);

    // The entry names of the worksheets ("xl/worksheets/sheetN.xml"), in plain
    // text order (sheet10 before sheet2).
    QStringList sheetNames() const;
    // The rows of a worksheet, in file order. Throws XlsxException "Sayfa
    // bulunamadı: " + name for an unknown entry, and for a broken one.
    std::vector<Row> rows(const QString& sheetName) const;

    const QStringList& sharedStrings() const { return m_shared; }

    // An entry may inflate to at most this many bytes.
    static constexpr qint64 kMaxEntryBytes = qint64(256) * 1024 * 1024;
    // The shared strings and the rows of one sheet may take at most this much
    // memory together: every row, every cell slot (an empty one before a far
    // column too) and every text of their own counts. More is refused as too
    // large ("Dosya açılamadı; içeriği çok büyük.").
    static constexpr qint64 kMaxBytes = qint64(128) * 1024 * 1024;

private:
    QByteArray m_zip; // the archive; entries are inflated when read
    QStringList m_entries;
    QStringList m_shared;
    qint64 m_sharedBytes = 0; // what the shared strings count against kMaxBytes
};

} // namespace rudo
