/*
 * Splits a text into plain and marked pieces and shows such pieces in a widget limited to a number
 * of lines. The widget joins the pieces into one string with format ranges, and measuring, the cut
 * test and painting all go through layOut, so they agree on where lines break. Nothing of the
 * layout is kept between calls; it is computed anew for the width asked about.
 */
#include "notes/ui/search_highlight.h"

#include "notes/note_search.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace rudo {

// The pieces put together give the text again. Without a match the whole text is a single plain
// span.
std::vector<HighlightSpan> highlightSpans(const QString& text, const QStringList& tokens,
                                          const QTextCharFormat& baseFormat)
{
    std::vector<HighlightSpan> spans;
    const auto ranges = highlightRanges(text, tokens);
    if (ranges.empty()) {
        spans.push_back({text, baseFormat, false});
        return spans;
    }
    QTextCharFormat mark = baseFormat;
    mark.setBackground(QColor::fromRgba(kHighlightColor));
    mark.setForeground(QColor(Qt::black));
    mark.setFontWeight(QFont::Bold);
    int at = 0;
    for (const auto& [start, end] : ranges) {
        // Clamping to the part already written keeps overlapping ranges from repeating text. For
        // "abcdef" with ranges 0 to 3 and 2 to 5, the second starts at 3, which gives marked
        // "abc", marked "de" and plain "f".
        const int from = std::clamp(start, at, static_cast<int>(text.size()));
        const int to = std::clamp(end, from, static_cast<int>(text.size()));
        if (from > at)
            spans.push_back({text.mid(at, from - at), baseFormat, false});
        if (to > from)
            spans.push_back({text.mid(from, to - from), mark, true});
        at = to;
    }
    if (at < text.size())
        spans.push_back({text.mid(at), baseFormat, false});
    return spans;
}

HighlightedText::HighlightedText(std::vector<HighlightSpan> spans, int maxLines, QWidget* parent)
    : QWidget(parent), m_spans(std::move(spans)), m_maxLines(std::max(1, maxLines))
{
    for (const HighlightSpan& span : m_spans) {
        QTextLayout::FormatRange range;
        // The range starts at the length reached so far: "ab" and "cde" give start 0, length 2 and
        // start 2, length 3. The later replacement of line breaks is one character for one, so
        // these offsets stay right.
        range.start = static_cast<int>(m_text.size());
        range.length = static_cast<int>(span.text.size());
        range.format = span.format;
        m_formats.append(range);
        m_text += span.text;
    }
    // A line break of the text breaks the line in the layout too.
    m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Lays out at most m_maxLines lines and tells whether text was left over. The caller's layout is
// filled and can then be measured or drawn.
bool HighlightedText::layOut(QTextLayout& layout, int width) const
{
    layout.setText(m_text);
    layout.setFont(font());
    layout.setFormats(m_formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font());
    const qreal ellipsis = metrics.horizontalAdvance(QChar(0x2026));
    qreal y = 0;
    bool cut = false;
    layout.beginLayout();
    for (int n = 0; n < m_maxLines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // How much text a line holds is known only once its width is set, so the last line is
        // first laid out in full and narrowed only if text remains. At width 200 with an ellipsis
        // 12 wide, it is set again to 188.
        if (n == m_maxLines - 1 && line.textStart() + line.textLength() < m_text.size()) {
            // The last line shown leaves room for the ellipsis.
            cut = true;
            line.setLineWidth(std::max<qreal>(1, width - ellipsis));
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return cut;
}

bool HighlightedText::isCut() const
{
    QTextLayout layout;
    return layOut(layout, std::max(1, width()));
}

int HighlightedText::heightForWidth(int width) const
{
    QTextLayout layout;
    layOut(layout, std::max(1, width));
    // Rounded up, since a fraction of a pixel cut off would clip the last line.
    return static_cast<int>(std::ceil(layout.boundingRect().height()));
}

// Asks for the width of the text on one line, up to 400, and for the height that the wrapped text
// needs at that width.
QSize HighlightedText::sizeHint() const
{
    const int width = std::min(400, QFontMetrics(font()).horizontalAdvance(m_text) + 1);
    return {width, heightForWidth(width)};
}

QSize HighlightedText::minimumSizeHint() const { return {0, QFontMetrics(font()).lineSpacing()}; }

void HighlightedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QTextLayout layout;
    const bool cut = layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
    if (cut && layout.lineCount() > 0) {
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        painter.setFont(font());
        // The ellipsis is not part of the layout. It is drawn on the last line's baseline, right
        // after its text, in the widget's own font even if a marked piece ends there.
        painter.drawText(QPointF(last.naturalTextWidth(), last.y() + last.ascent()), QString(QChar(0x2026)));
    }
}

void HighlightedText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Layouts that do not ask heightForWidth still keep the lines it needs.
    const int needed = heightForWidth(width());
    // A new minimum height can trigger another layout pass and resize; setting it only when it
    // differs lets that come to rest.
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

bool HighlightedText::event(QEvent* event)
{
    // Wrapping and line heights follow the font, so the surrounding layout has to ask for the size
    // again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    return QWidget::event(event);
}

} // namespace rudo
