/*
 * Draws a parsed note table as a grid of text cells inside a horizontally scrolling area that is
 * always as tall as its content. Each non-empty cell is a read-only text view whose links are
 * registered under a key in the table's own tap handlers; a click travels from the anchor through
 * those handlers to the note link opener. Widths flow down from the table to the columns and
 * cells, while heights flow back up, since wrapped text decides how tall a cell is. The resize
 * handlers of both classes stop once the size they compute no longer differs from the current one.
 */
#include "notes/ui/note_table_view.h"

#include "core/background_tasks.h"
#include "notes/ui/note_link_opener.h"
#include "widgets/app_theme.h"

#include <QCryptographicHash>
#include <QGridLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cmath>

#include <algorithm>

namespace rudo {

NoteSpanText::NoteSpanText(const std::vector<NoteSpan>& spans, NoteLinkTaps* taps, double lineHeight, QWidget* parent)
    : QTextBrowser(parent)
{
    // Without this the browser would try to load the "tap:" address itself on a click;
    // anchorClicked is emitted either way.
    setOpenLinks(false);
    // Clicked into for selecting, never tabbed to: focus must not scroll the list.
    setFocusPolicy(Qt::ClickFocus);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    document()->setDocumentMargin(0);
    QTextCursor cursor(document());
    QTextBlockFormat block;
    // The factor becomes a percentage, so 1.3 is set as 130. It is applied before the spans go in,
    // so that they are inserted into a block that already has it.
    block.setLineHeight(lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(block);
    insertNoteSpans(cursor, spans);
    // The lambda keeps the bare pointer, so taps must stay alive for as long as this view can be
    // clicked.
    if (taps)
        connect(this, &QTextBrowser::anchorClicked, this, [taps](const QUrl& url) { taps->tapAnchor(url.toString()); });
}

int NoteSpanText::heightForWidth(int width) const
{
    QTextDocument* doc = document();
    const qreal old = doc->textWidth();
    doc->setTextWidth(std::max(1, width));
    const int h = static_cast<int>(std::ceil(doc->size().height()));
    doc->setTextWidth(old);
    return h + 2;
}

QSize NoteSpanText::sizeHint() const
{
    // Before the first layout the width says little about the final one; the floor of 200 keeps a
    // tiny width from yielding an enormous height.
    const int w = std::max(width(), 200);
    return {w, heightForWidth(w)};
}

QSize NoteSpanText::minimumSizeHint() const { return {40, heightForWidth(std::max(width(), 40))}; }

void NoteSpanText::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    const int h = heightForWidth(width());
    // Fixing the height causes another resize event. That one computes the same height for the
    // same width and ends here, which stops the recursion.
    if (h != height()) {
        setMinimumHeight(h);
        setMaximumHeight(h);
        updateGeometry();
    }
}

namespace {

// Builds one cell from its raw text: the links are parsed out, and the remaining text starts as a
// single span that applyNoteLinks() cuts up where links occur. Whether a link's target exists is
// looked up now, so its colour reflects the moment the table was built.
QWidget* makeCell(const QString& text, const QTextCharFormat& format, NoteLinkTaps& taps, QWidget* parent)
{
    const ParsedNoteLinks parsed = parseNoteLinks(text);
    std::vector<NoteSpan> spans{{parsed.text, format}};
    if (!parsed.links.empty()) {
        // The tap key is the hash of the raw cell text plus the link's start offset. Cells with
        // identical text share keys, which does no harm as the same text has the same ref at the
        // same offset; differing texts get separate handlers.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
        spans = applyNoteLinks(
            spans, parsed.links, [](const NoteLink& l) { return noteLinkExists(l.ref); }, noteLinkColoursOfTheme(),
            [&taps, hash](const NoteLink& l) {
                return taps.of(hash + QLatin1Char(':') + QString::number(l.start), l.ref);
            });
    }
    auto* cell = new NoteSpanText(spans, &taps, 1.3, parent);
    cell->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return cell;
}

} // namespace

NoteTableView::NoteTableView(NoteTable table, QWidget* parent)
    : QScrollArea(parent), m_table(std::move(table)), m_columns(std::max<int>(1, m_table.header.size())),
      m_taps(
          [this](const QString& ref) { startDetached(openNoteLink(this, ref), QStringLiteral("NoteTableView.link")); })
{
    setObjectName(QStringLiteral("noteTableView"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const ColorScheme& s = AppTheme::current().scheme;
    const QColor border = s.outlineVariant.isValid() ? s.outlineVariant : s.onSurface;
    const QColor head = s.primaryContainer.isValid() ? s.primaryContainer : s.primary;
    const QColor onHead = s.onPrimaryContainer.isValid() ? s.onPrimaryContainer : s.onPrimary;

    // Created without a parent; setWidget() at the end hands it over to the scroll area.
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("noteTableBody"));
    m_body->setAutoFillBackground(true);
    QPalette pal = m_body->palette();
    pal.setColor(QPalette::Window, border); // the gaps between the cells are the lines
    m_body->setPalette(pal);
    m_grid = new QGridLayout(m_body);
    m_grid->setContentsMargins(1, 1, 1, 1);
    m_grid->setSpacing(1);
    // Keeps the body at exactly the size its cells need. As the scroll area does not resize its
    // widget, a wide table overflows and scrolls instead of being squeezed.
    m_grid->setSizeConstraint(QLayout::SetFixedSize);

    auto addCell = [&](int row, int column, const QString& text, const QTextCharFormat& format, const QColor& bg) {
        auto* frame = new QWidget(m_body);
        frame->setAutoFillBackground(true);
        QPalette p = frame->palette();
        p.setColor(QPalette::Window, bg);
        frame->setPalette(p);
        auto* box = new QVBoxLayout(frame);
        box->setContentsMargins(8, 6, 8, 6);
        // An empty text gets a bare widget, which keeps the frame's place in the grid without the
        // cost of a text view.
        box->addWidget(text.isEmpty() ? new QWidget(frame) : makeCell(text, format, m_taps, frame), 0, Qt::AlignTop);
        box->addStretch(1);
        m_grid->addWidget(frame, row, column);
        m_cells[row][column] = frame;
    };

    // Must come before the first addCell(), which writes into this table by index. The extra row
    // is the header, so data row j is found at j + 1.
    m_cells.assign(m_table.rows.size() + 1, std::vector<QWidget*>(m_columns, nullptr));
    QTextCharFormat headFormat;
    headFormat.setFont(TextScale::font(13, QFont::Bold));
    headFormat.setForeground(onHead);
    for (int c = 0; c < m_columns; ++c)
        addCell(0, c, c < m_table.header.size() ? m_table.header[c] : QString(), headFormat, head);
    for (std::size_t j = 0; j < m_table.rows.size(); ++j) {
        const QColor bg = (j % 2 == 1 && s.surfaceContainerLow.isValid()) ? s.surfaceContainerLow : s.surface;
        const QStringList& row = m_table.rows[j];
        // Short rows are filled up with empty cells and entries beyond the header's columns are
        // not shown, so each slot of m_cells ends up with a frame.
        for (int c = 0; c < m_columns; ++c) {
            QTextCharFormat f;
            f.setFont(TextScale::font(13.5, c == 0 ? QFont::Bold : QFont::Normal));
            f.setForeground(s.onSurface);
            addCell(static_cast<int>(j) + 1, c, c < row.size() ? row[c] : QString(), f, bg);
        }
    }
    setWidget(m_body);
    // A provisional width, so that the columns and the height are set before the first resize
    // event brings the real one.
    layOut(1000);
}

int NoteTableView::naturalWidth(int columns) { return kOtherColumn * (std::max(1, columns) - 1) + kFirstColumn; }

// With three columns the natural width is 190 * 2 + 150 = 530. An area of 700 gives 150, 275, 275,
// as (700 - 150) / 2 = 275; an area of 400 falls back to 530 and gives 150, 190, 190, which
// scrolls. Any remainder of the division stays unused. A single column keeps 150, and the loop
// with its division by columns - 1 is never entered.
std::vector<int> NoteTableView::columnWidths(int columns, int available)
{
    columns = std::max(1, columns);
    const int natural = naturalWidth(columns);
    const int total = available <= natural ? natural : available;
    std::vector<int> widths{kFirstColumn};
    for (int c = 1; c < columns; ++c)
        widths.push_back(std::max(kFirstColumn, (total - kFirstColumn) / (columns - 1)));
    return widths;
}

QWidget* NoteTableView::cell(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_cells.size()) || column < 0 || column >= m_columns)
        return nullptr;
    return m_cells[row][column];
}

