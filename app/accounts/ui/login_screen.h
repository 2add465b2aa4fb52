#pragma once
// "Giriş Yap": the page on which a user of this device logs in to a local
// account, optionally for 30 days. It pops with true after a login (also one
// made through the registration page it opened). From it the user reaches the
// two password-recovery dialogs and, while the device has no account at all,
// the member registration. A login with the well-known default password goes
// on only after a new password was chosen in ForcePasswordChangeDialog.
#include "accounts/ui/account_dialog.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rudo {

class RememberRow;

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);

    QLineEdit* usernameField() const { return m_username; }
    QLineEdit* passwordField() const { return m_password; }
    QAction* revealAction() const { return m_reveal; }
    QCheckBox* rememberBox() const { return m_remember; }
    QPushButton* forgotButton() const { return m_forgot; }
    QPushButton* submitButton() const { return m_submit; }
    QPushButton* registerButton() const { return m_register; }
    // The error shown above the button; empty when none.
    QString errorText() const;
    // Whether "Şifremi unuttum" stands under the remember box rather than beside it.
    bool rememberRowStacked() const;

    // "Giriş Yap", or Enter in either field.
    QCoro::Task<> submit();
    // "Şifremi unuttum".
    QCoro::Task<> forgotPassword();
    // "Üye ol".
    QCoro::Task<> openRegister();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setError(const QString& text);
    void toggleObscured();
    void refreshIcons();
    void refreshRegister();
    void showChangedNotice();
    void recordFailure(const QString& where);

    QLabel* m_icon;
    QLineEdit* m_username;
    QLineEdit* m_password;
    QAction* m_reveal;
    RememberRow* m_rememberRow;
    QCheckBox* m_remember;
    QPushButton* m_forgot;
    QLabel* m_error;
    QPushButton* m_submit;
    QPushButton* m_register;
    bool m_obscured = true;
    bool m_working = false;
    bool m_focused = false;
};

// "Yeni Şifre Belirleyin": the account logged in with the default password must
// choose a new one. It cannot be dismissed; "Vazgeç" closes it with Rejected.
class ForcePasswordChangeDialog : public AccountDialog {
    Q_OBJECT
public:
    explicit ForcePasswordChangeDialog(const QString& userId, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* repeatField() const { return m_repeat; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }
    // The password stored, once the dialog closed with Accepted.
    const std::optional<QString>& newPassword() const { return m_newPassword; }

    QCoro::Task<> save();

private:
    void setSaving(bool saving);

    QString m_userId;
    QLineEdit* m_password;
    QLineEdit* m_repeat;
    QPushButton* m_cancel;
    QPushButton* m_save;
    bool m_saving = false;
    std::optional<QString> m_newPassword;
};

} // namespace rudo
