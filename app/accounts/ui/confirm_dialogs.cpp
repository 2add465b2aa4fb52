/*
 * Asks for a user's password in a dialog and reports whether it was verified. The coroutine
 * settles whose password is meant, builds the dialog and then waits; the check itself runs in the
 * confirm button's handler, which accepts the dialog only after UserRepository has verified the
 * password. An accepted dialog therefore stands for a correct password.
 */
#include "accounts/ui/confirm_dialogs.h"

#include "accounts/auth_controller.h"
#include "accounts/user_repository.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/input_watch.h"
#include "widgets/style_helpers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

// The texts and the name are taken by value because the coroutine is suspended while the dialog is
// open, when references to a caller's temporaries could dangle.
QCoro::Task<bool> confirmOwnPassword(QWidget* context, QString message, QString title, QString confirmLabel,
                                     std::optional<QString> username)
{
    const std::optional<QString> name = username ? username : AuthController::instance().currentUserName();
    if (!name)
        co_return false;

    // The dialog may be destroyed during the wait. The guarded pointer then becomes null and the
    // clean-up below is skipped.
    QPointer<QDialog> d = makeTitledDialog(context, title);
    auto* text = new QLabel(message, d);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    d->layout()->addWidget(text);
    auto* fieldLabel = new QLabel(QStringLiteral("Mevcut şifre"), d);
    auto* field = new QLineEdit(d);
    field->setObjectName(QStringLiteral("currentPassword"));
    field->setEchoMode(QLineEdit::Password);
    // Dots of the field's own font, at the size of the other forms' fields:
    // the style's default mask character comes from a fallback font that is
    // taller than the line and is cut at the top.
    field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    TextScale::setFont(field, 16);
    fieldLabel->setBuddy(field);
    auto* error = new QLabel(d);
    error->setObjectName(QStringLiteral("passwordError"));
    error->setStyleSheet(QStringLiteral("color: #C62828;"));
    error->hide();
    // The error goes once the password is typed again.
    clearOnInput(field, error);
    d->layout()->addWidget(fieldLabel);
    d->layout()->addWidget(field);
    d->layout()->addWidget(error);
    QHBoxLayout* row = dialogButtonRow(d);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), d);
    auto* confirm = makeFilledButton(confirmLabel, d);
    row->addWidget(cancel);
    row->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    const QString user = *name;
    // The handler keeps its own copy of the name, and a login change while the dialog is open does
    // not alter whose password is checked.
    QObject::connect(confirm, &QPushButton::clicked, d, [dialog = d.data(), field, error, user] {
        if (UserRepository().verify(user, field->text())) {
            dialog->accept();
            return;
        }
        showFieldMessage(field, error, QStringLiteral("Şifre hatalı."));
        // Selecting the wrong entry lets the next keystroke replace it.
        field->selectAll();
        field->setFocus();
    });
    field->setFocus();
    const int code = co_await showDialog(d);
    if (d)
        d->deleteLater();
    co_return code == QDialog::Accepted;
}

} // namespace rudo
