/*
 * Computes from flat lists of menus and contents how much each subtree holds and which menus are
 * still empty. Menus are linked by id only, so the functions work from an id index and follow
 * parentId upwards instead of recursing down. computeMenuStats joins the subtree counts with the
 * intentionally empty ids, and computeFillSummary builds on its result to pick the top of each
 * empty branch. A menu counts as empty when its whole subtree has no content, not just the menu
 * itself.
 */
#include "reference/menu_stats.h"

#include <algorithm>

namespace rudo {

namespace {

constexpr int kMaxSteps = 64;

const QString& crumbSeparator()
{
    static const QString sep = QStringLiteral(" › ");
    return sep;
}

// The values point into menus, so the vector must outlive the map and stay unchanged meanwhile.
// With a repeated id the last menu wins.
QHash<QString, const MenuNode*> indexById(const std::vector<MenuNode>& menus)
{
    QHash<QString, const MenuNode*> map;
    map.reserve(static_cast<qsizetype>(menus.size()));
    for (const MenuNode& n : menus)
        map.insert(n.id, &n);
    return map;
}

// The title is compared exactly as it stands, so a menu renamed even in case or spacing loses its
// exemption.
bool isIntentionalTitle(const QString& title)
{
    static const QSet<QString> names = {QStringLiteral("ATC"), QStringLiteral("ICD-10"), QStringLiteral("ICD-11"),
                                        QStringLiteral("NFC"), QStringLiteral("SIRALI DAĞITIMA TABİ İLAÇ LİSTESİ")};
    return names.contains(title);
}

} // namespace

QString MenuStats::toString() const
{
    return QStringLiteral("MenuStats(subMenus: %1, contents: %2, emptyMenus: %3)")
        .arg(subMenus)
        .arg(contents)
        .arg(emptyMenus);
}

QHash<QString, int> subtreeContentCounts(const std::vector<MenuNode>& menus, const std::vector<ContentItem>& contents)
{
    const auto byId = indexById(menus);
    QHash<QString, int> perMenu;
    // Items are first summed per menu, so a menu with content needs one walk to the root however
    // many items it has.
    for (const ContentItem& c : contents)
        ++perMenu[c.menuNodeId];
    QHash<QString, int> counts;
    counts.reserve(static_cast<qsizetype>(menus.size()));
    // Menus without content get an entry of 0, so the result covers the whole list.
    for (const MenuNode& n : menus)
        counts.insert(n.id, 0);
    for (auto it = perMenu.constBegin(); it != perMenu.constEnd(); ++it) {
        std::optional<QString> id = it.key();
        int visited = 0;
        // Adds the menu's total to itself and to its ancestors: 3 items in C under B under A give
        // C, B and A 3 each. An id without a menu ends the walk before anything is added, so
        // content of an unknown menu is counted nowhere.
        while (id && visited < kMaxSteps) {
            const auto node = byId.constFind(*id);
            if (node == byId.constEnd())
                break;
            counts[*id] += it.value();
            ++visited;
            id = (*node)->parentId;
        }
    }
    return counts;
}

// A menu gets in through its own title or that of an ancestor, so a menu below ICD-10 is exempt as
// well. Content is not looked at: a menu that has some is listed too.
QSet<QString> intentionallyEmptyIds(const std::vector<MenuNode>& menus)
{
    const auto byId = indexById(menus);
    QSet<QString> out;
    for (const MenuNode& n : menus) {
        const MenuNode* cur = &n;
        for (int steps = 0; cur && steps < kMaxSteps; ++steps) {
            if (isIntentionalTitle(cur->title)) {
                out.insert(n.id);
                break;
            }
            if (!cur->parentId)
                break;
            cur = byId.value(*cur->parentId, nullptr);
        }
    }
    return out;
}

QHash<QString, MenuStats> computeMenuStats(const std::vector<MenuNode>& menus, const std::vector<ContentItem>& contents)
{
    const auto counts = subtreeContentCounts(menus, contents);
    const auto byId = indexById(menus);
    const auto intentional = intentionallyEmptyIds(menus);
    QHash<QString, int> subMenus;
    for (const MenuNode& n : menus)
        if (n.parentId)
            ++subMenus[*n.parentId];
    QHash<QString, int> empties;
    // An empty menu adds one to each of its ancestors, not to itself. In a chain A > B > C without
    // content, A ends with 2, B with 1 and C with 0.
    for (const MenuNode& n : menus) {
        if (counts.value(n.id) != 0 || intentional.contains(n.id))
            continue;
        std::optional<QString> id = n.parentId;
        for (int steps = 0; id && steps < kMaxSteps; ++steps) {
            const MenuNode* p = byId.value(*id, nullptr);
            if (!p)
                break;
            ++empties[*id];
            id = p->parentId;
        }
    }
    QHash<QString, MenuStats> out;
    out.reserve(static_cast<qsizetype>(menus.size()));
    // An id without an entry reads as 0, which here means no child menus or no empty menus below.
    for (const MenuNode& n : menus)
        out.insert(n.id, MenuStats{subMenus.value(n.id), counts.value(n.id), empties.value(n.id)});
    return out;
}

// Counts the empty menus one by one but lists only the topmost of each empty branch. With content
// in A, and B > C empty below it, emptyMenus becomes 2 while there is one branch, B, whose own
// emptyMenus is 1 for C.
FillSummary computeFillSummary(const std::vector<MenuNode>& menus, const std::vector<ContentItem>& contents)
{
    const auto stats = computeMenuStats(menus, contents);
    const auto byId = indexById(menus);
    const auto intentional = intentionallyEmptyIds(menus);
    FillSummary summary;
    int intentionalCount = 0;
    std::vector<std::pair<QString, EmptyBranch>> keyed;
    for (const MenuNode& n : menus) {
        if (intentional.contains(n.id)) {
            ++intentionalCount;
            continue;
        }
        const MenuStats s = stats.value(n.id);
        if (s.contents != 0)
            continue;
        ++summary.emptyMenus;
        const MenuNode* parent = n.parentId ? byId.value(*n.parentId, nullptr) : nullptr;
        // The branch of the empty parent already covers this menu. A root, or a menu whose parent
        // is not found, heads a branch of its own.
        if (parent && stats.value(parent->id).contents == 0)
            continue;
        QStringList titles;
        std::optional<QString> id = n.parentId;
        for (int steps = 0; id && steps < kMaxSteps; ++steps) {
            const MenuNode* p = byId.value(*id, nullptr);
            if (!p)
                break;
            titles.prepend(p->title);
            id = p->parentId;
        }
        EmptyBranch b{n, titles.join(crumbSeparator()), s.emptyMenus};
        // The key has to be built while b still holds its crumb, since the next line moves b away.
        // A root has an empty crumb, so its key begins with the separator.
        QString key = b.crumb + crumbSeparator() + n.title;
        keyed.emplace_back(std::move(key), std::move(b));
    }
    // Orders the branches by full path, comparing character codes and not the alphabet of a
    // language. Equal paths keep the order of menus.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    summary.branches.reserve(keyed.size());
    for (auto& [key, b] : keyed)
        summary.branches.push_back(std::move(b));
    // Exempt menus are left out, so countedMenus minus emptyMenus gives the counted menus that
    // have content.
    summary.countedMenus = static_cast<int>(menus.size()) - intentionalCount;
    return summary;
}

std::vector<MenuNode> menuAncestors(const std::optional<QString>& menuId, const QHash<QString, MenuNode>& byId)
{
    std::vector<MenuNode> out;
    if (!menuId)
        return out;
    QSet<QString> seen;
    auto it = byId.constFind(*menuId);
    // Collects from the menu upwards, so on a chain longer than 64 it is the part near the root
    // that is left out. For C in A > B > C the list holds C, B, A after the loop and A, B, C after
    // the reverse.
    while (it != byId.constEnd() && out.size() < static_cast<size_t>(kMaxSteps)) {
        if (seen.contains(it->id))
            break;
        seen.insert(it->id);
        out.push_back(*it);
        if (!it->parentId)
            break;
        it = byId.constFind(*it->parentId);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace rudo
