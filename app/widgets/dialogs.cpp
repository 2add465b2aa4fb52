#include "widgets/dialogs.h"
#include "widgets/app_theme.h"
#include "widgets/style_helpers.h"
#include "widgets/widget_host.h"

#include "core/completer.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {

namespace {

// Recomputes the dialog's minimum height from its layout at its width.
class HeightForWidthFit : public QObject {
public:
    explicit HeightForWidthFit(QDialog* dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && !m_busy
            && (event->type() == QEvent::Show || event->type() == QEvent::Resize
                || event->type() == QEvent::LayoutRequest)) {
            m_busy = true;
            if (QLayout* layout = m_dialog->layout(); layout && layout->hasHeightForWidth()) {
                const int needed = layout->totalHeightForWidth(m_dialog->width());
                m_dialog->setMinimumHeight(needed);
                if (m_dialog->height() < needed)
                    m_dialog->resize(m_dialog->width(), needed);
            }
            m_busy = false;
        }
        return false;
    }

private:
    QDialog* m_dialog;
    bool m_busy = false;
};

// Centres a dialog just shown over its parent window (without one, on its
// screen), kept on the screen. Qt centres it by itself, but takes 40 pixels off
// for a title bar it guesses when the window system reports no frame, which
// sets a tall dialog over the window's own title bar.
void centreOverParent(QDialog* dialog)
{
    QWidget* parent = dialog->parentWidget();
    QScreen* screen = (parent ? parent->window() : dialog)->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QRect area = parent ? parent->window()->geometry() : free;
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(area.center());
    frame.moveLeft(std::clamp(frame.left(), free.left(), std::max(free.left(), free.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), free.top(), std::max(free.top(), free.bottom() - frame.height() + 1)));
    dialog->move(frame.topLeft());
    // Not a place of the caller's: a later show centres it again.
    dialog->setAttribute(Qt::WA_Moved, false);
}

} // namespace

QCoro::Task<int> showDialog(QDialog* dialog)
{
    Completer<int> done;
    QObject::connect(dialog, &QDialog::finished, dialog, [done](int code) mutable { done.complete(code); });
    QObject::connect(dialog, &QObject::destroyed, [done]() mutable { done.complete(int(QDialog::Rejected)); });
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    // A place the caller or the dialog itself (a panel at the window's foot) gave it is kept.
    if (!dialog->testAttribute(Qt::WA_Moved))
        centreOverParent(dialog);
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

QPushButton* makeOutlinedButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("outlinedDialogButton"));
    // As with the filled button, the look follows the property.
    b->setProperty("outlined", true);
    b->setAutoDefault(false);
    b->setMinimumHeight(36);
    const ColorScheme& s = AppTheme::current().scheme;
    b->setStyleSheet(QStringLiteral("QPushButton[outlined=\"true\"] { background: transparent; color: %1;"
                                    " border: 1px solid %2; border-radius: 18px; padding: 5px 19px; font-weight: 600; }"
                                    "QPushButton[outlined=\"true\"]:hover { background: %3; }"
                                    "QPushButton[outlined=\"true\"]:disabled { color: %4; border-color: %5; }")
                         .arg(rgb(s.primary), rgb(s.outline), rgba(s.primary, 0.08), rgba(s.onSurface, 0.38),
                              rgba(s.onSurface, 0.12)));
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

void fitHeightToWidth(QDialog* dialog) { new HeightForWidthFit(dialog); }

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
    fitHeightToWidth(d);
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
