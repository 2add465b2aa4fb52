/*
 * Stores each tax filing as its own record, keyed by the item's id, and lists them by next due
 * date. Nothing is kept between calls: a listing decodes the box again. Marking a cycle done or
 * undone changes the caller's item and rewrites its record through the ordinary update. The
 * default filings are built in memory first and then written together.
 */
#include "finance/tax_deadline_repository.h"

#include "core/record_time.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"

#include <algorithm>

namespace rudo {

namespace {

// A new item: title trimmed, new id, createdAt now.
TaxDeadlineItem newItem(const QString& title, const std::vector<int>& monthsDue, int dayOfMonth,
                        const std::optional<QString>& note)
{
    TaxDeadlineItem t;
    t.id = newRecordId();
    t.title = title.trimmed();
    t.monthsDue = monthsDue;
    t.dayOfMonth = dayOfMonth;
    t.note = note;
    t.createdAt = TrClock::now();
    return t;
}

} // namespace

TaxDeadlineRepository::TaxDeadlineRepository() : m_box(kTaxDeadlinesBox) {}

std::vector<TaxDeadlineItem> TaxDeadlineRepository::all() const
{
    auto list = m_box.decodeAll<TaxDeadlineItem>(TaxDeadlineItem::fromMap);
    // One reading of the clock serves the whole list, so a midnight passing during the loop cannot
    // rank items against different days.
    const QDateTime now = TrClock::now();
    std::vector<std::pair<QDateTime, TaxDeadlineItem>> keyed;
    keyed.reserve(list.size());
    for (TaxDeadlineItem& t : list) {
        // The due date is computed once per item rather than in each comparison, and before the
        // item is moved from on the next line.
        QDateTime next = t.nextOccurrence(now);
        keyed.emplace_back(std::move(next), std::move(t));
    }
    // Stable, so items due on the same day, such as the two defaults on day 26, keep their decoded
    // order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.clear();
    for (auto& entry : keyed)
        list.push_back(std::move(entry.second));
    return list;
}

TaxDeadlineItem TaxDeadlineRepository::add(const QString& title, const std::vector<int>& monthsDue, int dayOfMonth,
                                           const std::optional<QString>& note) const
{
    const TaxDeadlineItem t = newItem(title, monthsDue, dayOfMonth, note);
    m_box.put(t.id, t.toMap());
    return t;
}

// Writes the full map of the item; nothing is merged with the stored record here, so callers must
// pass a complete item.
void TaxDeadlineRepository::update(const TaxDeadlineItem& item) const { m_box.put(item.id, item.toMap()); }

void TaxDeadlineRepository::remove(const QString& id) const { m_box.remove(id); }

void TaxDeadlineRepository::markCompletedCurrentCycle(TaxDeadlineItem& item) const
{
    // The item is changed in place, so the caller sees the mark without reloading. The key is that
    // of the next due date, which may lie months ahead: a filing due only in May and marked in
    // February gets May's key.
    item.lastCompletedCycleKey = item.currentCycleKey();
    update(item);
}

void TaxDeadlineRepository::markIncompleteCurrentCycle(TaxDeadlineItem& item) const
{
    // Clears whichever key is held, even one from an earlier cycle.
    item.lastCompletedCycleKey.reset();
    update(item);
}

QCoro::Task<> TaxDeadlineRepository::seedDefaultsIfEmpty()
{
    // Nothing in this coroutine suspends, so the write has run by the time the caller gets the
    // task back.
    writeDefaultsIfEmpty();
    co_return;
}

void TaxDeadlineRepository::writeDefaultsIfEmpty()
{
    const TaxDeadlineRepository repository;
    // The emptiness test is what makes repeated calls write nothing. It looks only at the present
    // content, so a box whose items were all deleted is filled again by the next call.
    if (repository.m_box.isLocked() || !repository.m_box.isEmpty())
        return;
    const std::vector<int> everyMonth{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::optional<QString> note = QStringLiteral(
        "Genel bilgi amaçlıdır; güncel mevzuatı ve tarihi muhasebecinizle teyit edin.");
    std::vector<std::pair<BoxKey, Record>> rows;
    // Only collects rows, each with a fresh id from newItem(); the box is not touched until the
    // batch below.
    const auto row = [&](const QString& title, const std::vector<int>& monthsDue, int dayOfMonth) {
        const TaxDeadlineItem t = newItem(title, monthsDue, dayOfMonth, note);
        rows.emplace_back(t.id, t.toMap());
    };
    row(QStringLiteral("KDV Beyannamesi"), everyMonth, 26);
    row(QStringLiteral("Muhtasar ve Prim Hizmet Beyannamesi"), everyMonth, 26);
    row(QStringLiteral("Geçici Vergi Beyannamesi"), {2, 5, 8, 11}, 17);
    // One batch: a cut leaves the box empty, and the next start seeds it again.
    repository.m_box.putAll(rows);
}

} // namespace rudo
