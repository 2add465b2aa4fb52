#pragma once
// Calendar arithmetic of the life-day banner: how long since a start date (in
// days, counting the start day as day 1, and in years, months and days), whether
// a day is an anniversary, and numbers grouped by thousands. Calendar dates
// only: neither the time of day nor a time zone counts.
#include <QDate>
#include <QString>

#include <optional>

namespace rudo {

struct LifeSpan {
    qint64 totalDays = 0; // from the start to today, both counted
    int years = 0;        // whole years completed
    int months = 0;       // whole months beyond the years (0..11)
    int days = 0;         // days since the last monthly anniversary (0..30)
    friend bool operator==(const LifeSpan&, const LifeSpan&) = default;
};

// Nothing when today is before the start (or either date is invalid).
std::optional<LifeSpan> lifeSpanSince(const QDate& start, const QDate& today);

// Whether today is an anniversary of the date in a later year; 29 February
// falls on 28 February in common years.
bool isAnniversary(const QDate& date, const QDate& today);

// "1.234.567", "999", "-1.234".
QString groupThousands(qint64 number);

} // namespace rudo
