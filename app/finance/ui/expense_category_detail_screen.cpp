/*
 * Shows the expenses of one category, or those left without one, and keeps their sum in a banner.
 * The scaffold gets its data through load(), which fetches the list and rewrites the banner in the
 * same step. Whether m_category is set decides the query, the title, the add action and whether
 * rows name their category. Adding and editing both go through openForm, which passes the category
 * on as the preselection.
 */
#include "finance/ui/expense_category_detail_screen.h"

#include "core/money_format.h"
#include "core/tr_date.h"
#include "finance/expense_category_repository.h"
#include "finance/expense_repository.h"
#include "finance/finance_boxes.h"
#include "finance/ui/expense_form_screen.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QLabel>
#include <QSet>

namespace rudo {
namespace {

EntityListTexts listTexts(const std::optional<NamedType>& category)
{
    EntityListTexts t;
    t.title = category ? category->name : ExpenseCategoryDetailScreen::uncategorizedTitle();
    t.emptyText = QStringLiteral("Henüz bu türde masraf eklenmedi.");
    t.addTooltip = QStringLiteral("Yeni Masraf");
    t.searchHint = QStringLiteral("Açıklamaya göre ara");
    t.noMatchText = QStringLiteral("Sonuç bulunamadı.");
    t.searchMinimum = 6;
    return t;
}

} // namespace

// The second line grows from the date: with both extras it reads as the date, then " · genel
// hesaba dahil", then " · " and the category name. The avatar is filled only for expenses counted
// in the total.
RecordRow ExpenseCategoryDetailScreen::expenseRow(const Expense& e, bool showCategory)
{
    RecordRow row;
    row.key = QStringLiteral("kayit-") + e.id;
    row.glyph = QStringLiteral("receipt_long");
    const ColorScheme& s = AppTheme::current().scheme;
    if (e.includeInTotal) {
        row.avatarFill = s.primary;
    }
    row.title = formatMoneyDisplay(e.amount);
    // The badges: a fixed monthly expense, and a kept receipt (the paper clip).
    if (e.isRecurring)
        row.chip = RecordRowChip(QStringLiteral("Her ay"), s.primary);
    if (e.attachment.isSet())
        row.trailingGlyph = QStringLiteral("attach_file");
    row.lines.push_back({e.description, QColor()});
    QString second = formatDateShort(e.date);
    if (e.includeInTotal)
        second += QStringLiteral(" · genel hesaba dahil");
    // The name comes from the expense itself, so it can still be shown when the category record is
    // gone; an empty name adds no separator.
    if (showCategory && !e.categoryNameFallback.isEmpty())
        second += QStringLiteral(" · ") + e.categoryNameFallback;
    row.lines.push_back({second, QColor()});
    return row;
}

// The lambda runs during base construction, before m_category and m_banner are set, so it takes
// showCategory from the parameter, which is moved only afterwards. load() uses both members, so it
// must not be called before the constructor body has created the banner.
ExpenseCategoryDetailScreen::ExpenseCategoryDetailScreen(std::optional<NamedType> category, QWidget* parent)
    : EntityListScaffold(
        listTexts(category),
        [this, showCategory = !category.has_value()] {
            EntityListSpec<Expense> spec;
            spec.boxes = {kExpensesBox};
            spec.load = [this] { return load(); };
            spec.row = [showCategory](const Expense& e) { return expenseRow(e, showCategory); };
            spec.searchText = [](const Expense& e) { return e.description; };
            spec.label = [](const Expense&) { return QStringLiteral("Bu masraf kaydı"); };
            // The list without a category gets no add action, since the expense form requires a
            // category and a new expense would not belong here.
            if (!showCategory)
                spec.onAdd = [this] { return openForm(std::nullopt); };
            spec.onEdit = [this](Expense e) { return openForm(std::move(e)); };
            spec.onTap = spec.onEdit;
            spec.onDelete = [](const Expense& e) { ExpenseRepository().remove(e.id); };
            return spec;
        }(),
        parent),
      m_category(std::move(category))
{
    setObjectName(QStringLiteral("expenseCategoryDetail"));
    const ColorScheme& s = AppTheme::current().scheme;
    m_banner = textLabel(QString(), 15, this);
    m_banner->setObjectName(QStringLiteral("toplam-gider"));
    m_banner->setTextFormat(Qt::RichText);
    m_banner->setStyleSheet(QStringLiteral("QLabel#toplam-gider { background: %1; color: %2; border-radius: 12px;"
                                           " padding: 12px 14px; }")
                                .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
    setHeader(m_banner);
}

// Filling the banner here ties the sum to the list just read: amounts of 100 and 250.5 give 350.5,
// and an empty list gives 0.
std::vector<Expense> ExpenseCategoryDetailScreen::load()
{
    std::vector<Expense> list;
    if (m_category) {
        list = ExpenseRepository().byCategory(m_category->id);
    } else {
        // The ids of the categories that still exist are collected first, because overview() needs
        // them to tell which expenses have lost theirs.
        QSet<QString> ids;
        for (const NamedType& c : ExpenseCategoryRepository().all())
            ids.insert(c.id);
        list = ExpenseRepository().overview(ids).uncategorized;
    }
    double total = 0;
    for (const Expense& e : list)
        total += e.amount;
    // The label renders rich text, so the amount is escaped before it goes between the bold tags.
    m_banner->setText(QStringLiteral("Toplam gider: <b>") + formatMoneyDisplay(total).toHtmlEscaped()
                      + QStringLiteral("</b>"));
    return list;
}

// When editing, the expense's own category id takes precedence over the preselection in the form.
// If that category was deleted, no entry matches and the user has to choose a new one.
QCoro::Task<> ExpenseCategoryDetailScreen::openForm(std::optional<Expense> expense)
{
    if (AppShell* shell = AppShell::of(this)) {
        const std::optional<QString> preselect = m_category ? std::optional<QString>(m_category->id) : std::nullopt;
        auto* form = new ExpenseFormScreen(std::move(expense), preselect);
        co_await shell->push(form);
    }
}

} // namespace rudo
