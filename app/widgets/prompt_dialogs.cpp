/*
 * Builds small modal-style prompts and yields their input through a coroutine. Each prompt takes
 * the shell from makePrompt (title, heading, column layout), adds its own fields, then lets
 * addButtons put the button row below them, so the order of these calls is the order on screen.
 * After the wait the fields are read first and the dialog is released last.
 */
#include "widgets/prompt_dialogs.h"

#include "widgets/dialogs.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {
// The new dialog belongs to the parent found for context, and the layout handed out through
// layoutOut belongs to the dialog. The caller releases the dialog once it has read its fields.
QDialog* makePrompt(QWidget* context, const QString& title, QVBoxLayout** layoutOut)
{
    auto* d = new QDialog(dialogParent(context));
    d->setWindowTitle(title);
    d->setMinimumWidth(380);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(14);
    auto* heading = new QLabel(title, d);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont f = heading->font();
    // Scales from the inherited size: a 10 point font gives a 13 point heading.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setWeight(QFont::DemiBold);
    heading->setFont(f);
    // Keeps a title that happens to contain markup from being rendered as rich text.
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    *layoutOut = layout;
    return d;
}

void addButtons(QDialog* d, QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), d);
    auto* save = makeFilledButton(QStringLiteral("Kaydet"), d);
    row->addWidget(cancel);
    row->addWidget(save);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, d, &QDialog::accept);
}
} // namespace

QCoro::Task<std::optional<QString>> promptText(QWidget* context, QString initialText, QString title)
{
    QVBoxLayout* layout = nullptr;
    // The dialog can be destroyed along with its parent during the wait. The pointer then turns
    // null, and the checks after the wait skip both the read and the release.
    QPointer<QDialog> d = makePrompt(context, title, &layout);
    auto* field = new QLineEdit(initialText, d);
    field->setObjectName(QStringLiteral("promptField"));
    layout->addWidget(field);
    addButtons(d, layout);
    field->setFocus();
    const int code = co_await showDialog(d);
    std::optional<QString> result;
    if (d && code == QDialog::Accepted)
        result = field->text();
    if (d)
        d->deleteLater();
    co_return result;
}

QCoro::Task<std::optional<std::pair<QString, QString>>> promptTwoFields(QWidget* context)
{
    QVBoxLayout* layout = nullptr;
    QPointer<QDialog> d = makePrompt(context, QStringLiteral("Link Ekle"), &layout);
    auto* form = new QFormLayout;
    auto* title = new QLineEdit(d);
    title->setObjectName(QStringLiteral("linkTitle"));
    auto* url = new QLineEdit(d);
    url->setObjectName(QStringLiteral("linkUrl"));
    form->addRow(QStringLiteral("Başlık"), title);
    form->addRow(QStringLiteral("URL"), url);
    layout->addLayout(form);
    addButtons(d, layout);
    title->setFocus();
    const int code = co_await showDialog(d);
    std::optional<std::pair<QString, QString>> result;
    // The fields are children of the dialog, so testing d also covers title and url. Any other
    // result code leaves the optional empty.
    if (d && code == QDialog::Accepted)
        result = std::make_pair(title->text(), url->text());
    if (d)
        d->deleteLater();
    co_return result;
}

} // namespace rudo
