#pragma once
// The boxes of the SGK receivables (personal boxes, opened encrypted at start-up).
#include <QString>

namespace rudo {

inline const QString kSgkInvoicesBox = QStringLiteral("be_sgk_invoices");
inline const QString kSgkPaymentsBox = QStringLiteral("be_sgk_payments");
inline const QString kSgkMedulaBox = QStringLiteral("be_sgk_medula");
inline const QString kSgkCountriesBox = QStringLiteral("be_sgk_countries");

} // namespace rudo
