#include "widgets/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace rudo {

SnackBarHost::SnackBarHost(QWidget* host) : QWidget(host), m_host(host), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#snackBar { background: #323232; border-radius: 4px; }"
                                 "#snackBar QLabel { color: white; font-size: 14px; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarHost::hideMessage);
    host->installEventFilter(this);
    hide();
}

void SnackBarHost::showMessage(const QString& text, int durationMs)
{
    m_label->setText(text);
    m_showing = true;
    place();
    show();
    raise();
    m_timer.start(durationMs);
    emit messageShown(text);
}

void SnackBarHost::hideMessage()
{
    m_timer.stop();
    m_showing = false;
    hide();
}

QString SnackBarHost::currentText() const { return m_showing ? m_label->text() : QString(); }

SnackBarHost* SnackBarHost::of(QWidget* context)
{
    for (QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* self = qobject_cast<SnackBarHost*>(w))
            return self;
        if (auto* host = w->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_showing)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::place()
{
    if (!m_host)
        return;
    const int margin = 16;
    const int width = qMin(m_host->width() - 2 * margin, 640);
    m_label->setMaximumWidth(width - 32);
    const int height = layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width) : sizeHint().height();
    setGeometry((m_host->width() - width) / 2, m_host->height() - height - margin, width, height);
}

} // namespace rudo
