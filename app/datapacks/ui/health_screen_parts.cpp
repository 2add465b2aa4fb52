/*
 * Builds the visual pieces of health cards: the icon and colour for a level, a rounded background,
 * the icon-and-text row, and icons with pixmaps for 1x and 2x screens. For the busy indicator,
 * spinnerClock advances an angle that the caller stores and then runs the caller's step, which can
 * draw the next frame with spinnerIcon.
 */
#include "datapacks/ui/health_screen_parts.h"

#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {

namespace {

// One frame of the busy indicator: three quarters of a circle turned by `angle` degrees.
QPixmap spinnerFrame(int size, int angle, const QColor& color, qreal dpr)
{
    QPixmap pm(QSize(size, size) * dpr);
    // With size 24 and dpr 2 the pixmap has 48 device pixels a side, while painting still uses 0
    // to 24.
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(2.0, size / 8.0);
    p.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(0, 0, size, size).adjusted(pen, pen, -pen, -pen);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise; the minus makes a growing
    // angle turn clockwise.
    p.drawArc(r, -angle * 16, 270 * 16);
    return pm;
}

} // namespace

HealthLook healthLook(HealthLevel level)
{
    switch (level) {
    case HealthLevel::ok:
        return {QStringLiteral("check_circle"), kHealthGreen};
    case HealthLevel::warn:
        return {QStringLiteral("warning"), kHealthOrange};
    case HealthLevel::bad:
        return {QStringLiteral("error"), AppTheme::current().scheme.error};
    case HealthLevel::unknown:
        break;
    }
    return {QStringLiteral("radio_button_unchecked"), AppTheme::current().scheme.outline};
}

RoundedPanel::RoundedPanel(double radius, QWidget* parent) : QFrame(parent), m_radius(radius) {}

// Keeps which theme colour to use, not its value, so each paint follows the current theme; a fill
// from setFill() is then not painted.
RoundedPanel::RoundedPanel(QColor ColorScheme::*fill, double radius, QWidget* parent)
    : QFrame(parent), m_themeFill(fill), m_radius(radius)
{}

void RoundedPanel::setFill(const QColor& fill)
{
    m_fill = fill;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(path, m_themeFill ? AppTheme::current().scheme.*m_themeFill : m_fill);
}

HealthCardParts fillHealthCard(RoundedPanel* frame, int textSpacing)
{
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    HealthCardParts parts;
    parts.icon = new QLabel(frame);
    row->addWidget(parts.icon, 0, Qt::AlignTop);
    parts.texts = new QVBoxLayout;
    parts.texts->setSpacing(textSpacing);
    parts.title = plainLabel(QString(), 15, frame, QFont::Bold);
    // Rich text lets the title hold a statusSpan(); plain words put in it must be escaped first.
    parts.title->setTextFormat(Qt::RichText);
    parts.texts->addWidget(parts.title);
    row->addLayout(parts.texts, 1);
    return parts;
}

QString statusSpan(const QString& status, const QColor& color)
{
    QString nonBreaking = status.toHtmlEscaped();
    // Replaced after escaping, which would otherwise turn the ampersand of each inserted entity
    // into visible text.
    nonBreaking.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    return QStringLiteral("<span style=\"font-size: %1pt; color: %2;\">%3</span>")
        .arg(QString::number(TextScale::font(12).pointSizeF(), 'f', 1), color.name(), nonBreaking);
}

QIcon spinnerIcon(int px, int angle)
{
    QColor muted = AppTheme::current().scheme.onSurface;
    muted.setAlphaF(0.38f);
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) {
        const QPixmap frame = spinnerFrame(px, angle, muted, dpr);
        icon.addPixmap(frame, QIcon::Normal);
        // Added explicitly, so that a disabled button shows this frame and not a version greyed by
        // the style.
        icon.addPixmap(frame, QIcon::Disabled);
    }
    return icon;
}

QIcon glyphIcon(const QString& name, int px, const QColor& color)
{
    QIcon icon;
    for (qreal dpr : {1.0, 2.0})
        icon.addPixmap(MaterialIcons::pixmap(name, px, color, dpr));
    return icon;
}

// The timer is returned stopped, and angle must stay valid while it runs. Twelve steps of 30
// degrees at 80 ms make a turn in about 960 ms; 330 wraps to 0.
QTimer* spinnerClock(QObject* owner, int* angle, std::function<void()> step)
{
    auto* clock = new QTimer(owner);
    clock->setInterval(80);
    QObject::connect(clock, &QTimer::timeout, owner, [angle, step = std::move(step)] {
        *angle = (*angle + 30) % 360;
        step();
    });
    return clock;
}

} // namespace rudo
