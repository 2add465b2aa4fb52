/*
 * Groups content items by their trimmed source text and orders the groups so that those needing
 * attention come first. One pass fills counts and the latest date; a second derives the flags,
 * since the latest date is final only once all items are seen.
 */
#include "datapacks/data_lint.h"

#include "core/tr_date.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace rudo {

const QString SourceEntry::kNoStatus = QStringLiteral("(belirtilmemiş)");

std::optional<QDateTime> parseSourceDate(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Anchored only at the start: "2021-3 baskı" reads as 1 March 2021, and "2021/05" as 1 January
    // 2021.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{4})(?:-(\\d{1,2}))?(?:-(\\d{1,2}))?"));
    const QRegularExpressionMatch m = pattern.match(*text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto part = [&](int group) { return m.hasCaptured(group) ? m.captured(group).toInt() : 1; };
    const int year = m.captured(1).toInt();
    const int month = part(2);
    const int day = part(3);
    if (year < 1990 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // Adding days to the first of the month does the rollover: 2023-02-31 is 1 February plus 30
    // days, 3 March. QDate(2023, 2, 31) would be invalid.
    return QDateTime(QDate(year, month, 1).addDays(day - 1), QTime(0, 0));
}

std::vector<SourceEntry> buildSourceRegistry(const std::vector<ContentItem>& items)
{
    const QDateTime now = TrClock::now();
    std::vector<SourceEntry> entries;
    // Holds positions, not pointers, because growing `entries` may move its elements.
    QHash<QString, std::size_t> indexOf;
    for (const ContentItem& item : items) {
        const QString source = item.source.value_or(QString()).trimmed();
        if (source.isEmpty())
            continue;
        auto found = indexOf.constFind(source);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(source, entries.size());
            SourceEntry fresh;
            fresh.source = source;
            entries.push_back(std::move(fresh));
        }
        SourceEntry& e = entries[*found];
        ++e.noteCount;
        if (const auto date = parseSourceDate(item.sourceDate); date && (!e.latestDate || *date > *e.latestDate))
            e.latestDate = date;
        QString status = item.reviewStatus.value_or(QString()).trimmed();
        if (status.isEmpty())
            status = SourceEntry::kNoStatus;
        auto counted = std::find_if(e.statusCounts.begin(), e.statusCounts.end(),
                                    [&](const QPair<QString, int>& c) { return c.first == status; });
        if (counted == e.statusCounts.end())
            e.statusCounts.append({status, 1});
        else
            ++counted->second;
    }
    for (SourceEntry& e : entries) {
        e.undated = !e.latestDate.has_value();
        // Exactly 548 days old is not yet stale.
        e.stale = e.latestDate && daysBetween(*e.latestDate, now) > SourceEntry::kStaleAfterDays;
    }
    const auto rank = [](const SourceEntry& e) { return e.undated ? 0 : (e.stale ? 1 : 2); };
    std::stable_sort(entries.begin(), entries.end(), [&](const SourceEntry& a, const SourceEntry& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        // Equal lines keep the order of first appearance, because the sort is stable.
        return a.noteCount > b.noteCount;
    });
    return entries;
}

} // namespace rudo
