#pragma once
// The tax calendar (box be_tax_deadlines). Stateless; every write throws
// StorageError on failure (also for a box locked in this session).
#include "finance/tax_deadline_item.h"
#include "personal/record_box.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace rudo {

class TaxDeadlineRepository {
public:
    TaxDeadlineRepository();

    // Every readable item, the soonest next occurrence first.
    std::vector<TaxDeadlineItem> all() const;
    // Stores a new item: a new id, the trimmed title, the months, day and note
    // as given, no completed cycle, createdAt now.
    TaxDeadlineItem add(const QString& title, const std::vector<int>& monthsDue, int dayOfMonth,
                        const std::optional<QString>& note) const;
    void update(const TaxDeadlineItem& item) const;
    void remove(const QString& id) const;
    // lastCompletedCycleKey = the item's current cycle key, then update.
    void markCompletedCurrentCycle(TaxDeadlineItem& item) const;
    // lastCompletedCycleKey = none, then update.
    void markIncompleteCurrentCycle(TaxDeadlineItem& item) const;

    // Into an empty box, one after the other: "KDV Beyannamesi" and "Muhtasar ve
    // Prim Hizmet Beyannamesi" (every month, day 26) and "Geçici Vergi
    // Beyannamesi" (February, May, August, November, day 17), each with the
    // note that the dates are general information. A box holding any record
    // gets nothing; a locked box is skipped (its placeholder would lose them).
    // All three in one write.
    static void writeDefaultsIfEmpty();
    // The same, as a task.
    static QCoro::Task<> seedDefaultsIfEmpty();

private:
    RecordBox m_box;
};

} // namespace rudo
