#pragma once
// The report of the last backup built since the program started.
#include <QStringList>

namespace rudo {

class BackupReport {
public:
    // The warning texts of that backup; empty while none was built (no backup
    // is built by this version yet).
    static QStringList warnings();
};

} // namespace rudo
