/*
 * Flattens a menu tree with its contents into a list in reading order and writes such a list as an
 * RTF document. flattenBranch() indexes menus and contents by parent, sorts the siblings and walks
 * the tree from the root. buildBranchRtf() needs only that list and the title, and tells headings
 * from contents by whether an entry has text.
 */
#include "reference/branch_export.h"

#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace rudo {

namespace {

// Never returns an empty text for a note: trimmed note text wins for every type, and otherwise the
// type decides. A document without a file name gives "(belge: dosya)".
QString contentText(const ContentItem& item)
{
    if (item.noteText) {
        const QString trimmed = item.noteText->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    switch (item.type) {
    case ContentType::link:
        return item.linkUrl ? *item.linkUrl : QStringLiteral("(bağlantı)");
    case ContentType::document:
        return QStringLiteral("(belge: %1)")
            .arg(item.fileName && !item.fileName->isEmpty() ? *item.fileName : QStringLiteral("dosya"));
    case ContentType::note:
        break;
    }
    return QStringLiteral("(boş not)");
}

// The sort is stable, so siblings with equal sortOrder keep the order in which they were passed
// in.
template <typename T>
void sortBySortOrder(std::vector<const T*>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const T* a, const T* b) { return a->sortOrder < b->sortOrder; });
}

int headingSize(int depth)
{
    // RTF counts font sizes in half points: depth 0 gives 32, which is 16 pt, and from depth 4 on
    // it stays at 22.
    static const int sizes[] = {32, 28, 26, 24, 22};
    return depth >= 0 && depth < 5 ? sizes[depth] : 22;
}

} // namespace

std::vector<BranchExportEntry> flattenBranch(const std::vector<ContentItem>& allItems, bool includeUnpublished,
                                             const std::vector<MenuNode>& allMenus, const QString& rootId)
{
    // The maps hold pointers into the caller's vectors, which must stay unchanged during the call.
    QHash<QString, const MenuNode*> byId;
    QHash<QString, std::vector<const MenuNode*>> children;
    for (const MenuNode& m : allMenus) {
        byId.insert(m.id, &m);
        if (m.parentId)
            children[*m.parentId].push_back(&m);
    }
    std::vector<BranchExportEntry> out;
    const auto root = byId.constFind(rootId);
    if (root == byId.constEnd())
        return out;
    for (auto& list : children)
        sortBySortOrder(list);
    QHash<QString, std::vector<const ContentItem*>> items;
    for (const ContentItem& c : allItems)
        items[c.menuNodeId].push_back(&c);
    for (auto& list : items)
        sortBySortOrder(list);

    // Depth first with an explicit stack; a menu is walked once even when the
    // stored parents form a loop.
    QSet<QString> seen;
    std::vector<std::pair<const MenuNode*, int>> stack{{*root, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (seen.contains(node->id))
            continue;
        seen.insert(node->id);
        // Leaving here, before the sub-menus are pushed, is what drops everything below an
        // unpublished menu.
        if (!node->isPublished && !includeUnpublished)
            continue;
        out.push_back({depth, node->title, std::nullopt, std::nullopt});
        for (const ContentItem* c : items.value(node->id)) {
            const QString source = c->source ? c->source->trimmed() : QString();
            out.push_back({depth + 1, c->title, contentText(*c),
                           source.isEmpty() ? std::nullopt : std::optional<QString>(source)});
        }
        const auto& kids = children.value(node->id);
        // Pushed in reverse because the stack hands out the last one first. For sub-menus A and B,
        // B is pushed before A, so A and everything below it come out before B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back({*it, depth + 1});
    }
    return out;
}

int exportContentCount(const std::vector<BranchExportEntry>& entries)
{
    return int(std::count_if(entries.begin(), entries.end(), [](const BranchExportEntry& e) { return e.isContent(); }));
}

QString escapeRtf(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\')
            out += QLatin1String("\\\\");
        else if (u == '{')
            out += QLatin1String("\\{");
        else if (u == '}')
            out += QLatin1String("\\}");
        else if (u == '\n')
            out += QLatin1String("\\par ");
        else if (u == '\r')
            continue;
        else if (u >= 0x80)
            out += QLatin1String("\\u") + QString::number(int(qint16(u))) + QLatin1Char('?');
        else
            out += c;
    }
    return out;
}

QString buildBranchRtf(const std::vector<BranchExportEntry>& entries, const QString& rootTitle)
{
    // Every piece of styled text switches back to plain 10 pt (\fs20) after itself, so the next
    // one starts from a known state.
    QString out = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}}\\fs28\\b ") + escapeRtf(rootTitle)
                  + QStringLiteral("\\b0\\fs20\\par\\par ");
    for (const BranchExportEntry& e : entries) {
        if (!e.isContent()) {
            out += QStringLiteral("\\par\\fs%1\\b ").arg(headingSize(e.depth)) + escapeRtf(e.title)
                   + QStringLiteral("\\b0\\fs20\\par ");
            continue;
        }
        // Text can be dereferenced because isContent() has just shown that it is set. Depth plays
        // no part here; only headings vary in size with it.
        out += QStringLiteral("\\fs22\\b ") + escapeRtf(e.title) + QStringLiteral("\\b0\\fs20\\par ")
               + escapeRtf(*e.text) + QStringLiteral("\\par ");
        if (e.source)
            out += QStringLiteral("\\i\\fs16 Kaynak: ") + escapeRtf(*e.source) + QStringLiteral("\\i0\\fs20\\par ");
        out += QStringLiteral("\\par ");
    }
    out += QLatin1Char('}');
    return out;
}

} // namespace rudo
