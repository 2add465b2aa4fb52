#include "widgets/dialogs.h"
#include "widgets/widget_host.h"

#include "core/completer.h"

#include <QDialog>
#include <QPushButton>

namespace rudo {

QCoro::Task<int> showDialog(QDialog* dialog)
{
    Completer<int> done;
    QObject::connect(dialog, &QDialog::finished, dialog, [done](int code) mutable { done.complete(code); });
    QObject::connect(dialog, &QObject::destroyed, [done]() mutable { done.complete(int(QDialog::Rejected)); });
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    return done.future();
}

QWidget* dialogParent(QWidget* context) { return outerWindow(context); }

QPushButton* makeFilledButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("filledButton"));
    b->setDefault(true);
    b->setAutoDefault(true);
    b->setMinimumHeight(36);
    b->setStyleSheet(QStringLiteral(
        "QPushButton#filledButton { background: palette(highlight); color: palette(highlighted-text);"
        " border: none; border-radius: 18px; padding: 6px 20px; font-weight: 600; }"
        "QPushButton#filledButton:disabled { background: palette(mid); }"));
    return b;
}

QPushButton* makeTextButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("textButton"));
    b->setAutoDefault(false);
    b->setFlat(true);
    b->setMinimumHeight(36);
    b->setStyleSheet(QStringLiteral("QPushButton#textButton { color: palette(highlight); border: none;"
                                    " padding: 6px 12px; font-weight: 600; }"));
    return b;
}

} // namespace rudo
