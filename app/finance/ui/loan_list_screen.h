#pragma once
// "Banka Kredi Takibim": the stored loans with their monthly installment,
// remaining debt and next installment; add opens the loan form, a tap the
// loan's detail, the row menu deletes.
#include "finance/loan.h"
#include "personal/ui/entity_list_scaffold.h"

namespace rudo {

class LoanListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit LoanListScreen(QWidget* parent = nullptr);

    // The row of a loan as the list shows it (today from TrClock).
    static RecordRow loanRow(const Loan& loan);
    // The third line: fully paid, the next installment's day, or, for a loan
    // without installments, "Taksit planı bulunamadı.".
    static QString statusLine(const Loan& loan);

private:
    QCoro::Task<> openForm();
    QCoro::Task<> openDetail(Loan loan);
};

} // namespace rudo
