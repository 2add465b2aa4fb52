#pragma once
// The search index over the reimbursed-drug list: one folded search text per
// drug (name, barcodes, public number, substance, ATC, company, groups, SGK
// codes), folded once when the index is built. A search folds only the query and
// scans the entries with substring tests.
#include "drugs/paid_drug.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace rudo {

class PaidDrugIndex {
public:
    PaidDrugIndex() = default;
    explicit PaidDrugIndex(std::vector<PaidDrug> drugs);

    // The drugs the index was built from, in their order.
    const std::vector<PaidDrug>& drugs() const { return m_drugs; }

    // The drugs the filter accepts whose search text holds every token of the
    // folded query, best first: a one-token query equal to a barcode (current or
    // old) +1000, a folded name beginning with the first token +50, every token
    // in the folded name +10; equal scores by folded name. A query without
    // letters or digits lists every accepted drug in folded-name order. The
    // pointers stay valid as long as the index lives.
    std::vector<const PaidDrug*> search(const QString& query, const PaidDrugFilter& filter = {}) const;

private:
    struct Entry {
        QByteArray name; // folded name, UTF-8
        QStringList barcodes;
        int nameRank = 0; // place in folded-name order
    };
    std::vector<PaidDrug> m_drugs;
    std::vector<Entry> m_entries; // parallel to m_drugs
    std::vector<int> m_nameOrder; // entry positions by folded name
    // The folded search texts (UTF-8) one after the other, each ended by "\n",
    // which no folded text holds; entry i spans m_starts[i] .. m_starts[i+1]-1.
    QByteArray m_texts;
    std::vector<qsizetype> m_starts;
};

} // namespace rudo
