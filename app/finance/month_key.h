#pragma once
// The month key of the finance records (the tax-calendar and credit-card
// cycles, the net-worth history): the year, "-" and the two-digit month,
// "2025-03"; the year is not padded.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace rudo {

QString monthKey(const QDate& date);
inline QString monthKey(const QDateTime& date) { return monthKey(date.date()); }

} // namespace rudo
