#include "backup/backup_report.h"

namespace rudo {

QStringList BackupReport::warnings() { return {}; }

} // namespace rudo
