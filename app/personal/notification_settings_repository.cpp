/*
 * Keeps one on/off choice in the settings box; the read answers false while that box is closed,
 * whereas the write has no such fallback.
 */
#include "personal/notification_settings_repository.h"

#include "storage/box.h"
#include "system/system_boxes.h"

namespace rudo {
namespace {
const QString kEnabledKey = QStringLiteral("push_notifications_enabled");
}

bool NotificationSettingsRepository::isEnabled() const
{
    if (!BoxStore::isBoxOpen(kSettingsBox))
        return false;
    const auto value = BoxStore::box(kSettingsBox)->get(kEnabledKey);
    // The kind is tested before the conversion, so a stored text or number reads as false.
    return value && value->is_boolean() && value->get<bool>();
}

void NotificationSettingsRepository::setEnabled(bool enabled)
{
    BoxStore::box(kSettingsBox)->put(kEnabledKey, Record(enabled));
}

} // namespace rudo
