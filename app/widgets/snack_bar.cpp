/*
 * Shows one notice at a time over the foot of a host widget. showMessage() fills the label and
 * buttons, then places, shows and raises the bar; the timer, the close button and the action all
 * end in hideMessage(). m_showing and m_staying hold the state that the queries report, and an
 * event filter on the host calls place() when the host is resized. of() finds the bar that serves
 * a given widget.
 */
#include "widgets/snack_bar.h"
#include "widgets/widget_host.h"

#include "widgets/material_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace rudo {

SnackBarHost::SnackBarHost(QWidget* host)
    : QWidget(host), m_host(host), m_label(new QLabel(this)), m_action(new QPushButton(this)),
      m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#snackBar { background: #323232; border-radius: 4px; }"
                                 "#snackBar QLabel { color: white; font-size: 14px; }"
                                 "#snackBar QPushButton { color: #D0BCFF; background: transparent; border: none;"
                                 " font-size: 14px; font-weight: 600; padding: 6px 8px; }"
                                 "#snackBar QPushButton:hover { background: rgba(208, 188, 255, 0.12);"
                                 " border-radius: 4px; }"
                                 "#snackBar QToolButton { color: white; background: transparent; border: none; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label, 1);
    m_action->setObjectName(QStringLiteral("snackBarAction"));
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->hide();
    layout->addWidget(m_action, 0, Qt::AlignVCenter);
    m_close->setObjectName(QStringLiteral("snackBarClose"));
    m_close->setToolTip(QStringLiteral("Kapat"));
    if (MaterialIcons::isAvailable()) {
        m_close->setFont(MaterialIcons::font(20));
        m_close->setText(QStringLiteral("close"));
    } else {
        m_close->setText(QStringLiteral("✕"));
    }
    m_close->hide();
    layout->addWidget(m_close, 0, Qt::AlignVCenter);
    connect(m_action, &QPushButton::clicked, this, &SnackBarHost::runAction);
    connect(m_close, &QToolButton::clicked, this, &SnackBarHost::hideMessage);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarHost::hideMessage);
    host->installEventFilter(this);
    hide();
}

void SnackBarHost::showMessage(const QString& text, int durationMs, std::optional<Action> action)
{
    m_label->setText(text);
    // Only the function is moved out, so the label can still be read from action on the next line.
    // Without an action this drops the function an earlier notice left.
    m_run = action ? std::move(action->run) : std::function<void()>();
    m_action->setText(action ? action->label : QString());
    m_action->setVisible(action.has_value());
    m_staying = durationMs == kUntilDismissed;
    m_close->setVisible(m_staying);
    m_showing = true;
    // Comes after the buttons are set, as place() leaves room for those not hidden.
    place();
    show();
    raise();
    if (m_staying)
        m_timer.stop();
    else
        m_timer.start(durationMs);
    emit messageShown(text);
}

void SnackBarHost::hideMessage()
{
    m_timer.stop();
    m_showing = false;
    m_staying = false;
    m_run = nullptr;
    hide();
}

QString SnackBarHost::currentText() const { return m_showing ? m_label->text() : QString(); }

QString SnackBarHost::currentActionLabel() const
{
    // isHidden() tells the button's own flag; isVisible() would also be false while the window
    // itself is not on screen.
    return m_showing && !m_action->isHidden() ? m_action->text() : QString();
}

// Moves the function to a local first, because hideMessage() clears m_run.
void SnackBarHost::runAction()
{
    // Hidden first: the action may show a notice of its own.
    std::function<void()> run = std::move(m_run);
    hideMessage();
    if (run)
        run();
}

SnackBarHost* SnackBarHost::of(QWidget* context)
{
    for (QWidget* w = context; w; w = hostWidget(w)) {
        if (auto* self = qobject_cast<SnackBarHost*>(w))
            return self;
        // Direct children only: a bar nested deeper, inside another panel, is not taken for this
        // widget.
        if (auto* host = w->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden bar can skip this, since showMessage() places it anew.
    if (watched == m_host && event->type() == QEvent::Resize && m_showing)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::place()
{
    if (!m_host)
        return;
    const int margin = 16;
    // Leaves 16 at each side, up to a width of 640: a host 400 wide gives 368 at x = 16, one 1000
    // wide gives 640 at x = 180.
    const int width = qMin(m_host->width() - 2 * margin, 640);
    int buttons = 0;
    for (QWidget* button : {static_cast<QWidget*>(m_action), static_cast<QWidget*>(m_close)}) {
        if (!button->isHidden())
            buttons += button->sizeHint().width() + layout()->spacing();
    }
    // The 32 is the layout's left and right margins; with no button shown, a width of 640 leaves
    // the label 608.
    m_label->setMaximumWidth(qMax(80, width - 32 - buttons));
    // heightForWidth() is -1 when a layout's height does not depend on its width; the size hint
    // then stands in.
    const int height = layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width) : sizeHint().height();
    setGeometry((m_host->width() - width) / 2, m_host->height() - height - margin, width, height);
}

} // namespace rudo
