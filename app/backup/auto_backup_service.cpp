#include "backup/auto_backup_service.h"

namespace rudo {

QCoro::Task<> AutoBackupService::maybeRunAutoBackup() { co_return; }

} // namespace rudo
