#include "widgets/dialogs.h"
#include "widgets/widget_host.h"

#include "core/completer.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
    // The look follows the property too, so a caller may give the button a
    // name of its own (its key) without losing it.
    b->setProperty("filled", true);
    b->setDefault(true);
    b->setAutoDefault(true);
    b->setMinimumHeight(36);
    b->setStyleSheet(QStringLiteral(
        "QPushButton[filled=\"true\"] { background: palette(highlight); color: palette(highlighted-text);"
        " border: none; border-radius: 18px; padding: 6px 20px; font-weight: 600; }"
        "QPushButton[filled=\"true\"]:disabled { background: palette(mid); }"));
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

QDialog* makeTitledDialog(QWidget* context, const QString& title)
{
    auto* d = new QDialog(dialogParent(context));
    d->setWindowTitle(title);
    d->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(14);
    auto* heading = new QLabel(title, d);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont f = heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setWeight(QFont::DemiBold);
    heading->setFont(f);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    return d;
}

QHBoxLayout* dialogButtonRow(QDialog* dialog)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    static_cast<QVBoxLayout*>(dialog->layout())->addLayout(row);
    return row;
}

} // namespace rudo
