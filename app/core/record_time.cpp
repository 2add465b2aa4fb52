/*
 * Makes the time stamp and the random id, written without braces, for records.
 */
#include "core/record_time.h"

#include <QDateTime>
#include <QUuid>

namespace rudo {

QString nowLocalIso() { return QDateTime::currentDateTime().toString(Qt::ISODateWithMs); }

QString newRecordId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace rudo
