#pragma once
// The boxes of the finances; personal boxes, opened encrypted with the others
// (see PersonalBoxes). Their repositories reach them through RecordBox
// (personal/record_box.h), which refuses writes into a locked placeholder.
#include <QString>

namespace rudo {

inline const QString kNetWorthBox = QStringLiteral("be_net_worth");
inline const QString kExpenseCategoriesBox = QStringLiteral("be_expense_categories");
inline const QString kExpensesBox = QStringLiteral("be_expenses");
inline const QString kTaxDeadlinesBox = QStringLiteral("be_tax_deadlines");
inline const QString kBanksBox = QStringLiteral("be_banks");
inline const QString kLoansBox = QStringLiteral("be_loans");
inline const QString kCreditCardsBox = QStringLiteral("be_credit_cards");
inline const QString kInvestmentsBox = QStringLiteral("be_investments");
inline const QString kFinancialDocumentsBox = QStringLiteral("be_financial_documents");
inline const QString kInsuranceRecordsBox = QStringLiteral("be_insurance_records");
inline const QString kLeaseContractsBox = QStringLiteral("be_lease_contracts");

} // namespace rudo
