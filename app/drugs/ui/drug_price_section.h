#pragma once
// The price card inside the drug card: retail price with market status, the
// price-list warning, the decree margins, the price chain, the unit price and
// the comparison of the equivalent group's prices. Reads the in-memory price
// list and writes nothing.
#include "drugs/paid_drug.h"

#include <QFrame>

#include <vector>

namespace rudo {

class DrugPriceSection : public QFrame {
    Q_OBJECT
public:
    DrugPriceSection(const PaidDrug& drug, const std::vector<PaidDrug>& equivalents, QWidget* parent = nullptr);

    // False when the drug has no price: the section then draws nothing.
    bool hasPrice() const { return m_hasPrice; }

private:
    bool m_hasPrice = false;
};

} // namespace rudo
