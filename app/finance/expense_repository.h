#pragma once
// The expenses (box be_expenses). Stateless; writes follow RecordBox (refused
// into a locked placeholder). "Now" is TrClock's.
#include "finance/expense.h"
#include "personal/record_box.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <vector>

namespace rudo {

struct NewExpense {
    double amount = 0;
    RecordAttachment attachment;
    std::optional<QString> categoryId;
    QString categoryName; // stored as categoryNameFallback
    QDateTime date;
    QString description;
    bool includeInTotal = false;
    bool isRecurring = false;
};

// What the expense overview shows, from one pass over the decoded expenses.
struct ExpenseOverview {
    double includedTotal = 0;           // every month
    QHash<QString, double> monthTotals; // category id → this month's sum, included or not
    std::vector<Expense> uncategorized; // no category id, or one no category holds; latest first
};

class ExpenseRepository {
public:
    ExpenseRepository();

    // Every readable expense, latest date first.
    std::vector<Expense> all() const;
    // The expenses of the category, latest first.
    std::vector<Expense> byCategory(const QString& categoryId) const;
    // The sum over every included expense, whatever its date.
    double totalIncludedAmount() const;
    // The sum over the included expenses that fall in this month: dated in the
    // current month, or recurring.
    double totalIncludedThisMonth() const;
    // The sum over the category's expenses dated in the current month.
    double totalForCategoryThisMonth(const QString& categoryId) const;
    // The totals above for the given categories and the expenses of none of
    // them, in one read of the box.
    ExpenseOverview overview(const QSet<QString>& categoryIds) const;

    // Stores a new expense (new id, trimmed description, createdAt now).
    Expense add(const NewExpense& input) const;
    // Writes the record; the attachment it no longer names is released
    // (putReleasingAttachment).
    void update(const Expense& expense) const;
    // Removes the record, then its attachment (removeReleasingAttachment).
    void remove(const QString& id) const;

    // The totals of a list already read (what overview uses).
    static ExpenseOverview summarize(const std::vector<Expense>& expenses, const QSet<QString>& categoryIds,
                                     const QDateTime& now);

private:
    RecordBox m_box;
};

} // namespace rudo

namespace rudo {

// The table export: "Tarih", "Tür", "Açıklama", "Tutar", "Dahil mi".
QStringList expenseTableHeads();
// One row per expense in the given order: the short date, the category name
// stored with the expense, the description, the amount as money with " TL",
// and "Evet" / "Hayır" for includeInTotal.
std::vector<QStringList> expenseTableRows(const std::vector<Expense>& expenses);

} // namespace rudo
