/*
 * Runs a chain of checks on the stored import times and settings, each ending with no reminder, so
 * a result appears when all of them pass; the snooze is written to the same repository that the
 * check reads.
 */
#include "pharmacy_import/pharmacy_data_reminder.h"

#include "accounts/app_feature.h"
#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "pharmacy_import/pharmacy_data_repository.h"

#include <QDate>

namespace rudo {

QString PharmacyDataStale::message() const
{
    return QStringLiteral("Eczane verisi ") + QString::number(days)
           + QStringLiteral(" gün önce yüklendi — eczane programının yeni yedeğiyle güncelleyin.");
}

std::optional<PharmacyDataStale> PharmacyDataReminder::current(const QDateTime& now)
{
    const PharmacyDataRepository repository;
    if (!repository.available())
        return std::nullopt;
    if (!UserAccess::instance().isEnabledFor(AppFeature::personal, AuthController::instance().isDeviceOwner()))
        return std::nullopt;
    const int limit = repository.settings().dataReminderDays;
    if (limit <= 0)
        return std::nullopt;
    const auto last = repository.lastImportedAt();
    if (!last)
        return std::nullopt;
    const qint64 days = daysBetween(*last, now);
    // The threshold day itself stays silent: with a limit of 35, day 35 gives nothing and day 36
    // is the first to remind.
    if (days <= limit)
        return std::nullopt;
    if (const auto until = repository.reminderSnoozedUntil(); until && now < *until)
        return std::nullopt;
    return PharmacyDataStale{*last, int(days), limit};
}

void PharmacyDataReminder::snoozeThisMonth()
{
    const QDate today = TrClock::now().date();
    // Stepping from the first of the month keeps month lengths out of it: 31 January gives 1
    // February, and December rolls into January.
    const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
    PharmacyDataRepository().snoozeReminderUntil(next.startOfDay());
}

} // namespace rudo
