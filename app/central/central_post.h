#pragma once
// The one request of the central link: a JSON POST to a route below the
// central service's base address, recorded in the network log under
// "RUDO merkezî hizmet" (20 s, 4 MiB answer cap, no extra headers).
#include "core/record.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace rudo {

inline const QString kCentralJob = QStringLiteral("RUDO merkezî hizmet");

// The base must be an https address (plain http only on the loopback host, for
// tests); anything else fails with HttpFetchException before a request is made.
QCoro::Task<Record> postCentral(QString base, QString route, Record body);

// Writes a failure of the central link to the debug output (home directory
// masked); nothing goes to the error record.
void centralDebug(const QString& text);

} // namespace rudo
