#pragma once
// Getting back into a local account without its password, and handing out
// recovery codes: the offer of a code after a login, the one-time display of a
// code, the owner's reset by recovery code, the member's reset by reminder
// answer, and the renewal of a code from the settings.
#include "accounts/app_user.h"
#include "accounts/ui/account_dialog.h"
#include "accounts/user_repository.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace rudo {

// The outcome of a successful reset by recovery code.
struct RecoveryReset {
    QString newCode;
    QString username; // as typed, trimmed
};

// Offers a recovery code to an owner account (role admin, or no member
// profile) that has none; completes when the offer is over.
QCoro::Task<> offerRecoveryCode(QWidget* context, AppUser account);
// Shows the code once; completes when the dialog is closed. Cannot be dismissed.
QCoro::Task<> showRecoveryCodeDialog(QWidget* context, QString code,
                                     QString title = QStringLiteral("Kurtarma Kodunuz"));
// The owner's reset by recovery code: the new code and the user name after a
// successful reset, else nothing (also on Escape).
QCoro::Task<std::optional<RecoveryReset>> showForgotPasswordDialog(QWidget* context, QString username);
// The member's reset by reminder answer: yes after a successful reset.
QCoro::Task<bool> showMemberForgotPasswordDialog(QWidget* context, QString email);
// Asks for the account's password, then makes a new code and shows it; worded
// as a renewal only while the account already has a code.
QCoro::Task<> regenerateRecoveryCode(QWidget* context, AppUser account);

// "Kurtarma Kodunuz": the code as selectable monospaced text, a copy button and
// the tick that alone enables "Tamam".
class RecoveryCodeDialog : public AccountDialog {
    Q_OBJECT
public:
    RecoveryCodeDialog(const QString& code, const QString& title, QWidget* parent = nullptr);

    QLabel* codeLabel() const { return m_code; }
    QPushButton* copyButton() const { return m_copy; }
    QCheckBox* savedBox() const { return m_saved; }
    QPushButton* okButton() const { return m_ok; }
    bool isCopied() const { return m_copied; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void copy();
    void refreshLook();

    QString m_codeText;
    QLabel* m_code;
    QPushButton* m_copy;
    QCheckBox* m_saved;
    QPushButton* m_ok;
    bool m_copied = false;
};

// What the two "Şifremi Unuttum" dialogs share: the new password typed twice,
// "Vazgeç" and "Şifreyi Sıfırla" (Enter in the repeat field submits too), the
// busy state while the repository resets, and the messages of a refused reset.
class PasswordResetDialog : public AccountDialog {
    Q_OBJECT
public:
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* repeatField() const { return m_repeat; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* submitButton() const { return m_submit; }
    bool isBusy() const { return m_busy; }

    virtual QCoro::Task<> submit() = 0;

protected:
    // What a refused reset says: a wrong code or answer, none stored, a weak password.
    struct RefusalTexts {
        QString invalid;
        QString noCode;
        QString weakPassword;
    };

    PasswordResetDialog(QWidget* parent);
    // "Yeni şifre" and "Yeni şifre (tekrar)" at the end of the content or of the given column.
    void addPasswordFields(QVBoxLayout* into = nullptr);
    // The error line and the two actions; `where` names the submit in the error record.
    void addResetActions(const QString& where);
    // Whether the new password is typed twice alike; otherwise the message says so.
    bool passwordsMatch();
    // Turns busy on and clears the error, lets that show, then runs the reset.
    // Yields the outcome of a successful reset; nothing when the dialog was
    // closed meanwhile, or the reset could not be written or was refused (its
    // message shows, busy is off).
    QCoro::Task<std::optional<RecoveryOutcome>> runReset(std::function<RecoveryOutcome()> reset, RefusalTexts refusals);

private:
    void setBusy(bool busy);
    // A refused reset: its message by status, and busy off.
    void refuse(const RecoveryOutcome& outcome, const RefusalTexts& texts);

    QLineEdit* m_password = nullptr;
    QLineEdit* m_repeat = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_submit = nullptr;
    bool m_busy = false;
    QString m_where;
};

// "Şifremi Unuttum" for an owner: user name, recovery code and a new password.
class ForgotPasswordDialog : public PasswordResetDialog {
    Q_OBJECT
public:
    explicit ForgotPasswordDialog(const QString& username, QWidget* parent = nullptr);

    QLineEdit* usernameField() const { return m_username; }
    QLineEdit* codeField() const { return m_code; }
    const std::optional<RecoveryReset>& reset() const { return m_reset; }

    QCoro::Task<> submit() override;

private:
    QLineEdit* m_username;
    QLineEdit* m_code;
    std::optional<RecoveryReset> m_reset;
};

// "Şifremi Unuttum" for a member: the e-mail, the reminder question once asked
// for, the answer and a new password. The stored hint is never shown.
class MemberForgotDialog : public PasswordResetDialog {
    Q_OBJECT
public:
    explicit MemberForgotDialog(const QString& email, QWidget* parent = nullptr);

    QLineEdit* emailField() const { return m_email; }
    QPushButton* showQuestionButton() const { return m_showQuestion; }
    QLabel* questionLabel() const { return m_question; }
    QLineEdit* answerField() const { return m_answer; }
    // The (hint, question) pair shown, or nothing.
    const std::optional<std::pair<QString, QString>>& reminder() const { return m_reminder; }

    void showReminder();
    QCoro::Task<> submit() override;

private:
    void setReminder(std::optional<std::pair<QString, QString>> reminder);

    QLineEdit* m_email;
    QPushButton* m_showQuestion;
    QWidget* m_questionPart;
    QLabel* m_question;
    QLineEdit* m_answer;
    std::optional<std::pair<QString, QString>> m_reminder;
};

} // namespace rudo
