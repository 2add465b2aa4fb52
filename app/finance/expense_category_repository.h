#pragma once
// The expense categories (box be_expense_categories), named types.
#include "personal/named_type.h"

#include <QCoro/QCoroTask>

namespace rudo {

using ExpenseCategory = NamedType;

class ExpenseCategoryRepository : public NamedTypeRepository {
public:
    ExpenseCategoryRepository();

    // The sixteen default names, in the order they are written.
    static QStringList defaultNames();
    // Into an empty box: the defaults, in one write; nothing into a locked
    // one. Fails when the box is not open.
    static void writeDefaultsIfEmpty();
    // The same, as a task.
    static QCoro::Task<> seedDefaultsIfEmpty();
};

} // namespace rudo
