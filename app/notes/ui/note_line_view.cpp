/*
 * Shows a note as plain text with one block per line and lays the looks of links and marks over it
 * as late as possible. A generation number drives this: a line whose stamp differs from the
 * current one is formatted when it is about to be painted or measured, and raising the number
 * makes every line stale at once. Scrolling works in wrapped text lines, the unit of the scroll
 * bar, while hit testing goes from a point to a character and from there to the span that holds
 * it.
 */
#include "notes/ui/note_line_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVariantAnimation>

#include <cmath>

namespace rudo {

NoteLineView::NoteLineView(QWidget* parent) : QPlainTextEdit(parent), m_animation(new QVariantAnimation(this))
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves with no button held would not arrive and the pointer shape could not
    // follow the links.
    viewport()->setMouseTracking(true);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
}

void NoteLineView::setLines(const QString& visibleText, SpanFunction spans)
{
    m_spans = std::move(spans);
    setPlainText(visibleText);
    // Sized after the text is set, since the block count comes from it; 0 is below any generation
    // in use, so all lines start out stale.
    m_formatted.assign(std::size_t(document()->blockCount()), 0);
    ++m_generation;
}

void NoteLineView::invalidateFormats()
{
    ++m_generation;
    viewport()->update();
}

void NoteLineView::formatLine(const QTextBlock& block)
{
    const auto n = std::size_t(block.blockNumber());
    // An invalid block has number -1, which becomes a huge unsigned value and is caught by the
    // size test.
    if (n >= m_formatted.size() || m_formatted[n] == m_generation || !m_spans)
        return;
    m_formatted[n] = m_generation;
    QList<QTextLayout::FormatRange> ranges;
    int at = 0;
    for (const NoteSpan& span : m_spans(block.blockNumber())) {
        if (!span.text.isEmpty() && !span.format.properties().isEmpty())
            ranges.append({at, int(span.text.size()), span.format});
        // Spans without a format still move the offset: "See " and then a link "art. 5" give one
        // range at 4 with length 6.
        at += int(span.text.size());
    }
    // Nothing to set and nothing old to clear, so the line is spared a new layout.
    if (ranges.isEmpty() && block.layout()->formats().isEmpty())
        return;
    block.layout()->setFormats(ranges);
    // Relays out this line alone (now, when it was laid out; else when shown).
    document()->markContentsDirty(block.position(), block.length());
}

void NoteLineView::formatVisibleLines()
{
    const double height = viewport()->height();
    QTextBlock block = firstVisibleBlock();
    const QPointF offset = contentOffset();
    // Formatted before it is measured, because bold text can wrap into more rows and change the
    // height.
    formatLine(block);
    double top = block.isValid() ? blockBoundingGeometry(block).translated(offset).top() : 0;
    while (block.isValid() && top <= height) {
        formatLine(block);
        top += blockBoundingRect(block).height();
        block = block.next();
    }
}

void NoteLineView::paintEvent(QPaintEvent* event)
{
    formatVisibleLines();
    QPlainTextEdit::paintEvent(event);
}

void NoteLineView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // Formats carry theme colours and the body font's weight.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::FontChange)
        invalidateFormats();
}

double NoteLineView::lineTop(int line)
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return 0;
    return blockBoundingGeometry(block).translated(contentOffset()).top();
}

// Walks up from the line, adding the heights of the lines above until the wanted distance is used
// up. With a viewport of 400 and alignment 0.5 that distance is 200: if 180 is used and the next
// line up is 60 high in 4 rows, one row of 15 still fits, so the view starts at that line's last
// row. An unknown line keeps the current scroll value.
int NoteLineView::scrollValueFor(int line, double alignment)
{
    QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return verticalScrollBar()->value();
    const double want = alignment * viewport()->height();
    double above = 0;
    while (block.previous().isValid()) {
        const QTextBlock prev = block.previous();
        // Heights depend on the formats, so lines not shown yet are formatted here as well.
        formatLine(prev);
        const double h = blockBoundingRect(prev).height();
        if (above + h > want) {
            // Part of a wrapped line fits: start inside it.
            const int lines = std::max(1, prev.lineCount());
            const int fits = int(std::floor((want - above) / (h / lines)));
            if (fits > 0)
                return prev.firstLineNumber() + lines - fits;
            break;
        }
        above += h;
        block = prev;
    }
    return block.firstLineNumber();
}

void NoteLineView::jumpToLine(int line, double alignment)
{
    // A running animation would overwrite the new position at its next step.
    m_animation->stop();
    verticalScrollBar()->setValue(scrollValueFor(line, alignment));
}

void NoteLineView::scrollToLine(int line, double alignment, int ms)
{
    m_animation->stop();
    const int from = verticalScrollBar()->value();
    const int to = scrollValueFor(line, alignment);
    if (from == to)
        return;
    m_animation->setDuration(ms);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->start();
}

QString NoteLineView::anchorAtPoint(const QPoint& point)
{
    const QTextCursor cursor = cursorForPosition(point);
    const QTextBlock block = cursor.block();
    if (!block.isValid() || !m_spans)
        return {};
    // The cursor lands on the nearest character boundary: the character under
    // the point is the one before or after it.
    for (int pos : {cursor.position() - 1, cursor.position()}) {
        // The block's length includes its separator, which is no character to hit.
        if (pos < block.position() || pos >= block.position() + block.length() - 1)
            continue;
        QTextCursor left(document());
        left.setPosition(pos);
        QTextCursor right(document());
        right.setPosition(pos + 1);
        const QRect a = cursorRect(left);
        const QRect b = cursorRect(right);
        // Different tops mean that the two positions lie on either side of a wrap. The cursor also
        // snaps to the nearest text from blank space, so points outside the character's box are
        // dropped here and below.
        if (a.top() != b.top() || point.y() < a.top() || point.y() > a.bottom())
            continue;
        // Taking the smaller and larger edge also covers right-to-left text, where the next
        // position lies to the left.
        if (point.x() < std::min(a.left(), b.left()) || point.x() > std::max(a.left(), b.left()))
            continue;
        const int offset = pos - block.position();
        int at = 0;
        for (const NoteSpan& span : m_spans(block.blockNumber())) {
            if (offset >= at && offset < at + span.text.size())
                return span.format.isAnchor() ? span.format.anchorHref() : QString();
            at += int(span.text.size());
        }
    }
    return {};
}

void NoteLineView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPos = event->position().toPoint();
    QPlainTextEdit::mousePressEvent(event);
}

void NoteLineView::mouseMoveEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    if (event->buttons() == Qt::NoButton)
        viewport()->setCursor(anchorAtPoint(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                                   : Qt::PointingHandCursor);
}

void NoteLineView::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    // A click is a left press and release closer together than the drag distance. The second press
    // of a double click goes to another handler, so its release finds m_pressed false and the link
    // is not opened twice.
    const bool click = m_pressed && event->button() == Qt::LeftButton
                       && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance();
    m_pressed = false;
    // Read after the base class has handled the release, so a release that leaves text selected
    // opens nothing.
    if (!click || textCursor().hasSelection())
        return;
    const QString href = anchorAtPoint(pos);
    if (!href.isEmpty())
        emit anchorClicked(href);
}

} // namespace rudo
