#pragma once
// The month key of the finance records (the tax-calendar and credit-card
// cycles, the net-worth history): the year, "-" and the two-digit month,
// "2025-03"; the year is not padded. The date-and-time form is core's.
#include "core/tr_date.h"

#include <QDate>
#include <QString>

namespace rudo {

QString monthKey(const QDate& date);

} // namespace rudo
