#pragma once
// Reading SGK invoice lists (CSV, XLSX, and the semicolon text made of the
// Medula page's table): the header row is found by its column names, each data
// row becomes a ParsedInvoice. Also the Turkish money and lenient date readers
// shared with the PDF parsers. Nothing here fails on content it does not
// recognise: it is left out.
#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

// One invoice as read from an import source.
struct ParsedInvoice {
    QString invoiceNo; // never empty
    std::optional<QString> ettn;
    std::optional<QString> fileNo;
    std::optional<QString> period; // "yyyy-MM"
    QString groupText;             // as the source writes it
    std::optional<QDate> invoiceDate;
    std::optional<int> prescriptionCount; // none when the source gives no readable count
    double prescriptionAmount = 0;
    double serviceFee = 0;
    double publicPriceTotal = 0;
    double discount = 0;
    double patientShare = 0;
    double prescriptionTotalWithVat = 0;
    double totalPayable = 0;
    double examinationShareTotal = 0;
    double prescriptionShareTotal = 0;
    // True only for an e-invoice page, which gives every amount; table sources give only the total.
    bool hasAmountDetail = false;

    friend bool operator==(const ParsedInvoice&, const ParsedInvoice&) = default;
};

// "1.234,56 TL", "₺ 12,5", "-950", "12.345" -> the amount; "1234.56", "1.5" -> none.
std::optional<double> parseTrAmount(const std::optional<QString>& text);

// "d.M.yyyy" (also with "/" or "-", roll-over of day and month, the rest
// ignored), else an ISO date or date-time, else none.
std::optional<QDate> parseFlexibleDate(const QString& text);

// The header cell's search form: plain lower case, Turkish letters to ASCII,
// only a-z and 0-9 kept ("Toplam Ödenecek Tutar" -> "toplamodenecektutar").
QString sgkNormalizeHeader(const QString& cell);

// Column keys ("invoiceNo", "fileNo", "period", "date", "total", "group",
// "count", "ettn") to zero-based column indexes.
using SgkHeaderMap = QMap<QString, int>;
SgkHeaderMap mapSgkCsvHeader(const std::vector<std::optional<QString>>& row);
SgkHeaderMap mapSgkCsvHeader(const QStringList& row);

using SgkTableRow = std::vector<std::optional<QString>>;
std::vector<ParsedInvoice> parseSgkRows(const std::vector<SgkTableRow>& rows);
std::vector<ParsedInvoice> parseSgkCsv(const QString& text);
// Throws XlsxException for bytes that are no workbook, or a workbook without worksheets.
std::vector<ParsedInvoice> parseSgkXlsx(const QByteArray& bytes);

} // namespace rudo
