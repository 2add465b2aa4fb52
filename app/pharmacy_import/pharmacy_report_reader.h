#pragma once
// Reading one file picked by the user (an Excel report of the pharmacy program
// as .xls, .xlsx or CSV, or a CSV file made from its backup) into a table, and
// recognising its kind by the header row alone, never by the file name.
// Synchronous and without state, so both steps may run on a worker thread.
#include "core/app_errors.h"
#include "core/xls_book.h"
#include "pharmacy_import/pharmacy_data.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

// A text, a number or nothing (.xlsx and CSV cells are texts or nothing).
using PharmacyCell = XlsCell;
using PharmacyRow = std::vector<PharmacyCell>;
using PharmacyTable = std::vector<PharmacyRow>;

// The import's error, with a Turkish message shown as it stands.
class PharmacyImportException : public AppError {
public:
    using AppError::AppError;
};

// A file may have at most this many bytes.
inline constexpr qint64 kMaxPharmacyFileBytes = qint64(128) * 1024 * 1024;
// "Dosya çok büyük; en fazla 128 MB okunabilir."
QString pharmacyFileTooLargeMessage();

// The file's table: .xls content (whatever its name), else .xlsx by name or a
// "PK" start, else CSV for a .csv or .txt name (UTF-8, ";" unless the first
// line has more ","). Throws PharmacyImportException for an unsupported type,
// a file over kMaxPharmacyFileBytes, and with the reader's message for a broken
// .xls or .xlsx file.
PharmacyTable readPharmacyTable(const QByteArray& bytes, const QString& fileName);

// Finds the header in the first 10 rows, recognises the kind and reads the rows
// after it. Throws PharmacyImportException when no header is recognised (or a
// totals-only report lacks the barcode column).
ParsedPharmacyFile parsePharmacyRows(const PharmacyTable& table);

// parsePharmacyRows(readPharmacyTable(bytes, fileName)), the same rows and
// errors; a CSV file is read without holding its whole table.
ParsedPharmacyFile readPharmacyFile(const QByteArray& bytes, const QString& fileName);

// A header cell as a key: "Ürün Adı" -> "urunadi", "Fat. No" -> "fatno".
QString normalizeHeader(const PharmacyCell& cell);
// Nothing -> ""; a whole number without decimals (125.0 -> "125"); another
// number in its shortest form; a text trimmed.
QString textOf(const PharmacyCell& cell);
// A number as it is; a text in the Turkish way when it holds a comma
// ("1.234,56" -> 1234.56), else as a plain decimal ("1.234" -> 1.234); 0 when
// it does not read.
double numOf(const PharmacyCell& cell);
// A day serial (20000 < n < 80000), a day-first ("15.03.2024") or year-first
// ("2024-03-15") date at the start of a text, as local midnight; else nothing.
std::optional<QDateTime> dateOf(const PharmacyCell& cell);

// The span of the file's rows: the earliest and latest invoice date of purchase
// and invoice rows; else, for monthly and daily sales, the first day of the
// earliest key and the last day of the latest; else nothing.
std::optional<DateSpan> dateRange(const ParsedPharmacyFile& file);

} // namespace rudo
