#pragma once
// Special days (be_special_days) and birthdays (be_birthdays). A special day
// repeats every year, happens once, or repeats every n days, weeks or months
// from a start date; a birthday repeats every year and gives an age. The next
// occurrence orders both lists and labels their cards. The repositories are
// stateless and reach their boxes through RecordBox: records that cannot be
// read are skipped and counted, writes into a locked box are refused.
#include "core/record.h"
#include "personal/personal_record_boxes.h"
#include "personal/record_box.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

enum class SpecialDayRepeatMode { yearly, oneTime, periodic };
QString specialDayRepeatModeName(SpecialDayRepeatMode mode);
// The mode of a stored name; nothing or an unknown name is yearly.
SpecialDayRepeatMode specialDayRepeatModeFromString(const std::optional<QString>& name);

enum class PeriodUnit { gun, hafta, ay };
QString periodUnitName(PeriodUnit unit);
// "Gün", "Hafta", "Ay".
QString periodUnitLabel(PeriodUnit unit);
// The unit in the locative, as in "Her 3 günde bir": "günde", "haftada", "ayda".
QString periodUnitLocative(PeriodUnit unit);
// The unit of a stored name; an unknown name is gun.
PeriodUnit periodUnitFromString(const QString& name);

struct SpecialDay {
    QString id;
    QString title;
    std::optional<QString> note;
    std::optional<QString> trackingTypeId;
    SpecialDayRepeatMode repeatMode = SpecialDayRepeatMode::yearly;
    int day = 1;                              // 1..31 as entered
    int month = 1;                            // 1..12
    std::optional<int> year;                  // oneTime only
    std::optional<QDateTime> periodStartDate; // periodic only
    std::optional<PeriodUnit> periodUnit;     // periodic only
    int periodInterval = 1;
    QDateTime createdAt;

    // "ozelgun_" + id.
    QString reminderId() const { return QStringLiteral("ozelgun_") + id; }

    // The date of the next occurrence counted from `from` (default now), at
    // local midnight. Yearly: this year's month and day (cut to the month's
    // length) unless before from's date, else next year's. One-time: its fixed
    // date (the year of from when none), which may be past. Periodic: the
    // start (from's date when none) when not before from's date, else the
    // start advanced period by period (days and weeks by calendar days, months
    // with the day cut to each month, the cut day carried on) until not before
    // it, at most 100,000 periods.
    QDateTime nextOccurrenceFrom(const std::optional<QDateTime>& from = std::nullopt) const;
    // A one-time day whose date is before today; never for the other modes.
    bool isOneTimePast() const;

    // The twelve keys, every write.
    Record toMap() const;
    // RecordTypeError for an id that is not text and for a value of the wrong
    // kind; without "repeatMode" the legacy "isRecurringYearly" (false: one-time,
    // anything else: yearly).
    static SpecialDay fromMap(const Record& map);

    friend bool operator==(const SpecialDay&, const SpecialDay&) = default;
};

struct Birthday {
    QString id;
    QString fullName;
    QDateTime birthDate;
    std::optional<QString> note;
    QDateTime createdAt;

    // "dogumgunu_" + id.
    QString reminderId() const { return QStringLiteral("dogumgunu_") + id; }

    // The next birthday on or after from's date (default today); 29 February
    // falls on 28 February in common years.
    QDateTime nextOccurrenceFrom(const std::optional<QDateTime>& from = std::nullopt) const;
    // The date's year minus the birth year.
    int ageAt(const QDateTime& date) const;
    // The age turned on the next birthday.
    int ageAtNextOccurrence() const;
    // Completed years today.
    int age() const;

    Record toMap() const;
    static Birthday fromMap(const Record& map);

    friend bool operator==(const Birthday&, const Birthday&) = default;
};

class SpecialDayRepository {
public:
    // Every readable special day, the next occurrence (from now) first.
    std::vector<SpecialDay> all() const;
    // The same in the box's order.
    std::vector<SpecialDay> stored() const;
    // Stores a new special day: a fresh id, the title trimmed, the year only
    // for oneTime and the start and unit only for periodic (null otherwise),
    // created now.
    SpecialDay add(const QString& title, const std::optional<QString>& note,
                   const std::optional<QString>& trackingTypeId, SpecialDayRepeatMode repeatMode, int day, int month,
                   std::optional<int> year, std::optional<QDateTime> periodStartDate,
                   std::optional<PeriodUnit> periodUnit, int periodInterval) const;
    void update(const SpecialDay& day) const;
    void remove(const QString& id) const;

private:
    RecordBox m_box{kSpecialDaysBox};
};

class BirthdayRepository {
public:
    // Every readable birthday, the next birthday first.
    std::vector<Birthday> all() const;
    // The same in the box's order.
    std::vector<Birthday> stored() const;
    // A fresh id, the name trimmed, the note as given, created now.
    Birthday add(const QString& fullName, const QDateTime& birthDate, const std::optional<QString>& note) const;
    void update(const Birthday& birthday) const;
    void remove(const QString& id) const;

private:
    RecordBox m_box{kBirthdaysBox};
};

enum class OzelGunTuru { ozelGun, dogumGunu };
// "Özel gün", "Doğum günü".
QString ozelGunTuruLabel(OzelGunTuru tur);
// "ozelGun", "dogumGunu" (the chips' keys).
QString ozelGunTuruName(OzelGunTuru tur);

// One row of the combined list: exactly one of the two records, with its next
// occurrence as of when the row was made.
struct OzelGunKaydi {
    std::optional<SpecialDay> specialDay;
    std::optional<Birthday> birthday;
    QDateTime nextOccurrence;

    static OzelGunKaydi of(SpecialDay day, const QDateTime& now);
    static OzelGunKaydi of(Birthday birthday, const QDateTime& now);

    OzelGunTuru tur() const { return specialDay ? OzelGunTuru::ozelGun : OzelGunTuru::dogumGunu; }
    QString reminderId() const;
};

class CombinedSpecialDays {
public:
    // Both kinds, sorted by the next occurrence (each worked out once).
    std::vector<OzelGunKaydi> all() const;
    void remove(const OzelGunKaydi& row) const;

private:
    SpecialDayRepository m_days;
    BirthdayRepository m_birthdays;
};

} // namespace rudo
