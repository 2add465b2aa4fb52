/*
 * Gives a plain date its month key through its local midnight.
 */
#include "finance/month_key.h"

#include "core/tr_date.h"

namespace rudo {

QString monthKey(const QDate& date) { return monthKey(date.startOfDay()); }

} // namespace rudo
