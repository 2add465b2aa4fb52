#pragma once
// The drug card of one reimbursed drug. Not built yet: a plain page with the
// drug's name.
#include "drugs/paid_drug.h"

#include <QWidget>

namespace rudo {

class PaidDrugDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaidDrugDetailScreen(PaidDrug drug, QWidget* parent = nullptr);

    const PaidDrug& drug() const { return m_drug; }

private:
    PaidDrug m_drug;
};

} // namespace rudo
