#pragma once
// "Eczane Yönetim Raporu": one analysed sales period as an A4 PDF with the key
// figures, expenses, net profit and break-even, the year comparison, the cash
// and card split of retail takings, the findings and the ten best sellers.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <vector>

namespace rudo {

class PharmacyAnalysis;
class PharmacyTrends;
struct NetProfit;

// The report's tables as cell texts, header rows left out: the summary, the
// years (same span, newest first, with changes against the next older year),
// the retail takings per year (newest first) and the ten best sellers.
std::vector<QStringList> pharmacyReportSummary(const PharmacyAnalysis& analysis, const NetProfit& netProfit);
std::vector<QStringList> pharmacyReportYears(const PharmacyTrends& trends);
std::vector<QStringList> pharmacyReportCash(const PharmacyTrends& trends);
std::vector<QStringList> pharmacyReportBestSellers(const PharmacyAnalysis& analysis);

// Reads the fonts from the built-in assets at every call and returns the
// document's bytes; writes no file. Runs on the GUI thread (the font
// database); a missing font or a writer failure throws PdfExportError. The
// arguments must outlive the call.
QCoro::Task<QByteArray> buildPharmacyReportPdf(const PharmacyAnalysis& analysis, const PharmacyTrends& trends,
                                               const NetProfit& netProfit, QDateTime now);

} // namespace rudo
