#pragma once
// The notes of the reference that mention one reimbursed drug outside its own
// card, gathered by the global search for its substance keywords and barcode
// and sorted into eight fixed sections by the menu path they lie in, with the
// counts of its interaction rules by severity. Built on demand, never stored.
#include "drugs/interaction_checker.h"
#include "drugs/paid_drug.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace rudo {

struct DrugSectionDef {
    QString key;
    QString title;
    QStringList keywords; // folded; matched as plain substrings of the folded path
};

// The eight sections in display and matching order.
const std::vector<DrugSectionDef>& drugSectionDefs();

struct DrugHit {
    ContentItem item;
    QString path; // menu titles from the root joined with " › "
};

struct DrugSection {
    DrugSectionDef def;
    std::vector<DrugHit> hits; // at most 5, by title in code-unit order
    int count = 0;             // all hits before the cut
};

struct DrugInteractionSummary {
    int xCount = 0;
    int dCount = 0;
    int cCount = 0;
    int otherCount = 0; // b, a and unknown
};

struct DrugContext {
    std::vector<DrugSection> sections; // only non-empty ones, in table order
    DrugInteractionSummary summary;
    QStringList mainKeywords; // at most one

    // The section with that key, or null when it is empty.
    const DrugSection* section(const QString& key) const;
};

inline constexpr int kDrugSectionMaxHits = 5;

// Runs the global search for the drug's first three substance keywords of at
// least 5 characters and its barcode; the search indexes should be prepared
// first. Errors of a search reach the caller.
DrugContext buildDrugContext(const PaidDrug& drug, const std::shared_ptr<const std::vector<ContentItem>>& contents,
                             const std::shared_ptr<const std::vector<MenuNode>>& menus,
                             const std::vector<InteractionRule>& rules);

// The texts searched for the drug, in order.
QStringList drugContextTerms(const PaidDrug& drug);

} // namespace rudo
