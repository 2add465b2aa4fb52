#pragma once
// One backup's build, the same for the manual backups and the automatic one:
// the password is settled just before the build (the stored one while the
// keychain can keep it; without a keychain, one asked for this backup alone
// when it needs one), then the archive is built in a work folder of its own
// and, for destinations, copied into each.
#include "backup/backup_report.h"
#include "backup/backup_work_dir.h"
#include "backup/backup_writer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace rudo {

// A built archive; the work folder, and the archive in it, go with the last copy.
struct BuiltBackup {
    std::shared_ptr<BackupWorkDir> work;
    QString archive;
};

// Asks the user for the password of one backup: the typed text, or nothing
// when the user cancelled.
using BackupPasswordAsk = std::function<QCoro::Task<std::optional<QString>>()>;

struct BackupBuildRequest {
    QString workPrefix; // the work folder's name begins with it
    QString fileName;   // the archive's name in the work folder
    BackupScope scope = BackupScope::full;
    // Asked only while no keychain can keep the password and the backup
    // needs one (backupPasswordNeed; a manual backup asks the user). Without
    // it (the automatic backup) the archive is plain, and a backup that needs
    // a password stops with BackupKeyringRequiredException.
    BackupPasswordAsk ask;
    // Called once the password is settled, before the build starts.
    std::function<void()> building;
};

// The archive, or nothing when the ask was cancelled. Throws
// BackupLockedBoxException first, before anything is asked, while a personal
// box stands locked; then the errors of the password store and of
// buildBackupFile.
QCoro::Task<std::optional<BuiltBackup>> buildBackupInWorkFolder(BackupBuildRequest request);

// Builds as above and copies the archive into each destination under the
// request's file name; the results in order, or nothing when the ask was
// cancelled. The work folder is removed before it returns.
QCoro::Task<std::optional<QList<BackupWriteResult>>> backUpToDestinations(BackupBuildRequest request,
                                                                          QList<BackupDestination> destinations);

} // namespace rudo
