#pragma once
// A loan's detail: the summary card, the extra payments ("Ara Ödemeler", with
// "Ekle" and a delete button per payment) and the plan ("Ödeme Planı", a check
// box per installment). Both lists are model/view lists painted by the record
// row delegate, sized to their rows inside the screen's one scrolling column.
// Every action writes the loan and reads it back from the box; a failed write
// shows "Kaydedilemedi: …" and the stored state.
#include "finance/loan.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace rudo {

class AppBar;
class EntityListAdapter;
class EntityListModel;

// What the extra-payment dialog gives back.
struct ExtraPaymentInput {
    double amount = 0;
    QDateTime date;
    std::optional<QString> note; // trimmed; none when blank
};

// "Ara Ödeme Ekle": "Tutar (TL)" (above 0, "Geçerli bir tutar girin"), "Ödeme
// Tarihi" (now until a date is picked), "Not (opsiyonel)"; nothing after "Vazgeç".
QCoro::Task<std::optional<ExtraPaymentInput>> promptExtraPayment(QWidget* context);

class LoanDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoanDetailScreen(QString loanId, QWidget* parent = nullptr);
    ~LoanDetailScreen() override;

    // Reads the loan with the screen's id from the box again and shows it.
    void reload();
    const std::optional<Loan>& loan() const { return m_loan; }

    // "Ekle": the dialog, then the write.
    QCoro::Task<> addExtraPayment();
    // A shown installment's check box, a shown extra payment's delete button.
    void toggleInstallment(int row);
    void deleteExtraPayment(int row);

    AppBar* appBar() const { return m_appBar; }
    // The value shown beside a summary label ("Kalan Borç Bakiyesi"); empty
    // when the card has no such row.
    QString summaryValue(const QString& label) const;
    // The card's closing line ("Bu kredi tamamen ödenmiştir."), empty when none.
    QString summaryNote() const;
    QString notFoundText() const;
    QListView* extrasView() const { return m_extrasView; }
    QListView* planView() const { return m_planView; }
    EntityListModel* extrasModel() const { return m_extrasModel; }
    EntityListModel* planModel() const { return m_planModel; }
    QLabel* extrasEmptyLabel() const { return m_extrasEmpty; }
    QLabel* planEmptyLabel() const { return m_planEmpty; }
    QPushButton* addExtraButton() const { return m_addExtra; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillSummary();
    void runWrite(const std::function<void()>& write);

    QString m_id;
    std::optional<Loan> m_loan;
    bool m_loaded = false;
    AppBar* m_appBar;
    QStackedWidget* m_body;
    QLabel* m_notFound;
    QWidget* m_summary;
    QVBoxLayout* m_summaryLayout;
    QPushButton* m_addExtra;
    std::unique_ptr<EntityListAdapter> m_extrasAdapter;
    std::unique_ptr<EntityListAdapter> m_planAdapter;
    EntityListModel* m_extrasModel;
    EntityListModel* m_planModel;
    QListView* m_extrasView;
    QListView* m_planView;
    QLabel* m_extrasEmpty;
    QLabel* m_planEmpty;
};

} // namespace rudo
