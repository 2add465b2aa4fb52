#pragma once
// Setting, changing or removing the backup password ("Yedek Parolası
// Belirle" / "Yedek Parolasını Değiştir"), the password of one backup while no
// keychain can keep one ("Bu Yedeğin Parolası"), and a restore that asks for
// the password ("Yedek Parolası") until it fits or the user cancels.
#include "backup/backup_restore.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace rudo {

// The set/change dialog. Its result: nothing (cancelled), "" (remove the
// password) or the new password as typed. For one backup it has no "Parolayı
// Kaldır" and its action is "Yedekle".
class BackupPasswordDialog : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { set, change, oneBackup };
    BackupPasswordDialog(bool hasCurrent, QWidget* parent = nullptr);
    BackupPasswordDialog(Purpose purpose, QWidget* parent = nullptr);

    std::optional<QString> result() const { return m_result; }
    QLineEdit* passwordField() const { return m_first; }
    QLineEdit* repeatField() const { return m_second; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* saveButton() const { return m_save; }
    // Null when there is no current password.
    QPushButton* removeButton() const { return m_remove; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();
    // Sets the height to what the content needs at the current width.
    void fitToContent();

    QLabel* m_heading = nullptr;
    QVBoxLayout* m_column = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    QLineEdit* m_first;
    QLineEdit* m_second;
    QLabel* m_error;
    QPushButton* m_save;
    QPushButton* m_remove = nullptr;
    std::optional<QString> m_result;
};

// The restore's prompt: the message, a masked field "Parola", "Vazgeç" and "Aç"
// (which closes only with a non-empty field; Enter acts as "Aç").
class BackupPasswordPrompt : public QDialog {
    Q_OBJECT
public:
    BackupPasswordPrompt(const QString& message, QWidget* parent = nullptr);
    std::optional<QString> result() const { return m_result; }
    QLineEdit* field() const { return m_field; }
    QPushButton* openButton() const { return m_open; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_field;
    QPushButton* m_open;
    std::optional<QString> m_result;
};

// Opens the dialog for the current state of the password and stores what it
// gives (through the save guard, "Yedek parolası kaydedilemedi"); true when a
// password was stored or removed.
QCoro::Task<bool> showBackupPasswordDialog(QWidget* context);

// The password of one backup, asked while no keychain can keep it: the dialog
// for one backup (the same rule, typed twice). The password is not stored.
// Nothing when cancelled or the context is gone.
QCoro::Task<std::optional<QString>> askOneBackupPassword(QWidget* context);

// The restore's prompt with the message: the typed password, or nothing when
// cancelled or the context is gone.
QCoro::Task<std::optional<QString>> askBackupPassword(QWidget* context, QString message);

// Restores the file: with the known password (one that already opened the
// archive) when given, else without a password, then with the stored one, then
// with what the user types, while the restore says the password is missing or
// wrong. Nothing when the user cancels or the context is gone. Afterwards the
// settings flag follows the keychain (a restored be_settings carries its own).
QCoro::Task<std::optional<BackupRestoreSummary>>
restoreBackupFileAskingPassword(QWidget* context, QString path, std::optional<QString> knownPassword = std::nullopt);

// Tests answer the dialogs instead of showing them (reset between tests).
// The set/change dialog and the one for one backup: given its title and
// whether "Parolayı Kaldır" is offered, the dialog's result.
using BackupPasswordDialogOverride = std::function<std::optional<QString>(const QString& title, bool canRemove)>;
void setBackupPasswordDialogOverride(BackupPasswordDialogOverride answer);
// The prompt: given its message, the typed text or nothing.
using BackupPasswordPromptOverride = std::function<std::optional<QString>(const QString& message)>;
void setBackupPasswordPromptOverride(BackupPasswordPromptOverride answer);

} // namespace rudo
