#pragma once
// "Eski Versiyona Dön": the automatic backups and those taken by hand found in
// every backup destination, each list newest first, every row saying whether
// the archive is personal or full, each with "Geri Yükle", and any other backup
// zip picked from disk. Every restore is confirmed with the scope the archive
// states (an encrypted archive's password is asked first, so that its scope
// can be read), runs behind a progress dialog with the password prompt, ends
// with a summary and returns to the home screen. Without a logged-in user the
// screen asks for a login.
#include "backup/auto_backup_settings_repository.h"
#include "backup/backup_archive_scope.h"
#include "backup/backup_restore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace rudo {

// One backup found in a destination folder.
struct BackupFileEntry {
    QString file;
    QDateTime modified; // local
    qint64 size = 0;
    BackupDestination destination;
    bool automatic = true;             // named with the automatic prefix, else taken by hand
    BackupArchiveScopeReading scope{}; // what the archive states, read plain or with the stored password
};

// The files directly in each destination's folder (links followed) whose name
// begins with the automatic or the manual prefix, newest first, each with the
// scope its data.json states (read plain, then with the password when one is
// given). Missing folders, and folders that cannot be listed, are passed over.
std::vector<BackupFileEntry> findBackups(const QList<BackupDestination>& destinations,
                                         const std::optional<QString>& password = std::nullopt);

// What a row says of the archive's scope: "Kişisel yedek" or "Tam yedek" as
// its data.json states; for an encrypted one whose password is not at hand,
// that it is encrypted and what its name says; otherwise that it was not read.
QString backupScopeRowText(const BackupFileEntry& entry);

// The question before a restore, for the scope the archive states: what a
// personal one replaces and leaves alone; for a full one everything it
// replaces; for one whose scope is unknown, what each scope would replace.
QString backupRestoreConfirmText(const QString& fileName, std::optional<BackupScope> scope);

// The summary dialog's text.
QString backupRestoreSummaryText(const BackupRestoreSummary& summary);

class BackupRestoreScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupRestoreScreen(QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::vector<BackupFileEntry>& found() const { return m_found; }

    // Restores one file (confirmation, progress, password prompt, summary).
    QCoro::Task<> restoreFile(QString path);

private:
    void rebuild();
    void buildGuest(QVBoxLayout* layout);
    void buildList(QVBoxLayout* layout);
    QCoro::Task<> loadAutoBackups();
    QCoro::Task<> loadAttachmentStats();
    QCoro::Task<> pickOtherFile();
    QCoro::Task<> openLogin();

    AutoBackupSettingsRepository m_repo;
    std::optional<std::pair<qint64, int>> m_stats;
    std::vector<BackupFileEntry> m_found;
    bool m_loading = true;
    QWidget* m_body = nullptr;
};

} // namespace rudo
