#pragma once
#include <QCoro/QCoroTask>

namespace rudo {

// The tax calendar (box be_tax_deadlines).
class TaxDeadlineRepository {
public:
    // Into an empty box: the three common filings.
    static QCoro::Task<> seedDefaultsIfEmpty();
};

} // namespace rudo
