#pragma once
// The provisional pharmacist placement score from the service periods: the
// service points are Σ years × district coefficient (a quarter more after the
// doctorate), the score is the professional years plus the service points, and
// for a transferred pharmacy the part that belongs to the services before the
// transfer is halved. Pure; nothing is rounded.
#include <QList>

#include <optional>

namespace rudo {

struct EysServiceRow {
    double years = 0;
    double coefficient = 0;
    bool afterDoctorate = false;
    bool beforeTransfer = false;
};

struct EysScoreResult {
    double servicePoints = 0;
    double professionYears = 0;
    double subtotal = 0;
    double preTransferPortion = 0;
    double transferReduction = 0;
    double placementScore = 0;
    bool operator==(const EysScoreResult&) const = default;
};

// totalYears: the professional years typed by hand, or none for the sum of the
// rows' years. Rows without positive years or with a negative coefficient add
// nothing.
EysScoreResult calculateEysScore(bool transferred, const QList<EysServiceRow>& rows,
                                 std::optional<double> totalYears = std::nullopt);

} // namespace rudo
