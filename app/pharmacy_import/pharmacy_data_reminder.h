#pragma once
// When the imported pharmacy data is too old: the reminder, its wording and
// its snooze until next month. Static operations; the state (import times,
// threshold, snooze end) lives in be_pharmacy_data.
#include "core/tr_date.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace rudo {

// A due reminder.
struct PharmacyDataStale {
    QDateTime importedAt; // the newest import
    int days = 0;         // calendar days since then
    int limitDays = 0;    // the threshold in force

    // "Eczane verisi 36 gün önce yüklendi — eczane programının yeni yedeğiyle güncelleyin."
    QString message() const;
    bool operator==(const PharmacyDataStale&) const = default;
};

class PharmacyDataReminder {
public:
    // The reminder due at `now`, or nothing: not while the box is closed or
    // locked, the personal records are unavailable to the user, the threshold
    // is 0, nothing was imported, the data is not older than the threshold in
    // calendar days, or a snooze end lies after now. Never fails for missing data.
    static std::optional<PharmacyDataStale> current(const QDateTime& now = TrClock::now());
    // Puts the reminder off until 00:00 of the first day of next month. Throws
    // StorageError when the box cannot be written.
    static void snoozeThisMonth();
};

} // namespace rudo
