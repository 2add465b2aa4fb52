#pragma once
// The tables of the topics read from the per-product statistics: "Stok",
// "Satışlar", "Alımlar", "Depolar ve vade", "Alım–satım dengesi", "Hareketsiz
// ve fazla stok" and "Kayıt sorunları".
#include "analytics/analysis_table.h"
#include "analytics/pharmacy_analysis.h"

#include <functional>

namespace rudo {

// Products ranked by a measure (largest first, or smallest with ascending):
// title the name, subtitle firm · type · barcode · extra (the empty ones left
// out), value its text, bar |measure| ÷ |measure of the first|.
std::vector<AnalysisRow> rankRows(ProductList products, const std::function<double(const ProductStat&)>& measure,
                                  const std::function<QString(const ProductStat&)>& text, bool ascending = false,
                                  const std::function<QString(const ProductStat&)>& extra = {}, bool warn = false);
// Groups as rows: the label (a month label when asked), detail plus the share
// of the sum, the value and a bar against the largest.
std::vector<AnalysisRow> groupRows(const std::vector<GroupTotal>& groups,
                                   const std::function<QString(const GroupTotal&)>& detail, bool monthLabels = false);

std::vector<AnalysisTab> stockTabs(const PharmacyAnalysis& analysis);
std::vector<AnalysisTab> salesTabs(const PharmacyAnalysis& analysis);
std::vector<AnalysisTab> purchaseTabs(const PharmacyAnalysis& analysis);
std::vector<AnalysisTab> depotTabs(const PharmacyAnalysis& analysis, const QDateTime& now);
std::vector<AnalysisTab> balanceTabs(const PharmacyAnalysis& analysis);
std::vector<AnalysisTab> idleTabs(const PharmacyAnalysis& analysis);
std::vector<AnalysisTab> issueTabs(const PharmacyAnalysis& analysis);

} // namespace rudo
