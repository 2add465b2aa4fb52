#pragma once
// The boxes of the finances; personal boxes, opened encrypted with the others
// (see PersonalBoxes).
#include <QString>

namespace rudo {

inline const QString kNetWorthBox = QStringLiteral("be_net_worth");
inline const QString kExpenseCategoriesBox = QStringLiteral("be_expense_categories");
inline const QString kTaxDeadlinesBox = QStringLiteral("be_tax_deadlines");

} // namespace rudo
