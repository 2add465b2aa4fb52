#pragma once
// The tables of the topics "Yıllar ve aylar", "Ürün eğilimi ve sınıflama",
// "Takas ve çıkış faturaları", "Miad" and "Stok mutabakatı".
#include "analytics/analysis_table.h"

#include <QDateTime>

namespace rudo {

class PharmacyAnalysis;
class PharmacyTrends;

std::vector<AnalysisTab> salesTrendTabs(const PharmacyAnalysis& analysis, const PharmacyTrends& trends);
std::vector<AnalysisTab> productClassTabs(const PharmacyAnalysis& analysis, const PharmacyTrends& trends);
std::vector<AnalysisTab> transferTabs(const PharmacyAnalysis& analysis, const PharmacyTrends& trends);
std::vector<AnalysisTab> expiryTabs(const PharmacyAnalysis& analysis, const PharmacyTrends& trends,
                                    const QDateTime& now);
std::vector<AnalysisTab> reconciliationTabs(const PharmacyTrends& trends);

} // namespace rudo
