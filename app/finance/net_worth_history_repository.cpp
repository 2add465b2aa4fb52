#include "finance/net_worth_history_repository.h"

#include "system/personal_boxes.h"
#include "storage/box.h"

namespace rudo {

QCoro::Task<> NetWorthHistoryRepository::migrateFromSettings()
{
    const QString netWorth = QStringLiteral("be_net_worth");
    const QString settings = QStringLiteral("be_settings");
    const QString key = QStringLiteral("net_worth_snapshots");
    if (!BoxStore::isBoxOpen(netWorth) || !BoxStore::isBoxOpen(settings)
        || PersonalBoxes::last().locked.contains(netWorth))
        co_return;
    const auto target = BoxStore::box(netWorth);
    if (target->containsKey(key))
        co_return;
    const auto source = BoxStore::box(settings);
    const auto value = source->get(key);
    if (!value)
        co_return;
    target->put(key, *value);
    source->remove(key);
}

} // namespace rudo
