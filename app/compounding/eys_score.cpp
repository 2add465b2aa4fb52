#include "compounding/eys_score.h"

#include <algorithm>

namespace rudo {

EysScoreResult calculateEysScore(bool transferred, const QList<EysServiceRow>& rows, std::optional<double> totalYears)
{
    double years = 0;
    double points = 0;
    double preYears = 0;
    double prePoints = 0;
    for (const EysServiceRow& row : rows) {
        if (!(row.years > 0) || row.coefficient < 0)
            continue;
        const double rowPoints = row.coefficient * row.years * (row.afterDoctorate ? 1.25 : 1.0);
        years += row.years;
        points += rowPoints;
        if (transferred && row.beforeTransfer) {
            preYears += row.years;
            prePoints += rowPoints;
        }
    }
    EysScoreResult r;
    r.servicePoints = points;
    r.professionYears = totalYears.value_or(years);
    r.subtotal = r.professionYears + r.servicePoints;
    // A smaller total typed by hand caps the years before the transfer.
    r.preTransferPortion = std::clamp(preYears, 0.0, std::max(0.0, r.professionYears)) + prePoints;
    r.transferReduction = r.preTransferPortion * 0.5;
    r.placementScore = r.subtotal - r.transferReduction;
    return r;
}

} // namespace rudo
