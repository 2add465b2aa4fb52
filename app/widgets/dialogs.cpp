#include "widgets/dialogs.h"
#include "widgets/app_theme.h"
#include "widgets/style_helpers.h"
#include "widgets/widget_host.h"

#include "core/completer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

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

// Whether the layout item is a row of buttons (and room between them): the
// foot of a dialog, kept in view below its scrolled content.
bool isButtonRow(QLayoutItem* item)
{
    if (qobject_cast<QDialogButtonBox*>(item->widget()))
        return true;
    auto* row = qobject_cast<QBoxLayout*>(item->layout());
    if (!row || (row->direction() != QBoxLayout::LeftToRight && row->direction() != QBoxLayout::RightToLeft))
        return false;
    bool button = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* part = row->itemAt(i);
        if (part->spacerItem())
            continue;
        if (!qobject_cast<QAbstractButton*>(part->widget()))
            return false;
        button = true;
    }
    return button;
}

// Moves a dialog's content into a scroll area once it needs more height than
// it may have (see fitDialogToHeight).
class ScreenHeightFit : public QObject {
public:
    ScreenHeightFit(QDialog* dialog, int availableHeight)
        : QObject(dialog), m_dialog(dialog), m_availableHeight(availableHeight)
    {
        setObjectName(QStringLiteral("screenHeightFit"));
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog || m_busy)
            return false;
        // Before it is shown a dialog has no width of its own yet to measure at.
        if (event->type() == QEvent::Show || (event->type() == QEvent::LayoutRequest && m_dialog->isVisible())) {
            m_busy = true;
            fit();
            m_busy = false;
        } else if (event->type() == QEvent::Resize && m_dialog->isVisible()) {
            m_busy = true;
            keepOnScreen();
            m_busy = false;
        }
        return false;
    }

private:
    // The most height the dialog's own area may take.
    int limit() const
    {
        int available = m_availableHeight;
        if (available <= 0) {
            QWidget* parent = m_dialog->parentWidget();
            const QScreen* screen = (parent ? parent->window() : m_dialog)->screen();
            if (!screen)
                return 0;
            available = screen->availableGeometry().height();
        }
        // The window frame's title bar and borders, guessed while the window
        // system has not told them yet.
        const int frame = m_dialog->frameGeometry().height() - m_dialog->height();
        return available - (frame > 0 ? frame : kFrameAllowance);
    }

    void fit()
    {
        const int most = limit();
        if (most <= 0)
            return;
        if (m_scroll) {
            if (m_dialog->height() > most)
                m_dialog->resize(m_dialog->width(), most);
            return;
        }
        auto* layout = qobject_cast<QBoxLayout*>(m_dialog->layout());
        if (!layout || layout->direction() != QBoxLayout::TopToBottom)
            return;
        layout->activate();
        const int width = m_dialog->width();
        const int needed = layout->hasHeightForWidth()
                               ? layout->totalHeightForWidth(width)
                               : std::max(layout->totalSizeHint().height(), layout->totalMinimumSize().height());
        if (needed <= most)
            return;
        // The foot: the rows of buttons at the end (and any room below them).
        // Room above them stays with the content: in the foot it would take a
        // share of the height the scroll area needs.
        int foot = layout->count();
        while (foot > 0 && layout->itemAt(foot - 1)->spacerItem())
            --foot;
        while (foot > 0 && isButtonRow(layout->itemAt(foot - 1)))
            --foot;
        if (foot == 0)
            return;
        const QMargins margins = layout->contentsMargins();
        const int spacing = layout->spacing();
        std::vector<QLayoutItem*> footItems;
        std::vector<int> footStretch;
        while (layout->count() > foot) {
            footStretch.push_back(layout->stretch(foot));
            footItems.push_back(layout->takeAt(foot));
        }
        // The content keeps the dialog's layout (and its margins above and
        // beside it) inside the scroll area; the foot gets a layout of its own.
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("dialogScrollContent"));
        content->setLayout(layout);
        layout->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
        auto* area = new QScrollArea(m_dialog);
        area->setObjectName(QStringLiteral("dialogScroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        area->setWidget(content);
        const int bar = area->verticalScrollBar()->sizeHint().width();
        area->setMinimumWidth(content->minimumSizeHint().width() + bar);
        auto* outer = new QVBoxLayout(m_dialog);
        outer->setContentsMargins(0, 0, 0, margins.bottom());
        outer->setSpacing(spacing);
        outer->addWidget(area, 1);
        for (std::size_t i = 0; i < footItems.size(); ++i) {
            QLayoutItem* item = footItems[i];
            if (QLayout* row = item->layout()) {
                row->setParent(nullptr);
                row->setContentsMargins(margins.left(), 0, margins.right(), 0);
                outer->addLayout(row, footStretch[i]);
            } else if (QWidget* widget = item->widget()) {
                const Qt::Alignment alignment = item->alignment();
                delete item;
                auto* row = new QHBoxLayout;
                row->setContentsMargins(margins.left(), 0, margins.right(), 0);
                row->addWidget(widget, 0, alignment);
                outer->addLayout(row, footStretch[i]);
            } else {
                outer->addItem(item);
                outer->setStretch(outer->count() - 1, footStretch[i]);
            }
        }
        m_scroll = area;
        // A height kept for the content as laid out before (fitHeightToWidth)
        // no longer holds: the scroll area takes what the screen leaves.
        m_dialog->setMinimumHeight(0);
        if (m_dialog->isVisible())
            area->show();
        m_dialog->resize(m_dialog->width() + bar, most);
    }

    // A dialog that grew while shown (a message, a part shown on demand) grows
    // at its foot: it is moved up as far as needed to stay on the screen.
    void keepOnScreen()
    {
        const QScreen* screen = m_dialog->screen();
        if (!screen)
            return;
        const QRect free = screen->availableGeometry();
        const QRect frame = m_dialog->frameGeometry();
        if (frame.bottom() <= free.bottom())
            return;
        const int top = std::max(free.top(), free.bottom() - frame.height() + 1);
        // Kept as a place of its own, as centreOverParent leaves it.
        const bool placed = m_dialog->testAttribute(Qt::WA_Moved);
        m_dialog->move(frame.left(), top);
        m_dialog->setAttribute(Qt::WA_Moved, placed);
    }

    static constexpr int kFrameAllowance = 32;

    QDialog* m_dialog;
    int m_availableHeight;
    QScrollArea* m_scroll = nullptr;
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
    fitDialogToHeight(dialog);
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

void fitDialogToHeight(QDialog* dialog, int availableHeight)
{
    if (!dialog->findChild<QObject*>(QStringLiteral("screenHeightFit"), Qt::FindDirectChildrenOnly))
        new ScreenHeightFit(dialog, availableHeight);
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
