#pragma once
#include <QCoro/QCoroTask>

namespace rudo {

class AutoBackupService {
public:
    // Writes an automatic backup when one is due (no destination exists yet).
    static QCoro::Task<> maybeRunAutoBackup();
};

} // namespace rudo
