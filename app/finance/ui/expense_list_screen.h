#pragma once
// "Masraf İşlemleri": the banner of the included total (shown while it is
// above 0), one card per expense category with this month's sum, a card
// "Türü silinmiş masraflar" while expenses of deleted categories exist, and
// "Yeni Masraf Ekle". App-bar actions: "PDF Dışa Aktar" (every expense as a
// table, saved where the user chooses) and "Masraf Türü Listesi". The totals
// come from one read of the expenses each time the screen loads or comes back.
#include "finance/expense_repository.h"
#include "personal/named_type.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class AppBar;

class ExpenseListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExpenseListScreen(QWidget* parent = nullptr);

    // Reads the categories and the expenses again and rebuilds the cards.
    void reload();
    // The table export: the PDF, the save dialog, then "Kaydedildi: " and the path.
    QCoro::Task<> exportPdf();
    // The table PDF of every expense, latest first, made on `today`.
    static QByteArray buildExpensePdf(const std::vector<Expense>& expenses, const QDateTime& today);

    AppBar* appBar() const { return m_appBar; }
    QLabel* banner() const { return m_banner; }
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* addButton() const { return m_add; }
    QToolButton* exportButton() const { return m_export; }
    QToolButton* categoriesButton() const { return m_categoriesButton; }
    // The category cards in order (the deleted-categories card last, when shown).
    QList<QWidget*> cards() const;
    const ExpenseOverview& overview() const { return m_overview; }

    QCoro::Task<> openCategory(std::optional<NamedType> category);
    QCoro::Task<> openCategories();
    QCoro::Task<> openNewExpense();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* categoryCard(const QString& key, const QString& title, const QString& subtitle, double amount,
                          std::optional<NamedType> category);

    AppBar* m_appBar;
    QToolButton* m_export;
    QToolButton* m_categoriesButton;
    QLabel* m_banner;
    QLabel* m_empty;
    QWidget* m_cardsHost;
    QVBoxLayout* m_cards;
    QPushButton* m_add;
    std::vector<NamedType> m_categories;
    ExpenseOverview m_overview;
    bool m_loaded = false;
};

} // namespace rudo
