/*
 * Collects what is shown for a menu node that stands for an ICD or ATC code: the code and its
 * text, notes found elsewhere, matching drugs and the titles above it. The node's ancestors decide
 * which code tree it belongs to, and its own title must parse as a code; if either fails there is
 * no result. The notes come from a search function that can be passed in, and the drugs are
 * gathered for ATC only.
 */
#include "drugs/code_node_info.h"

#include "drugs/atc_degisiklik.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace rudo {

namespace {

constexpr int kMaxSteps = 64;
constexpr size_t kMaxNotes = 8;
constexpr size_t kMaxDrugs = 15;

bool hasAsciiDigit(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Whether a menu is the root or lies below it (at most 64 steps up).
bool insideSubtree(const QString& menuId, const QString& rootId, const QHash<QString, const MenuNode*>& byId)
{
    std::optional<QString> id = menuId;
    // The limit also ends the walk when parent links form a loop.
    for (int steps = 0; id && steps <= kMaxSteps; ++steps) {
        if (*id == rootId)
            return true;
        const MenuNode* n = byId.value(*id, nullptr);
        if (!n)
            return false;
        id = n->parentId;
    }
    return false;
}

} // namespace

std::optional<CodeTree> codeTreeOfPath(const QStringList& titles)
{
    // The first title that names a tree wins, so callers pass the path from the top down. The
    // whole title must match: "ICD-10 listesi" does not count.
    for (const QString& title : titles) {
        const QString t = title.trimmed().toUpper();
        if (t == QLatin1String("ICD-10") || t == QLatin1String("ICD10"))
            return CodeTree::icd10;
        if (t == QLatin1String("ICD-11") || t == QLatin1String("ICD11"))
            return CodeTree::icd11;
        if (t == QLatin1String("ATC"))
            return CodeTree::atc;
    }
    return std::nullopt;
}

std::optional<CodeAndText> parseCodeTitle(const QString& title)
{
    // The separating hyphen needs white space on both sides, as the code may contain hyphens
    // itself: "E11-E14 - Diyabet" gives the code "E11-E14" and the text "Diyabet". A code has at
    // most 10 characters, and lower-case letters do not match.
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Z0-9][A-Z0-9.\\-]{0,9})\\s+-\\s+(.+)$"));
    const auto m = re.match(title.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString code = m.captured(1);
    // A single letter is not taken as a code, while a single digit or two letters are.
    if (!hasAsciiDigit(code) && code.size() <= 1)
        return std::nullopt;
    return CodeAndText{code, m.captured(2).trimmed()};
}

std::optional<CodeNodeInfo> buildCodeNodeInfo(const ContentList& allItems, const std::vector<PaidDrug>& drugs,
                                              bool includeUnpublished, const MenuList& menus, const MenuNode& node)
{
    const SearchFunction search = [](const ContentList& contents, const MenuList& menuList, const QString& query) {
        return searchAll(contents, menuList, query);
    };
    return buildCodeNodeInfo(allItems, drugs, includeUnpublished, menus, node, search);
}

std::optional<CodeNodeInfo> buildCodeNodeInfo(const ContentList& allItems, const std::vector<PaidDrug>& drugs,
                                              bool /*includeUnpublished*/, const MenuList& menus, const MenuNode& node,
                                              const SearchFunction& search)
{
    // The pointers lead into the caller's menu list, which must stay unchanged while they are
    // used.
    QHash<QString, const MenuNode*> byId;
    if (menus) {
        for (const MenuNode& n : *menus)
            byId.insert(n.id, &n);
    }

    // The path from the top-most known ancestor down to the node.
    std::vector<const MenuNode*> path;
    // The listed node is preferred; one that is not in the list still starts a path with itself.
    const MenuNode* cur = byId.value(node.id, &node);
    while (cur && static_cast<int>(path.size()) < kMaxSteps) {
        path.push_back(cur);
        cur = cur->parentId ? byId.value(*cur->parentId, nullptr) : nullptr;
    }
    std::reverse(path.begin(), path.end());
    QStringList titles;
    for (const MenuNode* n : path)
        titles << n->title;

    const auto tree = codeTreeOfPath(titles);
    if (!tree)
        return std::nullopt;
    const auto parsed = parseCodeTitle(node.title);
    if (!parsed)
        return std::nullopt;
    // The first node on the path whose own title names a tree; notes below it are left out further
    // down.
    const MenuNode* treeRoot = nullptr;
    for (const MenuNode* n : path)
        if (codeTreeOfPath({n->title})) {
            treeRoot = n;
            break;
        }

    CodeNodeInfo info;
    info.tree = *tree;
    info.code = parsed->code;
    info.title = parsed->text;

    QSet<QString> seen;
    // Hits for the code come before hits for the text, so they take the limited places first.
    for (const QString& term : {parsed->code, parsed->text}) {
        if (info.notes.size() >= kMaxNotes)
            break;
        if (term.trimmed().size() < 2)
            continue;
        const GlobalSearchResult r = search(allItems, menus, term);
        // These pointers lead into r, so they are used up within this round; info.notes receives
        // copies.
        std::vector<const ContentItem*> found;
        for (const ContentItem& c : r.contents)
            found.push_back(&c);
        for (const NoteSearchHit& h : r.bodyHits)
            found.push_back(&h.item);
        for (const ContentItem* c : found) {
            if (info.notes.size() >= kMaxNotes)
                break;
            if (treeRoot && insideSubtree(c->menuNodeId, treeRoot->id, byId))
                continue;
            // A note can be found by title and by body, or by both terms, but is listed once.
            if (seen.contains(c->id))
                continue;
            seen.insert(c->id);
            info.notes.push_back(*c);
        }
    }

    if (*tree == CodeTree::atc) {
        const QString prefix = parsed->code.toUpper();
        std::vector<const PaidDrug*> matches;
        // Drugs are compared by their current code: one stored as L04AA10 counts as L04AH01 and is
        // found under "L04AH". A drug without a code becomes an empty text and does not match.
        for (const PaidDrug& d : drugs)
            if (atcGuncel(d.atc).value_or(QString()).startsWith(prefix))
                matches.push_back(&d);
        // Sorting comes before the cut to 15, so the first names are kept; drugs with equal names
        // stay in their given order.
        std::stable_sort(matches.begin(), matches.end(),
                         [](const PaidDrug* a, const PaidDrug* b) { return a->name < b->name; });
        for (size_t i = 0; i < matches.size() && i < kMaxDrugs; ++i)
            info.drugs.push_back(*matches[i]);
    }

    // Leaves out the top-most title and the node itself: a path of four titles gives the second
    // and third, and a path of one or two gives none.
    for (size_t i = 1; i + 1 < path.size(); ++i)
        info.path << path[i]->title;
    return info;
}

} // namespace rudo
