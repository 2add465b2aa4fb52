/*
 * Builds the modal question shown before a record is deleted and turns the way it closes into a
 * yes or no. showDeleteConfirm suspends in showDialog while the window stays responsive.
 */
#include "widgets/delete_confirm.h"

#include "widgets/dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace rudo {

// An extra that is present but empty still adds the two line breaks; only nullopt leaves them out.
QString deleteConfirmText(const QString& itemName, const std::optional<QString>& extra)
{
    QString text = QStringLiteral("\"") + itemName + QStringLiteral("\" kalıcı olarak silinecek.");
    if (extra)
        text += QStringLiteral("\n\n") + *extra;
    return text;
}

QCoro::Task<bool> showDeleteConfirm(QWidget* context, QString itemName, QString title, std::optional<QString> extra)
{
    // The dialog may be destroyed along with its parent while the coroutine is suspended; the
    // QPointer then turns null and deleteLater is skipped.
    QPointer<QDialog> d = makeTitledDialog(context, title);
    d->setObjectName(QStringLiteral("silme-onayi"));
    auto* content = new QLabel(deleteConfirmText(itemName, extra), d);
    content->setObjectName(QStringLiteral("dialogContent"));
    // A record name holding markup is shown literally.
    content->setTextFormat(Qt::PlainText);
    content->setWordWrap(true);
    d->layout()->addWidget(content);
    QHBoxLayout* row = dialogButtonRow(d);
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

} // namespace rudo
