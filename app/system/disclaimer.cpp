/*
 * Remembers consent as a version number instead of a flag, so raising kDisclaimerVersion from 1 to
 * 2 would make a stored 1 count as not accepted.
 */
#include "system/disclaimer.h"

#include "storage/box.h"
#include "system/system_boxes.h"

namespace rudo {

bool disclaimerAccepted()
{
    if (!BoxStore::isBoxOpen(kSettingsBox))
        return true;
    const auto value = BoxStore::box(kSettingsBox)->get(kDisclaimerAcceptedKey);
    return value && value->is_number_integer() && value->get<long long>() >= kDisclaimerVersion;
}

void markDisclaimerAccepted()
{
    if (!BoxStore::isBoxOpen(kSettingsBox))
        return;
    BoxStore::box(kSettingsBox)->put(kDisclaimerAcceptedKey, Record(kDisclaimerVersion));
}

} // namespace rudo
