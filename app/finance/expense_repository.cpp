/*
 * Reads, totals and writes expenses through one record box, and turns a list of them into rows for
 * export. The class keeps no decoded expenses, so each list or total decodes the box again. The
 * lists share one date sort, and the month totals compare with the clock's year and month. New
 * records go in with a plain put, while updates and removals use the helpers that release
 * attachments.
 */
#include "finance/expense_repository.h"

#include "core/money_format.h"
#include "core/record_time.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"

#include <algorithm>
#include <limits>

namespace rudo {
namespace {

// The year is compared too, so March of one year does not match March of the next. An invalid date
// has year 0 and month 0 and so does not match the current month.
bool sameMonth(const QDateTime& a, const QDateTime& b)
{
    return a.date().year() == b.date().year() && a.date().month() == b.date().month();
}

// Latest date first; equal dates keep their order. Each date is turned into
// its instant once: comparing QDateTime values converts both on every call.
void sortLatestFirst(std::vector<Expense>& list)
{
    std::vector<std::pair<qint64, size_t>> order;
    order.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const QDateTime& d = list[i].date;
        // An invalid date gets the smallest instant and therefore sorts after the dated expenses.
        order.emplace_back(d.isValid() ? d.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i);
    }
    // Only the instants are compared, and the stable sort keeps ties in place: instants 5, 9, 5 at
    // indexes 0, 1, 2 give the index order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Expense> sorted;
    sorted.reserve(list.size());
    // Each index occurs once in the order, so each expense is moved out exactly once.
    for (const auto& [instant, i] : order)
        sorted.push_back(std::move(list[i]));
    list = std::move(sorted);
}

} // namespace

ExpenseRepository::ExpenseRepository() : m_box(kExpensesBox) {}

std::vector<Expense> ExpenseRepository::all() const
{
    auto list = m_box.decodeAll<Expense>(Expense::fromMap);
    sortLatestFirst(list);
    return list;
}

std::vector<Expense> ExpenseRepository::byCategory(const QString& categoryId) const
{
    // Filtered before sorting: the order of a stable sort is the same either way.
    std::vector<Expense> list = m_box.decodeAll<Expense>(Expense::fromMap);
    // An absent categoryId differs from any text, even an empty one, so expenses without a
    // category are dropped whatever id is asked for.
    std::erase_if(list, [&](const Expense& e) { return e.categoryId != categoryId; });
    sortLatestFirst(list);
    return list;
}

double ExpenseRepository::totalIncludedAmount() const
{
    double total = 0;
    for (const Expense& e : m_box.decodeAll<Expense>(Expense::fromMap))
        if (e.includeInTotal)
            total += e.amount;
    return total;
}

double ExpenseRepository::totalIncludedThisMonth() const
{
    const QDate today = TrClock::now().date();
    double total = 0;
    for (const Expense& e : m_box.decodeAll<Expense>(Expense::fromMap)) {
        const QDate d = e.date.date();
        // A recurring expense counts in full whatever its date, but only when included: 500 dated
        // last year still adds 500 to this month.
        if (e.includeInTotal && (e.isRecurring || (d.year() == today.year() && d.month() == today.month())))
            total += e.amount;
    }
    return total;
}

// Ignores includeInTotal and isRecurring, unlike the month total above, so a recurring expense
// counts here only in the month of its date.
double ExpenseRepository::totalForCategoryThisMonth(const QString& categoryId) const
{
    const QDateTime now = TrClock::now();
    double total = 0;
    for (const Expense& e : m_box.decodeAll<Expense>(Expense::fromMap))
        if (e.categoryId == categoryId && sameMonth(e.date, now))
            total += e.amount;
    return total;
}

ExpenseOverview ExpenseRepository::summarize(const std::vector<Expense>& expenses, const QSet<QString>& categoryIds,
                                             const QDateTime& now)
{
    ExpenseOverview o;
    for (const Expense& e : expenses) {
        if (e.includeInTotal)
            o.includedTotal += e.amount;
        const bool known = e.categoryId && categoryIds.contains(*e.categoryId);
        // The results overlap and do not partition the list: an included expense of an unknown
        // category adds to includedTotal and is listed here too. A known one from another month
        // enters neither the list nor monthTotals, so a category with nothing this month has no
        // key there.
        if (!known)
            o.uncategorized.push_back(e);
        else if (sameMonth(e.date, now))
            o.monthTotals[*e.categoryId] += e.amount;
    }
    sortLatestFirst(o.uncategorized);
    return o;
}

ExpenseOverview ExpenseRepository::overview(const QSet<QString>& categoryIds) const
{
    // Only the few orphaned expenses need the date order: summarize sorts them.
    return summarize(m_box.decodeAll<Expense>(Expense::fromMap), categoryIds, TrClock::now());
}

Expense ExpenseRepository::add(const NewExpense& input) const
{
    Expense e;
    e.id = newRecordId();
    e.categoryId = input.categoryId;
    e.categoryNameFallback = input.categoryName;
    e.description = input.description.trimmed();
    e.amount = input.amount;
    e.date = input.date;
    e.includeInTotal = input.includeInTotal;
    e.isRecurring = input.isRecurring;
    e.attachment = input.attachment;
    e.createdAt = TrClock::now();
    // The id is new, so there is no earlier record whose attachment would need releasing.
    m_box.put(e.id, e.toMap());
    return e;
}

void ExpenseRepository::update(const Expense& expense) const
{
    putReleasingAttachment(m_box, expense.id, expense.toMap());
}

void ExpenseRepository::remove(const QString& id) const { removeReleasingAttachment(m_box, id); }

} // namespace rudo

namespace rudo {

QStringList expenseTableHeads()
{
    return {QStringLiteral("Tarih"), QStringLiteral("Tür"), QStringLiteral("Açıklama"), QStringLiteral("Tutar"),
            QStringLiteral("Dahil mi")};
}

// The cells must stay in the order of expenseTableHeads. The category name comes from the expense
// itself, so no category lookup is needed and a deleted category still shows its name.
std::vector<QStringList> expenseTableRows(const std::vector<Expense>& expenses)
{
    std::vector<QStringList> rows;
    rows.reserve(expenses.size());
    for (const Expense& e : expenses)
        rows.push_back({formatDateShort(e.date), e.categoryNameFallback, e.description, formatMoneyDisplay(e.amount),
                        e.includeInTotal ? QStringLiteral("Evet") : QStringLiteral("Hayır")});
    return rows;
}

} // namespace rudo
