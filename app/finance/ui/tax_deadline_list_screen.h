#pragma once
// "Vergi/SGK Resmi Takvimi": the recurring filings with their next date and a
// deadline chip, a check button that marks the current cycle as done, and the
// notice that the dates are general information to confirm with an accountant.
#include "finance/tax_deadline_item.h"
#include "personal/ui/entity_list_scaffold.h"

class QLabel;

namespace rudo {

class TaxDeadlineListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit TaxDeadlineListScreen(QWidget* parent = nullptr);

    // The row of an item as the list shows it (now from TrClock).
    static RecordRow itemRow(const TaxDeadlineItem& item);
    QLabel* noticeLabel() const { return m_notice; }

private:
    QCoro::Task<> openForm(std::optional<TaxDeadlineItem> item);

    QLabel* m_notice;
};

} // namespace rudo
