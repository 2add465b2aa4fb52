#pragma once
// The reimbursed-drug list (box paid_drugs); not loaded into memory yet.
#include <QCoro/QCoroTask>

namespace rudo {

class PaidDrugRepository {
public:
    static PaidDrugRepository& instance();
    void ensureLoaded();
    // Closes paid_drugs once a non-empty list is in memory.
    QCoro::Task<> releaseBox();
};

} // namespace rudo
