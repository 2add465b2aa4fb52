#pragma once
// "SGK Alacaklarım": what SGK still owes period by period, a guide naming the
// next step, the summary, the cash-flow card, and the views of all invoices
// and of the bank transfers. Opens the import, the Medula page import, the
// invoice form and the period screen, and reloads after them.
#include "sgk/sgk_cash_flow.h"
#include "sgk/sgk_invoice_list.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace rudo {

class SegmentSelector;
class SgkInvoiceListView;
class SgkPaymentListView;

class SgkReceivablesScreen : public QWidget {
    Q_OBJECT
public:
    explicit SgkReceivablesScreen(QWidget* parent = nullptr);

    // Where the cash flow's cheques and notes come from (the finance records,
    // set by the shell); none by default.
    using DueDocumentsSource = std::function<std::vector<SgkDueDocument>()>;
    static void setDueDocumentsSource(DueDocumentsSource source);

    void reload();
    int tab() const { return m_tab; }
    void setTab(int tab);
    const std::vector<PeriodReconciliation>& periods() const { return m_periods; }
    const std::vector<SgkInvoiceRow>& rows() const { return m_rows; }

    QCoro::Task<> openPeriod(QString period);
    QCoro::Task<> editInvoice(std::optional<SgkInvoice> invoice);
    QCoro::Task<> openImport();
    QCoro::Task<> openMedula();
    // The cheque and note tracking (the shell's "FinancialDocumentsScreen"); reloads when it closes.
    QCoro::Task<> openDueDocuments();
    QCoro::Task<> showAddMenu();
    QCoro::Task<> attachOrOpen(SgkInvoice invoice);

    // The sum of the periods' open amounts.
    double totalOutstanding() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void rebuildFloating();
    QWidget* periodsPage();
    QWidget* periodTile(const PeriodReconciliation& p);

    std::vector<PeriodReconciliation> m_periods;
    std::vector<SgkInvoiceRow> m_rows;
    std::vector<SgkCashFlowWindow> m_windows;
    std::vector<SgkPayment> m_payments;
    int m_tab = 0;
    SegmentSelector* m_selector;
    QStackedWidget* m_stack;
    QWidget* m_periodsPage = nullptr;
    SgkInvoiceListView* m_invoiceList = nullptr;
    SgkPaymentListView* m_paymentList = nullptr;
    QWidget* m_floating;
    QHBoxLayout* m_floatingRow;
    bool m_wide = true;
};

} // namespace rudo
