#pragma once
// "Yeni Banka Kredisi": a new loan with a live preview of its installment and
// total repayment; saving stores the whole plan (LoanRepository::add). A loan
// is never edited afterwards.
#include "finance/loan_schedule.h"
#include "personal/ui/entity_form_scaffold.h"

#include <optional>

class QComboBox;
class QFrame;
class QLabel;

namespace rudo {

class BankChoiceField;
class CheckTile;
class DashboardVisibilityToggle;
class DateField;

class LoanFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit LoanFormScreen(QWidget* parent = nullptr);

    // The plan shown as the preview: only with a principal above 0, a valid
    // rate and the first installment date; the down payment never enters it.
    std::optional<LoanSchedule> preview() const;

    BankChoiceField* bankField() const { return m_bank; }
    QLineEdit* principalField() const { return m_principal; }
    QComboBox* countBox() const { return m_count; }
    QLineEdit* rateField() const { return m_rate; }
    DateField* disbursementField() const { return m_disbursement; }
    DateField* firstDateField() const { return m_firstDate; }
    QLineEdit* downPaymentField() const { return m_downPayment; }
    QFrame* previewBox() const { return m_previewBox; }
    QLabel* paymentLabel() const { return m_payment; }
    QLabel* totalLabel() const { return m_total; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }
    CheckTile* businessTile() const { return m_business; }

private:
    void updatePreview();
    QCoro::Task<> saveLoan();

    BankChoiceField* m_bank;
    QLineEdit* m_principal;
    QComboBox* m_count = nullptr;
    QLineEdit* m_rate;
    DateField* m_disbursement;
    DateField* m_firstDate;
    QLineEdit* m_downPayment;
    QFrame* m_previewBox;
    QLabel* m_payment;
    QLabel* m_total;
    DashboardVisibilityToggle* m_dashboard;
    CheckTile* m_business;
};

} // namespace rudo
