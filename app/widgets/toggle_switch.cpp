/*
 * Paints a checkable button as a rounded track with a thumb and leaves state, clicks and keys to
 * QAbstractButton. The drawing has a fixed size and is centred in the widget; its colours are read
 * from the theme at each paint.
 */
#include "widgets/toggle_switch.h"

#include "widgets/app_theme.h"

#include <QPainter>

namespace rudo {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const { return {52, 32}; }

bool ToggleSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(0, 0, 52, 32).translated((width() - 52) / 2.0, (height() - 32) / 2.0);
    const bool on = isChecked();
    QColor trackFill = on ? s.primary : s.surfaceContainerHighest;
    QColor border = on ? s.primary : s.outline;
    QColor thumb = on ? s.onPrimary : s.outline;
    if (!isEnabled()) {
        trackFill.setAlphaF(0.12);
        border.setAlphaF(0.12);
        thumb.setAlphaF(0.38);
    }
    p.setPen(QPen(border, 2));
    p.setBrush(trackFill);
    // The 2-pixel pen straddles its path, so the path is drawn in by 1 and the radius drops from
    // 16 to 15.
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), 15, 15);
    const qreal d = on ? 24 : 16;
    // The centre stays 16 from the track's end in both states, which leaves a gap of 4 around the
    // large thumb and 8 around the small one.
    const QPointF centre(on ? track.right() - 16 : track.left() + 16, track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(thumb);
    p.drawEllipse(centre, d / 2, d / 2);
    if (hasFocus()) {
        QColor ring = s.primary;
        ring.setAlphaF(0.4);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), 17, 17);
    }
}

} // namespace rudo
