#pragma once
// The calendar age between a birth date and a measurement date: whole years,
// months and days, the completed months that the paediatric growth standards
// use and the total calendar days. Dates are plain calendar dates, so neither a
// time of day nor a daylight-saving change affects a result; month lengths
// follow the Gregorian calendar.
#include <QDate>
#include <QString>

namespace rudo {

struct ClinicalAge {
    int years = 0;        // totalMonths / 12
    int months = 0;       // totalMonths % 12
    int days = 0;         // days beyond the whole months
    int totalMonths = 0;  // completed months from birth
    qint64 totalDays = 0; // calendar days from birth

    // "1 Yıl, 0 Ay, 1 Gün".
    QString text() const;
    bool operator==(const ClinicalAge&) const = default;
};

// The number of days of the month (1 to 12) in that year.
int daysInMonth(int year, int month);

// The same day n months later, clamped to the length of the target month:
// 31 January + 1 month is 29 February in a leap year, else 28 February.
QDate addMonthsClamped(const QDate& date, int months);

// The age on the measurement date. A measurement before the birth throws
// ArgumentError "Ölçüm tarihi doğum tarihinden önce olamaz.". A child born on
// 29 February completes a year on 28 February of a common year.
ClinicalAge calculateClinicalAge(const QDate& birthDate, const QDate& measurementDate);

} // namespace rudo
