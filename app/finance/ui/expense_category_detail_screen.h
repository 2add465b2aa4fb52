#pragma once
// The expenses of one category, latest first, under the banner "Toplam gider: "
// (all of them, whatever the search). The search field shows from the sixth
// expense on. A tap or "Düzenle" opens the form, "Sil" asks and deletes (and
// releases the receipt). Opened without a category it lists the expenses
// whose category was deleted ("Türü silinmiş masraflar").
#include "finance/expense.h"
#include "personal/named_type.h"
#include "personal/ui/entity_list_scaffold.h"

#include <optional>

class QLabel;

namespace rudo {

class ExpenseCategoryDetailScreen : public EntityListScaffold {
    Q_OBJECT
public:
    // The category to show; nothing: the expenses of deleted categories.
    explicit ExpenseCategoryDetailScreen(std::optional<NamedType> category, QWidget* parent = nullptr);

    static QString uncategorizedTitle() { return QStringLiteral("Türü silinmiş masraflar"); }
    static RecordRow expenseRow(const Expense& expense, bool showCategory);

    QLabel* banner() const { return m_banner; }

private:
    std::vector<Expense> load();
    QCoro::Task<> openForm(std::optional<Expense> expense);

    std::optional<NamedType> m_category;
    QLabel* m_banner;
};

} // namespace rudo
