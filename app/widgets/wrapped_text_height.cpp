/*
 * Adds up cached character advances to recognise texts that surely fit on one line, and lays out
 * the rest. The cache fills as characters are first met and holds for the font given at
 * construction.
 */
#include "widgets/wrapped_text_height.h"

#include <QRect>

namespace rudo {

namespace {
constexpr int16_t kUnknown = -1;
constexpr int16_t kOther = -2;
constexpr int kTall = 1 << 20;
} // namespace

WrappedTextHeight::WrappedTextHeight(const QFont& font) : m_metrics(font)
{
    m_lineHeight = m_metrics.boundingRect(QRect(0, 0, 1000, kTall), Qt::TextWordWrap, QStringLiteral("X")).height();
    m_advances.fill(kUnknown);
}

int WrappedTextHeight::of(const QString& text, int width)
{
    // Kerning and shaping move a line's width by far less than this room.
    const int room = width - width / 16 - 2;
    if (text.isEmpty())
        return laidOut(text, width);
    int sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= m_advances.size())
            return laidOut(text, width);
        int16_t& advance = m_advances[u];
        // A line break is not printable and becomes kOther, so a text that contains one is always
        // laid out.
        if (advance == kUnknown)
            advance = c.isPrint() && !c.isMark() && m_metrics.inFont(c) ? int16_t(m_metrics.horizontalAdvance(c))
                                                                        : kOther;
        if (advance == kOther)
            return laidOut(text, width);
        sum += advance;
        // At width 320 the room is 320 - 20 - 2 = 298. A longer sum may still fit, so the layout
        // decides.
        if (sum > room)
            return laidOut(text, width);
    }
    return m_lineHeight;
}

int WrappedTextHeight::laidOut(const QString& text, int width) const
{
    return m_metrics.boundingRect(QRect(0, 0, width, kTall), Qt::TextWordWrap, text).height();
}

} // namespace rudo
