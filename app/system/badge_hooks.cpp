/*
 * Passes an action of the current user to the usage service, then to the badge service; without a
 * user id nothing is recorded.
 */
#include "system/badge_hooks.h"

#include "core/mask_home_dir.h"
#include "core/storage_error.h"
#include "system/badge_service.h"
#include "system/usage_service.h"

namespace rudo {

void recordBadge(BadgeAction action, const std::optional<QString>& key)
{
    UsageService& usage = UsageService::instance();
    const std::optional<QString> userId = usage.currentUserId();
    if (!userId)
        return;
    usage.recordBadgeAction(action, key);
    // A failure of the badge service is logged as a usage error instead of reaching the caller;
    // exceptions of unknown type are dropped.
    try {
        BadgeService::instance().record(*userId, action, key);
    } catch (const StorageError& e) {
        usage.recordError(maskHomeDir(e.message()), std::nullopt, QStringLiteral("platform"));
    } catch (const std::exception& e) {
        usage.recordError(maskHomeDir(QString::fromUtf8(e.what())), std::nullopt, QStringLiteral("platform"));
    } catch (...) {
    }
}

} // namespace rudo
