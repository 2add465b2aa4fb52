#pragma once
// What is known about a node of the ATC, ICD-10 and ICD-11 code trees.
#include "core/code_title.h"
#include "drugs/paid_drug_repository.h"
#include "notes/global_search.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace rudo {

enum class CodeTree { atc, icd10, icd11 };

struct CodeNodeInfo {
    CodeTree tree = CodeTree::atc;
    QString code;
    QString title;
    QStringList path;               // titles between the tree's root menu and the node, both excluded
    std::vector<ContentItem> notes; // at most 8
    std::vector<PaidDrug> drugs;    // at most 15; ATC only
    bool hasAnything() const { return !notes.empty() || !drugs.empty(); }
};

// The code tree named by the first title that names one.
std::optional<CodeTree> codeTreeOfPath(const QStringList& titles);
// "N02BE01 - Parasetamol" -> ("N02BE01", "Parasetamol").
std::optional<CodeAndText> parseCodeTitle(const QString& title);

using SearchFunction = std::function<GlobalSearchResult(const ContentList&, const MenuList&, const QString&)>;

// The notes that mention a code node's code or text (outside its own code tree)
// and, for ATC, the reimbursed drugs of the group; nothing when the node is not
// in a code tree or its title carries no code. The search always leaves
// unpublished branches out, whatever `includeUnpublished` says.
std::optional<CodeNodeInfo> buildCodeNodeInfo(const ContentList& allItems, const std::vector<PaidDrug>& drugs,
                                              bool includeUnpublished, const MenuList& menus, const MenuNode& node);
// The same with a given search (tests).
std::optional<CodeNodeInfo> buildCodeNodeInfo(const ContentList& allItems, const std::vector<PaidDrug>& drugs,
                                              bool includeUnpublished, const MenuList& menus, const MenuNode& node,
                                              const SearchFunction& search);

} // namespace rudo
