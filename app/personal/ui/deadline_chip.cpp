/*
 * Measures and paints a rounded chip with a short text. The widget works out its status once in
 * the constructor, then takes its size from chipSize() and its look from paintChip(). Both get the
 * same font, because paintChip() measures the text again to decide whether it fits.
 */
#include "personal/ui/deadline_chip.h"

#include "widgets/app_theme.h"

#include <QPainter>

#include <cmath>

namespace rudo {
namespace {
constexpr int kHPadding = 10;
constexpr int kVPadding = 4;
} // namespace

QFont chipFont() { return TextScale::font(12, QFont::Bold); }

QSize chipSize(const QString& text, const QFont& font)
{
    // Widths and heights are rounded up before the padding: an advance of 61.3 and a height of
    // 14.2 give 62 + 1 + 20 = 83 by 15 + 8 = 23.
    const QFontMetricsF fm(font);
    // One pixel of slack: drawing rounds differently from measuring.
    return {int(std::ceil(fm.horizontalAdvance(text))) + 1 + 2 * kHPadding,
            int(std::ceil(fm.height())) + 2 * kVPadding};
}

void paintChip(QPainter* p, const QRect& rect, const QString& text, const QColor& color, const QFont& font)
{
    // The painter belongs to the caller, so its pen, brush, font and hints are put back at the
    // end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    fill.setAlphaF(0.15);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    const qreal radius = rect.height() / 2.0;
    p->drawRoundedRect(QRectF(rect), radius, radius);
    p->setFont(font);
    p->setPen(color);
    const QFontMetrics fm(font);
    // Text that needs 83 pixels in a rect 60 wide is elided to 60 - 20 = 40, which keeps the side
    // padding.
    const QString shown = rect.width() >= chipSize(text, font).width()
                              ? text
                              : fm.elidedText(text, Qt::ElideRight, rect.width() - 2 * kHPadding);
    p->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
    p->restore();
}

DeadlineChip::DeadlineChip(const QDateTime& date, int warnDays, int criticalDays, QWidget* parent)
    : QWidget(parent), m_status(deadlineStatus(date, warnDays, criticalDays))
{
    setObjectName(QStringLiteral("deadlineChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_status.text);
    // A size of its own, so that the text scale reaches it (and its geometry).
    TextScale::setFont(this, 12, QFont::Bold);
}

QSize DeadlineChip::sizeHint() const { return chipSize(m_status.text, font()); }

void DeadlineChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintChip(&p, rect(), m_status.text, m_status.color, font());
}

} // namespace rudo
