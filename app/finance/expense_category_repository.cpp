#include "finance/expense_category_repository.h"

namespace rudo {

QCoro::Task<> ExpenseCategoryRepository::seedDefaultsIfEmpty() { co_return; }

} // namespace rudo
