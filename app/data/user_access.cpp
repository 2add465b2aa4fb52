/*
 * Moves the access_ keys one by one into the access box, provided both boxes are open and the
 * access box is not locked.
 */
#include "data/user_access.h"

#include "data/personal_boxes.h"
#include "platform/box.h"

namespace rudo {

QCoro::Task<> UserAccess::migrateFromSettings()
{
    const QString access = QStringLiteral("be_access");
    const QString settings = QStringLiteral("be_settings");
    if (!BoxStore::isBoxOpen(access) || !BoxStore::isBoxOpen(settings)
        || PersonalBoxes::last().locked.contains(access))
        co_return;
    const auto target = BoxStore::box(access);
    const auto source = BoxStore::box(settings);
    for (const BoxKey& key : source->keys()) {
        if (key.isInt() || !key.text().startsWith(QStringLiteral("access_")))
            continue;
        const auto present = target->get(key);
        // A stored null counts as absent, so the old value replaces it.
        if (!present || present->is_null()) {
            if (const auto value = source->get(key))
                target->put(key, *value);
        }
        // The old key goes even when the target's value won, so a second run skips it.
        source->remove(key);
    }
}

} // namespace rudo
