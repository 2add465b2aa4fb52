#pragma once
// The tables of the topics "Net kâr ve başabaş" and "Nakit, kart ve veresiye".
#include "analytics/analysis_table.h"

namespace rudo {

struct NetProfit;
class PharmacyTrends;

std::vector<AnalysisTab> profitTabs(const NetProfit& profit);
std::vector<AnalysisTab> cashTabs(const PharmacyTrends& trends);
std::vector<AnalysisTab> creditTabs(const PharmacyTrends& trends);

} // namespace rudo
