/*
 * Converts a recurring filing to and from its stored map and works out its next due date.
 * Completion is not stored as a flag: the item keeps the month key of the cycle last marked, and
 * that key is compared with the key of the next due date. A mark therefore lapses by itself once
 * the due date has passed.
 */
#include "finance/tax_deadline_item.h"

#include "core/record_fields.h"
#include "core/tr_date.h"
#include "finance/month_key.h"

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

std::vector<int> readMonths(const Record& map)
{
    std::vector<int> months;
    const auto it = map.find("monthsDue");
    if (it == map.end() || it->is_null())
        return months;
    if (!it->is_array())
        throw RecordTypeError(QStringLiteral("Alan \"monthsDue\" liste değil."));
    for (const Record& element : *it) {
        if (!element.is_number())
            throw RecordTypeError(QStringLiteral("Alan \"monthsDue\" içinde sayı olmayan öğe var."));
        // 7.9 is read as 7. The bound below must be tested before the cast to int, which is
        // undefined for NaN or values out of range. It is no calendar check: 0 or 13 passes and
        // simply never matches a month in nextOccurrence().
        const double month = std::trunc(element.get<double>());
        // Far outside any calendar: not a month but damage.
        if (!std::isfinite(month) || std::abs(month) > 1e6)
            throw RecordTypeError(QStringLiteral("Alan \"monthsDue\" içinde geçersiz ay var."));
        months.push_back(static_cast<int>(month));
    }
    // nextOccurrence() falls back on the front element, which sorting makes the lowest month.
    std::sort(months.begin(), months.end());
    return months;
}

} // namespace

Record TaxDeadlineItem::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["title"] = title.toStdString();
    map["monthsDue"] = monthsDue;
    map["dayOfMonth"] = dayOfMonth;
    map["note"] = fields::textOrNull(note);
    map["lastCompletedCycleKey"] = fields::textOrNull(lastCompletedCycleKey);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

TaxDeadlineItem TaxDeadlineItem::fromMap(const Record& map)
{
    TaxDeadlineItem t;
    t.id = fields::requireText(map, "id");
    t.title = fields::optText(map, "title").value_or(QString());
    t.monthsDue = readMonths(map);
    t.dayOfMonth = fields::intOr(map, "dayOfMonth", 1);
    t.note = fields::optText(map, "note");
    t.lastCompletedCycleKey = fields::optText(map, "lastCompletedCycleKey");
    t.createdAt = fields::optDateTime(map, "createdAt").value_or(TrClock::now());
    return t;
}

QDateTime TaxDeadlineItem::nextOccurrence(const std::optional<QDateTime>& from) const
{
    // Dropping the time of day keeps a filing due today eligible in the afternoon.
    const QDateTime start = dateOnly(from.value_or(TrClock::now()));
    const QDate s = start.date();
    // Thirteen steps, because the last one is the starting month a year later. With March only,
    // day 10, and a start on 15 March 2025, step 0 is too early and step 12 gives 10 March 2026.
    // The month is read back from the candidate since s.month() + i can exceed 12.
    for (int i = 0; i <= 12; ++i) {
        const QDateTime candidate = clampedMonthDay(s.year(), s.month() + i, dayOfMonth);
        const int month = candidate.date().month();
        if (std::find(monthsDue.begin(), monthsDue.end(), month) != monthsDue.end() && candidate >= start)
            return candidate;
    }
    const int month = monthsDue.empty() ? s.month() : monthsDue.front();
    return clampedMonthDay(s.year() + 1, month, dayOfMonth);
}

QString TaxDeadlineItem::currentCycleKey() const { return monthKey(nextOccurrence()); }

// An absent key equals no cycle key, so an unmarked item is open. With a monthly day 26, a mark
// set on 20 July 2025 stores "2025-07"; on 27 July the current key is "2025-08" and the item is
// open again.
bool TaxDeadlineItem::isCompletedForCurrentCycle() const { return lastCompletedCycleKey == currentCycleKey(); }

} // namespace rudo
