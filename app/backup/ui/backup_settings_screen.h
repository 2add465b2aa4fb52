#pragma once
// "Yedekleme": the manual backup ("Veritabanını Yedekle") to the manual
// destinations or to a chosen file, the restore screen, the backup password,
// the destinations with their "Manuel"/"Otomatik" switches, the interval of
// the automatic backup and "Şimdi Al". Keeps no copy of the settings: every
// redraw reads them. Without a logged-in user every action is disabled.
// Without a keychain that can keep the backup password, the screen says so,
// and every backup taken here asks for its password.
#include "backup/auto_backup_settings_repository.h"
#include "backup/backup_build.h"
#include "backup/backup_report.h"
#include "backup/backup_writer.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace rudo {

// "Yedekleme Konumu Ekle": the kind chips and the label; its result is the
// chosen kind and the trimmed label.
class AddBackupDestinationDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddBackupDestinationDialog(QWidget* parent = nullptr);
    std::optional<std::pair<BackupDestinationKind, QString>> result() const { return m_result; }
    BackupDestinationKind kind() const { return m_kind; }
    QLineEdit* labelField() const { return m_label; }

private:
    void choose(BackupDestinationKind kind);

    BackupDestinationKind m_kind = BackupDestinationKind::cloud;
    QLineEdit* m_label;
    QList<QPushButton*> m_chips;
    std::optional<std::pair<BackupDestinationKind, QString>> m_result;
};

// The file names of the screen's backups, from the local time; "_kisisel"
// marks a personal archive.
QString manualBackupFileName(const QDateTime& time, BackupScope scope); // to destinations
QString chosenFileBackupName(const QDateTime& time, BackupScope scope); // to a chosen file

class BackupSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupSettingsScreen(QWidget* parent = nullptr);

    bool passwordSet() const { return m_passwordSet; }
    // Whether the first read of the password state has completed.
    bool passwordRead() const { return m_passwordRead; }
    // Whether the keychain can keep the password (true until read).
    bool keychainUsable() const { return m_keychainUsable; }

private:
    void rebuild();
    void buildDestination(QVBoxLayout* list, const BackupDestination& destination, bool allowed);
    QCoro::Task<> readPassword();
    QCoro::Task<> manualBackup();
    QCoro::Task<> backupToChosenFile();
    QCoro::Task<> takeAutoBackupNow();
    // One archive to the destinations, named as a manual or an automatic backup.
    QCoro::Task<> backupTo(QList<BackupDestination> destinations, bool automatic);
    // A build that asks for the password when needed and opens the progress
    // dialog into progress when the build starts.
    BackupBuildRequest buildRequest(const QString& workPrefix, const QString& fileName, BackupScope scope,
                                    QPointer<QDialog>* progress);
    QCoro::Task<> openRestore();
    QCoro::Task<> changePassword();
    QCoro::Task<> addDestination();
    QCoro::Task<> updatePath(BackupDestination destination);
    QCoro::Task<> removeDestination(BackupDestination destination);
    QCoro::Task<> store(std::function<void()> write, QString what);
    QCoro::Task<> openLogin();
    QCoro::Task<> showResults(QList<BackupWriteResult> results);
    void showFailure(const QString& error);

    AutoBackupSettingsRepository m_repo;
    bool m_passwordSet = false;
    bool m_passwordRead = false;
    bool m_keychainUsable = true;
    QWidget* m_body = nullptr;
};

} // namespace rudo
