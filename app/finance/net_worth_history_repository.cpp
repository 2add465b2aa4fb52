#include "finance/net_worth_history_repository.h"

#include "system/personal_boxes.h"
#include "storage/box.h"
#include "finance/finance_boxes.h"
#include "system/system_boxes.h"

namespace rudo {

QCoro::Task<> NetWorthHistoryRepository::migrateFromSettings()
{
    const QString key = QStringLiteral("net_worth_snapshots");
    if (!BoxStore::isBoxOpen(kNetWorthBox) || !BoxStore::isBoxOpen(kSettingsBox)
        || PersonalBoxes::last().locked.contains(kNetWorthBox))
        co_return;
    const auto target = BoxStore::box(kNetWorthBox);
    if (target->containsKey(key))
        co_return;
    const auto source = BoxStore::box(kSettingsBox);
    const auto value = source->get(key);
    if (!value)
        co_return;
    target->put(key, *value);
    source->remove(key);
}

} // namespace rudo
