#pragma once
// "Yeni şifre": the new password twice for the logged-in user's own change.
// Errors (the rule's message, "Şifreler aynı değil.", a failed write) show
// under the second field and the dialog stays open; a good save closes it.
#include "accounts/ui/account_dialog.h"

namespace rudo {

class NewPasswordDialog : public AccountDialog {
    Q_OBJECT
public:
    NewPasswordDialog(QString userId, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* repeatField() const { return m_repeat; }
    QPushButton* saveButton() const { return m_save; }
    // Checks the fields and stores the password; yields whether it was stored.
    bool save();

private:
    QString m_userId;
    QLineEdit* m_password;
    QLineEdit* m_repeat;
    QPushButton* m_save;
};

} // namespace rudo
