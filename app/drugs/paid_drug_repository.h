#pragma once
// The reimbursed-drug list (box paid_drugs; not loaded into memory yet) and the
// current ATC codes of drugs.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace rudo {

// A reimbursed drug.
struct PaidDrug {
    QString barcode;
    QString name;
    std::optional<QString> atc;
    std::optional<QString> activeSubstance;
};

class PaidDrugRepository {
public:
    static PaidDrugRepository& instance();
    void ensureLoaded();
    // Closes paid_drugs once a non-empty list is in memory.
    QCoro::Task<> releaseBox();
};

} // namespace rudo
