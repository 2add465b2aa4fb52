#include "drugs/recall_watcher.h"

#include "core/service_registry.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <cmath>
#include <limits>

namespace rudo {
namespace {
const QString kEnabledKey = QStringLiteral("recall:enabled");
const QString kUnreadKey = QStringLiteral("recall:unread");

std::shared_ptr<Box> settingsBox()
{
    return BoxStore::isBoxOpen(kSettingsBox) ? BoxStore::box(kSettingsBox) : nullptr;
}
} // namespace

RecallWatcher& RecallWatcher::instance()
{
    static RegisteredService<RecallWatcher> watcher(QStringLiteral("RecallWatcher"));
    return watcher.get([] { return new RecallWatcher; });
}

void RecallWatcher::start() { m_started = true; }

bool RecallWatcher::isEnabled() const
{
    const auto box = settingsBox();
    if (!box)
        return true;
    const auto value = box->get(kEnabledKey);
    return !(value && value->is_boolean() && !value->get<bool>());
}

void RecallWatcher::setEnabled(bool enabled)
{
    if (auto box = settingsBox())
        box->put(kEnabledKey, Record(enabled));
    emit changed();
}

int RecallWatcher::unreadCount() const
{
    const auto box = settingsBox();
    if (!box)
        return 0;
    const auto value = box->get(kUnreadKey);
    if (!value || !value->is_number())
        return 0;
    const double n = value->get<double>();
    if (!std::isfinite(n) || n <= 0)
        return 0;
    return n >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(n);
}

} // namespace rudo
