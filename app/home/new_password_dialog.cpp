/*
 * Takes a new password typed twice and stores it for the user id given at construction. The save
 * button closes the dialog only when save() returns true; otherwise nothing here clears the
 * fields, so the user can correct the text and try again.
 */
#include "home/new_password_dialog.h"

#include "accounts/member_validation.h"
#include "accounts/user_repository.h"
#include "core/app_errors.h"
#include "core/mask_home_dir.h"

#include <QLineEdit>
#include <QPushButton>

namespace rudo {

NewPasswordDialog::NewPasswordDialog(QString userId, QWidget* parent)
    : AccountDialog(QStringLiteral("Yeni şifre"), 360, Dismiss::allowed, Scroll::none, parent),
      m_userId(std::move(userId))
{
    setObjectName(QStringLiteral("newPasswordDialog"));
    m_password = addField(QStringLiteral("Yeni şifre"), QStringLiteral("newPassword"), true);
    m_repeat = addField(QStringLiteral("Yeni şifre (tekrar)"), QStringLiteral("newPasswordRepeat"), true);
    addErrorLine();
    QPushButton* cancel = addAction(QStringLiteral("Vazgeç"), QStringLiteral("newPassword-cancel"), false);
    m_save = addAction(QStringLiteral("Kaydet"), QStringLiteral("newPassword-save"), true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    m_password->setFocus();
}

bool NewPasswordDialog::save()
{
    const QString password = m_password->text();
    std::optional<QString> error = validateNewPassword(password);
    // The repeat is compared only after the rule check has passed, so a password that breaks a
    // rule shows the rule's message even when the two fields differ as well.
    if (!error && m_repeat->text() != password)
        error = QStringLiteral("Şifreler aynı değil.");
    if (error) {
        setError(*error);
        return false;
    }
    try {
        UserRepository().resetPassword(m_userId, password);
    } catch (const std::exception& failure) {
        // The write failed: said under the fields, the dialog stays usable.
        const auto* app = dynamic_cast<const AppError*>(&failure);
        // An AppError supplies its own message, other exceptions their what() text; either passes
        // through maskHomeDir before it is shown.
        const QString text = app ? app->message() : QString::fromUtf8(failure.what());
        setError(QStringLiteral("Kaydedilemedi: ") + maskHomeDir(text));
        return false;
    }
    // Removes the message of an earlier failed attempt.
    setError(QString());
    return true;
}

} // namespace rudo
