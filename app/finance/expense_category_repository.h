#pragma once
#include <QCoro/QCoroTask>

namespace rudo {

// The expense categories (box be_expense_categories).
class ExpenseCategoryRepository {
public:
    // Writes the default categories into an empty box. Their full list belongs
    // to the finance records and is not here yet; since defaults go only into
    // an empty box, a partial list would stay for good, so nothing is written.
    static QCoro::Task<> seedDefaultsIfEmpty();
};

} // namespace rudo
