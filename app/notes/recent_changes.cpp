/*
 * Joins version stamps with the current items and menus into a list of changes, and splits such a
 * list into days. The stamps drive the join, and an item's menu chain decides both its visibility
 * and its breadcrumb. Grouping does not sort within a day, so it relies on a list already ordered
 * newest first.
 */
#include "notes/recent_changes.h"

#include "core/tr_date.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace rudo {
namespace {

// Ends the walk when parent ids form a loop, such as two menus naming each other.
constexpr int kMaxMenuWalk = 64;

// The item's menu and its ancestors, nearest first, at most 64.
std::vector<const MenuNode*> menuChain(const QString& menuId, const QHash<QString, MenuNode>& menus)
{
    // The pointers lead into the hash, which must stay unchanged while the chain is used. An
    // unknown parent ends the chain just as a root does.
    std::vector<const MenuNode*> chain;
    auto it = menus.constFind(menuId);
    while (it != menus.constEnd() && int(chain.size()) < kMaxMenuWalk) {
        chain.push_back(&*it);
        if (!it->parentId)
            break;
        it = menus.constFind(*it->parentId);
    }
    return chain;
}

} // namespace

std::vector<NoteChange> buildRecentChanges(const std::vector<ContentItem>& items, bool includeUnpublished,
                                           const QHash<QString, MenuNode>& menus,
                                           const std::vector<NoteVersionStamp>& stamps, int rangeDays)
{
    std::optional<QDateTime> cutOff;
    // Counts spans of 24 hours back from now, not calendar days. The 64-bit product keeps ranges
    // above 24855 days from overflowing an int.
    if (rangeDays >= 1)
        cutOff = TrClock::now().addSecs(-qint64(rangeDays) * 24 * 3600);
    QHash<QString, const ContentItem*> byId;
    for (const ContentItem& item : items)
        byId.insert(item.id, &item);

    std::vector<NoteChange> out;
    for (const NoteVersionStamp& stamp : stamps) {
        if (cutOff && stamp.replacedAt < *cutOff)
            continue;
        const ContentItem* item = byId.value(stamp.noteId);
        if (!item)
            continue;
        const std::vector<const MenuNode*> chain = menuChain(item->menuNodeId, menus);
        // An item whose menu is unknown has an empty chain, so it passes this test and gets an
        // empty breadcrumb.
        if (!includeUnpublished
            && std::any_of(chain.begin(), chain.end(), [](const MenuNode* n) { return !n->isPublished; }))
            continue;
        QStringList titles;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            titles.append((*it)->title);
        out.push_back({*item, stamp.replacedAt, titles.join(QStringLiteral(" › ")), stamp.previousLength,
                       int(item->noteText.value_or(QString()).size())});
    }
    // Sorting comes before the cut so that the oldest changes are dropped; equal times keep the
    // order of the stamps.
    std::stable_sort(out.begin(), out.end(), [](const NoteChange& a, const NoteChange& b) { return a.at > b.at; });
    if (out.size() > std::size_t(kMaxRecentChanges))
        out.resize(std::size_t(kMaxRecentChanges));
    return out;
}

std::vector<ChangeDay> groupChangesByDay(const std::vector<NoteChange>& changes)
{
    std::map<QDate, std::vector<NoteChange>, std::greater<>> days;
    // Converted to local time before the date is taken: 22:30 UTC belongs to the next day in a
    // zone three hours ahead.
    for (const NoteChange& change : changes)
        days[change.at.toLocalTime().date()].push_back(change);
    std::vector<ChangeDay> out;
    out.reserve(days.size());
    for (auto& [date, list] : days)
        out.push_back({QDateTime(date, QTime(0, 0)), std::move(list)});
    return out;
}

} // namespace rudo
