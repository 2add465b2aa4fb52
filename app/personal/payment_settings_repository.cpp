/*
 * Keeps the reminder day list in the settings box and cleans it on reading, not on writing:
 * elements that are no int are dropped and the rest sorted.
 */
#include "personal/payment_settings_repository.h"

#include "storage/box.h"
#include "system/system_boxes.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace rudo {
namespace {
const QString kDaysKey = QStringLiteral("payment_reminder_days");
}

std::vector<int> PaymentSettingsRepository::reminderDays() const
{
    if (!BoxStore::isBoxOpen(kSettingsBox))
        return defaultDays();
    const auto value = BoxStore::box(kSettingsBox)->get(kDaysKey);
    std::vector<int> days;
    if (value && value->is_array()) {
        for (const Record& e : *value) {
            // Unsigned numbers also answer true to is_number_integer, so they are tested first; a
            // huge one read as long long could turn negative and slip through the range check.
            if (e.is_number_unsigned()) {
                if (e.get<unsigned long long>() <= unsigned(std::numeric_limits<int>::max()))
                    days.push_back(e.get<int>());
            } else if (e.is_number_integer()) {
                const auto n = e.get<long long>();
                if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                    days.push_back(static_cast<int>(n));
            }
        }
    }
    if (days.empty())
        return defaultDays();
    // Duplicates are kept: a stored [1, "x", 7, 1] gives 7, 1, 1.
    std::sort(days.begin(), days.end(), std::greater<>());
    return days;
}

void PaymentSettingsRepository::setReminderDays(const std::vector<int>& days) const
{
    if (!BoxStore::isBoxOpen(kSettingsBox))
        return;
    BoxStore::box(kSettingsBox)->put(kDaysKey, Record(days));
}

} // namespace rudo