void NoteTableView::layOut(int available)
{
    // The lines (1 px each) are taken from the room so the table fits exactly.
    const int lines = m_columns + 1;
    std::vector<int> widths = columnWidths(m_columns, std::max(1, available - lines));
    // Resize events often leave the widths as they were, for instance after a change of height
    // alone; the cells are then not touched.
    if (widths == m_widths)
        return;
    m_widths = widths;
    for (auto& row : m_cells)
        for (int c = 0; c < m_columns; ++c)
            row[c]->setFixedWidth(widths[c]);
    m_body->adjustSize();
    setFixedHeight(bodyHeight());
}

// Adds room for the horizontal scroll bar when it is shown or about to be needed. The vertical bar
// is switched off, so without this the bar would hide the foot of the last row with no way to
// scroll to it.
int NoteTableView::bodyHeight() const
{
    int h = m_body->sizeHint().height();
    if (horizontalScrollBar()->isVisible() || m_body->sizeHint().width() > viewport()->width())
        h += horizontalScrollBar()->sizeHint().height();
    return h;
}

QSize NoteTableView::sizeHint() const { return {naturalWidth(m_columns) + m_columns + 1, bodyHeight()}; }

QSize NoteTableView::minimumSizeHint() const { return {100, bodyHeight()}; }

void NoteTableView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layOut(width());
    // Repeated here because layOut() returns early for unchanged widths, while the scroll bar or
    // the cells' heights may still have changed.
    setFixedHeight(bodyHeight());
}

} // namespace rudo
