#pragma once
// The user's private remark ("şerh") on a content item, one per item, stored
// under the item's id in be_annotations.
#include "core/record.h"

#include <QDateTime>
#include <QString>

namespace rudo {

struct Annotation {
    QString contentId;    // the annotated item's id, also the record's key
    QString text;         // trimmed, never empty once stored
    QString contentTitle; // the item's title at the last save
    QDateTime createdAt;
    QDateTime updatedAt;

    // {"contentId", "text", "contentTitle", "createdAt", "updatedAt"}, the times as local ISO-8601.
    Record toMap() const;
    // Throws RecordTypeError when "contentId" is not a text. A missing (or
    // non-text) "text" or "contentTitle" reads as empty; a missing or unreadable
    // "createdAt" as now, "updatedAt" as the createdAt.
    static Annotation fromMap(const Record& map);

    friend bool operator==(const Annotation&, const Annotation&) = default;
};

} // namespace rudo
