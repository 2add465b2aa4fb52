#include "finance/month_key.h"

#include "core/tr_date.h"

namespace rudo {

QString monthKey(const QDate& date) { return QString::number(date.year()) + QLatin1Char('-') + pad2(date.month()); }

} // namespace rudo
