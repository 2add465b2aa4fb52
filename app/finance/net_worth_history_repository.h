#pragma once
#include <QCoro/QCoroTask>

namespace rudo {

// The net-worth snapshots (box be_net_worth).
class NetWorthHistoryRepository {
public:
    // Moves "net_worth_snapshots" of an older version out of be_settings into
    // be_net_worth, once, when both are open, be_net_worth is not a placeholder
    // and holds no snapshots yet.
    static QCoro::Task<> migrateFromSettings();
};

} // namespace rudo
