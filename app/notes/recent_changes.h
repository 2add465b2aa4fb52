#pragma once
// The recent changes of the reference notes, built from the stored note
// versions alone (a change is one stored version), joined with the current
// content item and its menu path.
#include "reference/content_item.h"
#include "reference/menu_node.h"
#include "reference/note_versions.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <vector>

namespace rudo {

struct NoteChange {
    ContentItem item;
    QDateTime at;           // when the text was replaced
    QString breadcrumb;     // the item's menu path, outermost first, joined by " › "
    int previousLength = 0; // length of the replaced text
    int currentLength = 0;  // length of the item's current note text
};

struct ChangeDay {
    QDateTime day;                   // local midnight
    std::vector<NoteChange> changes; // newest first
};

inline constexpr int kMaxRecentChanges = 300;

// The changes of the last rangeDays days (a stamp exactly at the cut-off stays;
// 0 or less: no limit), newest first, at most 300. Stamps of unknown items are
// skipped, and so are items under an unpublished menu unless includeUnpublished
// (the menu walk stops after 64 nodes).
std::vector<NoteChange> buildRecentChanges(const std::vector<ContentItem>& items, bool includeUnpublished,
                                           const QHash<QString, MenuNode>& menus,
                                           const std::vector<NoteVersionStamp>& stamps, int rangeDays);

// The changes by local calendar day, newest day first; each day keeps the
// input order.
std::vector<ChangeDay> groupChangesByDay(const std::vector<NoteChange>& changes);

} // namespace rudo
