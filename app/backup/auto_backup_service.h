#pragma once
// The automatic backup at start-up: when one is due, one archive goes to every
// destination whose "Otomatik" switch is on, the older automatic backups of
// each folder that received it are thinned to the newest 8, and the outcome is
// recorded in be_auto_backup_settings. Nothing is shown on screen.
#include "backup/backup_report.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

namespace rudo {

class AutoBackupService {
public:
    static constexpr int kKeptBackups = 8;

    // Runs once when due; never throws: an error's text becomes the last
    // automatic error (a failure of that write is dropped).
    static QCoro::Task<> maybeRunAutoBackup();

    // "rudo_otomatik_yedek_" + yyyyMMdd + "_" + HHmm (+ "_kisisel") + ".zip" of
    // a local time (the year in plain decimal).
    static QString autoBackupFileName(const QDateTime& start, BackupScope scope);
    // Whether a file name is exactly what autoBackupFileName makes (pruning
    // deletes nothing else).
    static bool isGeneratedAutoBackupName(const QString& name);

    // Deletes the oldest generated automatic backups (by full path) of the
    // folder beyond the newest 8; regular files only, a failed deletion is
    // skipped. Throws StorageError when the folder cannot be listed.
    static QCoro::Task<> pruneOldBackups(QString folder);
};

} // namespace rudo
