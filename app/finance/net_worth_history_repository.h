#pragma once
// The net-worth snapshots (box be_net_worth): one list of maps under
// "net_worth_snapshots", one entry per month, oldest first. Stateless.
#include "finance/net_worth_history.h"
#include "personal/record_box.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace rudo {

class NetWorthHistoryRepository {
public:
    static inline const QString kSnapshotsKey = QStringLiteral("net_worth_snapshots");

    NetWorthHistoryRepository();

    // The readable snapshots by month ascending; empty when none are stored or
    // the box is a locked placeholder. Entries that cannot be read (a month
    // that is not a month key, a map of the wrong shape) are skipped and
    // counted under the box (CorruptRecords). StorageError when not open.
    std::vector<NetWorthSnapshot> all() const;
    // Replaces the current month's snapshot (TrClock) with these totals, or
    // adds it, writes the whole list and yields it. Unreadable entries are
    // written back unchanged after the readable ones. StorageError for a
    // locked box, and for a stored value that is not a list (it is left as it is).
    std::vector<NetWorthSnapshot> record(double assets, double debts) const;

    // Moves "net_worth_snapshots" of an older version out of be_settings into
    // be_net_worth, once, when both are open, be_net_worth is not a placeholder
    // and holds no snapshots yet.
    static QCoro::Task<> migrateFromSettings();

private:
    RecordBox m_box;
};

} // namespace rudo
