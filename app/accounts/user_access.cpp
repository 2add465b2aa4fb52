/*
 * Answers which sections a visitor may open and whether a login is required, reading the switches
 * from the access box at each call instead of caching them. Both answers go through storedSwitch
 * and fall back to a default. migrateFromSettings fills that box from the settings box and needs
 * both to be open.
 */
#include "accounts/user_access.h"

#include "accounts/account_boxes.h"
#include "core/service_registry.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <optional>

namespace rudo {
namespace {
// The yes/no under key, or nothing when the box is closed, the key absent or
// the value of another kind.
std::optional<bool> storedSwitch(const QString& key)
{
    if (!BoxStore::isBoxOpen(kAccessBox))
        return std::nullopt;
    const auto value = BoxStore::box(kAccessBox)->get(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}
} // namespace

UserAccess& UserAccess::instance()
{
    static UserAccess* access = [] {
        ServiceRegistry::add(QStringLiteral("UserAccess"), {});
        return new UserAccess;
    }();
    return *access;
}

QString UserAccess::featureKey(AppFeature feature)
{
    return QStringLiteral("access_feature_") + appFeatureKey(feature);
}

bool UserAccess::isEnabledFor(AppFeature feature, bool loggedIn) const
{
    if (loggedIn)
        return true;
    return storedSwitch(featureKey(feature)).value_or(appFeatureDefault(feature));
}

bool UserAccess::requireMembership() const { return storedSwitch(kRequireMembershipKey).value_or(false); }

QCoro::Task<> UserAccess::migrateFromSettings()
{
    // While the access box is closed or locked nothing is moved, and the old keys stay for a later
    // start.
    if (!BoxStore::isBoxOpen(kAccessBox) || !BoxStore::isBoxOpen(kSettingsBox)
        || PersonalBoxes::last().locked.contains(kAccessBox))
        co_return;
    const auto target = BoxStore::box(kAccessBox);
    const auto source = BoxStore::box(kSettingsBox);
    // The moved switches in one write, then the old keys in one write.
    std::vector<std::pair<BoxKey, Record>> moved;
    std::vector<BoxKey> old;
    for (const BoxKey& key : source->keys()) {
        if (key.isInt() || !key.text().startsWith(QStringLiteral("access_")))
            continue;
        const auto present = target->get(key);
        // A stored null counts as missing, so the old value may replace it.
        if (!present || present->is_null()) {
            if (const auto value = source->get(key))
                moved.emplace_back(key, *value);
        }
        // The old key goes even when the target had its own value.
        old.push_back(key);
    }
    // Writing comes before removing: an interruption between the two leaves duplicates, which the
    // next run clears, instead of losing switches.
    target->putAll(moved);
    source->removeAll(old);
}

} // namespace rudo
