#pragma once
// The boxes of the drug lists.
#include <QString>

namespace rudo {

inline const QString kPaidDrugsBox = QStringLiteral("paid_drugs");
inline const QString kPaidDrugMetaBox = QStringLiteral("paid_drug_meta");
inline const QString kDrugPricesBox = QStringLiteral("drug_prices");
inline const QString kDrugPriceMetaBox = QStringLiteral("drug_price_meta");

// Opens, in the order above, each drug box that is not open yet, plain; throws
// the first failure.
void openDrugBoxes();
// The same for the two boxes of the reimbursed-drug list, and for the two of the
// price list.
void openPaidDrugBoxes();
void openDrugPriceBoxes();

} // namespace rudo
