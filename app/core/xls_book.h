#pragma once
// A minimal reader of Excel 97–2003 workbooks (.xls: a compound file holding a
// BIFF8 workbook stream): the values of every worksheet's cells (texts,
// numbers, booleans as 1/0, formula results). Formats, styles, merged cells and
// dates as such are ignored; a date cell arrives as its day serial number.
#include "core/app_errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace rudo {

// Nothing, a text or a number.
using XlsCell = std::variant<std::monostate, QString, double>;

// The reader's error, with a Turkish message.
class XlsException : public AppError {
public:
    using AppError::AppError;
};

// More than 8 bytes beginning with the compound-file signature.
bool looksLikeXls(const QByteArray& bytes);

// Local midnight of day serial n of the 1900 date system: 30 December 1899 plus
// floor(n) days. Invalid for a value that is not finite or lies beyond year 9999.
QDateTime excelSerialToDate(double serial);

class XlsBook {
public:
    // Cells from column 0 to the row's highest column; a missing cell is nothing.
    using Row = std::vector<XlsCell>;
    // Rows from 0 to the highest row holding a cell; a row without cells is empty.
    using Sheet = std::vector<Row>;

    // Reads every worksheet (hidden ones too; chart, macro and module sheets
    // never). Throws XlsException with a Turkish message for a file that is no
    // .xls, is damaged or is password-protected.
    static XlsBook read(const QByteArray& bytes);

    // The workbook stream ("Workbook", else "Book") of a compound file. Throws
    // XlsException as read() does while extracting.
    static QByteArray workbookStream(const QByteArray& bytes);

    // The value of a 32-bit RK number.
    static double rkValue(std::uint32_t rk);

    // The rows of the first worksheet that has any; empty when none has.
    std::vector<Row> firstRows() const;

    // The worksheets in workbook order.
    std::vector<Sheet> sheets;

    // A book's shared strings and sheets may take at most this much memory
    // together: every row and cell slot made (an empty one before a far cell
    // too) and every text of its own counts. More fails as a damaged file.
    static constexpr std::int64_t kMaxBytes = std::int64_t(128) * 1024 * 1024;
};

} // namespace rudo
