/*
 * Sets up the generic named-type list for expense categories: a config supplies the texts, the
 * repository and the delete note, and the base class does the rest. The config is built before the
 * base exists, so it depends on pickMode alone.
 */
#include "finance/ui/expense_category_list_screen.h"

#include "finance/expense_category_repository.h"
#include "finance/expense_repository.h"

namespace rudo {
namespace {

NamedTypeListConfig expenseCategories(bool pickMode)
{
    NamedTypeListConfig c;
    c.pickMode = pickMode;
    c.typeName = QStringLiteral("Masraf Türü");
    c.title = QStringLiteral("Masraf Türü Listesi");
    c.emptyText = QStringLiteral("Henüz masraf türü eklenmedi.");
    c.icon = QStringLiteral("category");
    c.useRepository(ExpenseCategoryRepository());
    c.deleteNote = &ExpenseCategoryListScreen::deleteNote;
    return c;
}

} // namespace

ExpenseCategoryListScreen::ExpenseCategoryListScreen(bool pickMode, QWidget* parent)
    : NamedTypeListScreen(expenseCategories(pickMode), parent)
{
    setObjectName(QStringLiteral("expenseCategoryList"));
}

// Counts the expenses at the time of the call. With 3 of them the note starts "3 masraf kaydı bu
// türde"; with none there is no note.
std::optional<QString> ExpenseCategoryListScreen::deleteNote(const NamedType& category)
{
    const auto count = ExpenseRepository().byCategory(category.id).size();
    if (count == 0)
        return std::nullopt;
    return QString::number(count)
           + QStringLiteral(" masraf kaydı bu türde; kayıtlar silinmez, \"Türü silinmiş masraflar\" altında kalır.");
}

} // namespace rudo
