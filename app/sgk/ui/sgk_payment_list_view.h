#pragma once
// The "Banka" view of the receivables screen: the SGK bank transfers, newest
// first, their total and a filter by payment kind. No actions.
#include "sgk/sgk_records.h"

#include <QAbstractListModel>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;

namespace rudo {

// "Hizmet bedeli", "Reçete bedeli", "Katılım payı", "İade", "Kesin ödeme", "Diğer".
QString sgkPaymentKindShortText(SgkPaymentKind kind);

class SgkPaymentModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setPayments(std::vector<SgkPayment> payments);
    const SgkPayment& paymentAt(int row) const { return m_payments.at(std::size_t(row)); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The row's title and second line as drawn.
    static QString title(const SgkPayment& p);
    static QString subtitle(const SgkPayment& p);

private:
    std::vector<SgkPayment> m_payments;
};

class SgkPaymentListView : public QWidget {
    Q_OBJECT
public:
    explicit SgkPaymentListView(std::vector<SgkPayment> payments, QWidget* parent = nullptr);

    // New data from the host; the selected kind stays.
    void setPayments(std::vector<SgkPayment> payments);
    // Nothing: every kind.
    void selectKind(std::optional<SgkPaymentKind> kind);
    std::optional<SgkPaymentKind> selectedKind() const { return m_kind; }

    SgkPaymentModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    // The chips as shown, in order, and which is checked.
    QList<QToolButton*> chips() const;
    QString summaryLabel() const;
    QString summaryAmount() const;
    QString summaryCount() const;

private:
    void refresh();

    std::vector<SgkPayment> m_all;
    std::optional<SgkPaymentKind> m_kind;
    QStackedWidget* m_stack;
    QLabel* m_sumLabel;
    QLabel* m_sum;
    QLabel* m_count;
    QHBoxLayout* m_chipRow;
    QListView* m_list;
    SgkPaymentModel* m_model;
};

} // namespace rudo
