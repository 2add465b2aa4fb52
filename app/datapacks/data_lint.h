#pragma once
// The registry of cited sources: every content item may name its source, the
// date of that source (free text) and how far it was reviewed. The registry
// groups the items by source with their latest date and flags sources that are
// stale (older than a year and a half) or carry no readable date at all.
#include "reference/content_item.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <vector>

namespace rudo {

// One registry line.
struct SourceEntry {
    static constexpr qint64 kStaleAfterDays = 548;
    static const QString kNoStatus; // "(belirtilmemiş)"

    QString source;                          // trimmed
    int noteCount = 0;                       // items citing it
    std::optional<QDateTime> latestDate;     // local midnight of the latest readable source date
    QList<QPair<QString, int>> statusCounts; // trimmed review status → items, first appearance first
    bool stale = false;
    bool undated = false;
};

// A source date from the start of a free text: a four-digit year, optionally
// "-" and a month, optionally "-" and a day (one or two digits each; what
// follows is ignored). Missing parts count as 1; years 1990..2100, months
// 1..12, days 1..31; a day beyond the month's end rolls into the next month.
// Local midnight of that day, or nothing.
std::optional<QDateTime> parseSourceDate(const std::optional<QString>& text);

// The registry over all content items (items without a source are left out),
// undated lines first, then stale ones, then the rest; within each, the lines
// with more items first. "Now" is TrClock's.
std::vector<SourceEntry> buildSourceRegistry(const std::vector<ContentItem>& items);

} // namespace rudo
