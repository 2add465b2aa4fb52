#include "accounts/ui/confirm_dialogs.h"

#include "accounts/auth_controller.h"
#include "accounts/user_repository.h"
#include "widgets/dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {
QLabel* titleLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("dialogTitle"));
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

QDialog* makeDialog(QWidget* context, const QString& title)
{
    auto* d = new QDialog(dialogParent(context));
    d->setWindowTitle(title);
    d->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(14);
    layout->addWidget(titleLabel(title, d));
    return d;
}

QHBoxLayout* buttonRow(QDialog* d)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    static_cast<QVBoxLayout*>(d->layout())->addLayout(row);
    return row;
}
} // namespace

QString deleteConfirmText(const QString& itemName, const std::optional<QString>& extra)
{
    QString text = QStringLiteral("\"") + itemName + QStringLiteral("\" kalıcı olarak silinecek.");
    if (extra)
        text += QStringLiteral("\n\n") + *extra;
    return text;
}

QCoro::Task<bool> showDeleteConfirm(QWidget* context, QString itemName, QString title, std::optional<QString> extra)
{
    QPointer<QDialog> d = makeDialog(context, title);
    auto* content = new QLabel(deleteConfirmText(itemName, extra), d);
    content->setObjectName(QStringLiteral("dialogContent"));
    content->setTextFormat(Qt::PlainText);
    content->setWordWrap(true);
    d->layout()->addWidget(content);
    auto* row = buttonRow(d);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), d);
    auto* remove = makeFilledButton(QStringLiteral("Sil"), d);
    row->addWidget(cancel);
    row->addWidget(remove);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, d, &QDialog::accept);
    const int code = co_await showDialog(d);
    if (d)
        d->deleteLater();
    co_return code == QDialog::Accepted;
}

QCoro::Task<bool> confirmOwnPassword(QWidget* context, QString message, QString title, QString confirmLabel,
                                     std::optional<QString> username)
{
    const std::optional<QString> name = username ? username : AuthController::instance().currentUserName();
    if (!name)
        co_return false;

    QPointer<QDialog> d = makeDialog(context, title);
    auto* text = new QLabel(message, d);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    d->layout()->addWidget(text);
    auto* fieldLabel = new QLabel(QStringLiteral("Mevcut şifre"), d);
    auto* field = new QLineEdit(d);
    field->setObjectName(QStringLiteral("currentPassword"));
    field->setEchoMode(QLineEdit::Password);
    fieldLabel->setBuddy(field);
    auto* error = new QLabel(d);
    error->setObjectName(QStringLiteral("passwordError"));
    error->setStyleSheet(QStringLiteral("color: #C62828;"));
    error->hide();
    d->layout()->addWidget(fieldLabel);
    d->layout()->addWidget(field);
    d->layout()->addWidget(error);
    auto* row = buttonRow(d);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), d);
    auto* confirm = makeFilledButton(confirmLabel, d);
    row->addWidget(cancel);
    row->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    const QString user = *name;
    QObject::connect(confirm, &QPushButton::clicked, d, [dialog = d.data(), field, error, user] {
        if (UserRepository().verify(user, field->text())) {
            dialog->accept();
            return;
        }
        error->setText(QStringLiteral("Şifre hatalı."));
        error->show();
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
