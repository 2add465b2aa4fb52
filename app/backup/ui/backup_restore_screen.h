#pragma once
// "Eski Versiyona Dön": the automatic backups found in every backup
// destination, newest first, each with "Geri Yükle", and any other backup zip
// picked from disk. Every restore is confirmed, runs behind a progress dialog
// with the password prompt, ends with a summary and returns to the home screen.
// Without a logged-in user the screen asks for a login.
#include "backup/auto_backup_settings_repository.h"
#include "backup/backup_restore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace rudo {

// One automatic backup found in a destination folder.
struct BackupFileEntry {
    QString file;
    QDateTime modified; // local
    qint64 size = 0;
    BackupDestination destination;
};

// The files directly in each destination's folder (links followed) whose name
// begins with the automatic prefix, newest first. Missing folders, and folders
// that cannot be listed, are passed over.
std::vector<BackupFileEntry> findAutoBackups(const QList<BackupDestination>& destinations);

// The question before a restore, for the scope the archive states: what a
// personal one replaces and leaves alone; for a full one or one whose scope
// is unknown, everything it may replace.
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
