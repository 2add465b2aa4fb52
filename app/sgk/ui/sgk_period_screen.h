#pragma once
// One SGK period as the reconciliation sees it: what was invoiced, what came
// in, what SGK deducted and what is still owed; one tile per invoice (tap: the
// Medula detail form; its button attaches or opens the invoice's document) and
// the period's transfers that name no invoice.
#include "sgk/sgk_reconciliation.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace rudo {

class AppBar;

// "Eczane hizmet bedeli", "Reçete bedeli", "Ay sonu katılım payı", …
QString sgkPaymentKindText(SgkPaymentKind kind);

class SgkPeriodScreen : public QWidget {
    Q_OBJECT
public:
    explicit SgkPeriodScreen(QString periodKey, QWidget* parent = nullptr);

    // Reads the three lists, reconciles and keeps this period; redraws.
    void reload();
    const std::optional<PeriodReconciliation>& period() const { return m_period; }

    QCoro::Task<> openMedula(SgkInvoice invoice);
    QCoro::Task<> attach(SgkInvoice invoice);

private:
    void rebuild();
    QWidget* summary(const PeriodReconciliation& p);
    QWidget* tile(const InvoiceReconciliation& r);

    QString m_key;
    std::optional<PeriodReconciliation> m_period;
    AppBar* m_appBar;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
};

} // namespace rudo
