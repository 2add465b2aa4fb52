/*
 * Turns a note, a branch of notes or a table into PDF bytes by feeding a PageFlow from top to
 * bottom and returning what its finish() yields. Note text first goes through chunkTextForPdf(),
 * and each chunk becomes a paragraph of its own that the flow breaks over pages line by line.
 * Tables bypass the flow's paragraphs for their cells: they lay out the text themselves, place
 * whole rows as bands, repeat the header on each new page and split a row only when it does not
 * fit.
 */
#include "pdf/pdf_export.h"

#include "core/asset_store.h"
#include "notes/strip_note_links.h"
#include "pdf/page_flow.h"
#include "reference/branch_export.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <tuple>

namespace rudo {

namespace {

constexpr int kMaxChunk = 800;
constexpr int kMaxChunkLines = 30;

constexpr PageMargins kTextMargins{40, 40, 40, 48};
constexpr PageMargins kTableMargins{32, 32, 32, 40};

const QColor kGrey(0x61, 0x61, 0x61);
const QColor kTableHeaderFill(0x45, 0x5A, 0x64);
const QColor kBorder(0xBD, 0xBD, 0xBD);

using FontSet = PageFonts;

PageFlowStyle flowStyle(const PageMargins& margins, bool runningHeader)
{
    PageFlowStyle style;
    style.margins = margins;
    style.runningHeader = runningHeader;
    return style;
}

QByteArray noteDocument(const QString& text, const QString& title, const PdfFonts& files)
{
    // Declared before the flow so that the fonts outlive it: the text is drawn only in finish(),
    // long after the paragraphs were added.
    const FontSet fonts(files);
    PageFlow flow(title, flowStyle(kTextMargins, true), fonts);
    flow.paragraph(title, fonts.font(16, true), Qt::black, Qt::AlignLeft);
    flow.gap(14);
    const QFont body = fonts.font(10);
    for (const QString& chunk : chunkTextForPdf(text)) {
        flow.paragraph(chunk, body, Qt::black, Qt::AlignJustify, 1.6);
        flow.gap(4);
    }
    return flow.finish();
}

// The laid-out lines of a table cell's text.
struct CellText {
    std::shared_ptr<QTextLayout> layout;
    double height = 0;
};

// Lays the text out in a column of this width, with each line positioned below the one before,
// unlike PageFlow::paragraph(), which keeps them all at the origin. Code that draws from the
// middle of a cell must therefore subtract the first drawn line's y.
CellText cellText(const QString& text, const QFont& font, double width, QPaintDevice* device)
{
    CellText out;
    out.layout = std::make_shared<QTextLayout>(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font,
                                               device);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout->setTextOption(option);
    out.layout->setCacheEnabled(true);
    out.layout->beginLayout();
    for (QTextLine line = out.layout->createLine(); line.isValid(); line = out.layout->createLine()) {
        // Padding can use up a narrow column; the width given to a line stays at least one unit.
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, out.height));
        out.height += line.height();
    }
    out.layout->endLayout();
    return out;
}

} // namespace

PdfFonts loadPdfFonts()
{
    const auto read = [](const char* path) {
        const QString name = QString::fromLatin1(path);
        const auto bytes = AssetStore::read(name);
        // An empty file counts as missing, so the export stops here with the file's name.
        if (!bytes || bytes->isEmpty())
            throw PdfExportError(QStringLiteral("Yazı tipi bulunamadı: ") + name);
        return *bytes;
    };
    return {read("assets/fonts/NotoSans-Regular.ttf"), read("assets/fonts/NotoSans-Bold.ttf"),
            read("assets/fonts/DejaVuSans.ttf")};
}

// Cuts a line into pieces of at most kMaxChunk characters, at spaces where possible. Words gather
// in a buffer that is written out when the next word and its space would pass the limit; the space
// at such a break is dropped. A longer word is cut hard: 2000 characters give pieces of 800, 800
// and 400, and the word after it starts a new piece.
QStringList splitLongLine(const QString& line)
{
    QStringList out;
    QString buffer;
    for (const QString& word : line.split(QLatin1Char(' '))) {
        if (word.size() <= kMaxChunk) {
            if (!buffer.isEmpty() && buffer.size() + word.size() + 1 > kMaxChunk) {
                out << buffer;
                buffer.clear();
            }
            if (!buffer.isEmpty())
                buffer += QLatin1Char(' ');
            buffer += word;
        } else {
            if (!buffer.isEmpty()) {
                out << buffer;
                buffer.clear();
            }
            for (qsizetype i = 0; i < word.size(); i += kMaxChunk)
                out << word.mid(i, kMaxChunk);
        }
    }
    if (!buffer.isEmpty())
        out << buffer;
    return out;
}

// Groups the lines of the text, links stripped, into chunks of at most kMaxChunk characters and
// kMaxChunkLines lines. Progress is tracked by the line count and not by whether the chunk has
// text, because empty lines are content too and must survive as spacing.
QStringList chunkTextForPdf(const QString& text)
{
    QStringList chunks;
    QString current;
    int lines = 0;
    const auto close = [&] {
        chunks << current;
        current.clear();
        lines = 0;
    };
    for (const QString& line : stripNoteLinks(text).split(QLatin1Char('\n'))) {
        if (line.size() > kMaxChunk) {
            // The open chunk is written out first, or the long line's pieces would come before the
            // text that precedes them.
            if (lines > 0)
                close();
            chunks << splitLongLine(line);
            continue;
        }
        // The extra 1 is the line break: after 500 characters a line of 299 still joins (800), one
        // of 300 starts a new chunk (801).
        if (lines > 0 && (current.size() + line.size() + 1 > kMaxChunk || lines >= kMaxChunkLines))
            close();
        if (lines > 0)
            current += QLatin1Char('\n');
        current += line;
        ++lines;
    }
    if (lines > 0)
        close();
    // Also true for an empty list, which a text made up of one overlong line of spaces produces.
    // Either way the caller gets one empty chunk, never an empty list.
    const bool blank = std::all_of(chunks.begin(), chunks.end(),
                                   [](const QString& c) { return c.trimmed().isEmpty(); });
    if (blank)
        return {QString()};
    return chunks;
}

QByteArray buildNotePdf(const QString& text, const QString& title) { return noteDocument(text, title, loadPdfFonts()); }

QByteArray buildNotePdf(const QString& text, const QString& title, const PdfFonts& fonts)
{
    return noteDocument(text, title, fonts);
}

QByteArray buildBranchPdf(const std::vector<BranchExportEntry>& entries, const QString& title)
{
    const FontSet fonts(loadPdfFonts());
    PageFlow flow(title, flowStyle(kTextMargins, true), fonts);
    flow.paragraph(title, fonts.font(18, true), Qt::black, Qt::AlignLeft);
    flow.gap(4);
    flow.paragraph(QString::number(exportContentCount(entries)) + QStringLiteral(" içerik"), fonts.font(9), kGrey,
                   Qt::AlignLeft);
    flow.gap(16);
    flow.paragraph(QStringLiteral("İçindekiler"), fonts.font(12, true), Qt::black, Qt::AlignLeft);
    flow.gap(6);
    const QFont tocFont = fonts.font(9);
    for (const BranchExportEntry& e : entries) {
        // The contents list shows only the headings, indented 12 pt per level: depth 2 starts 24
        // pt in.
        if (e.isContent())
            continue;
        flow.paragraph(e.title, tocFont, Qt::black, Qt::AlignLeft, 0, 12.0 * e.depth);
        flow.gap(2);
    }
    flow.gap(18);
    const QFont body = fonts.font(10);
    const QFont itemTitle = fonts.font(11, true);
    const QFont sourceFont = fonts.font(8, false, true);
    for (const BranchExportEntry& e : entries) {
        if (!e.isContent()) {
            static const double sizes[] = {15, 13, 12};
            flow.gap(10);
            // Depths 0 to 2 pick from the table; the range check keeps other depths, negative ones
            // included, from indexing outside it, and they get 11 pt.
            flow.paragraph(e.title, fonts.font(e.depth >= 0 && e.depth < 3 ? sizes[e.depth] : 11, true), Qt::black,
                           Qt::AlignLeft);
            flow.gap(6);
            continue;
        }
        flow.paragraph(e.title, itemTitle, Qt::black, Qt::AlignLeft);
        flow.gap(4);
        // Relies on text being set in each entry for which isContent() holds.
        for (const QString& chunk : chunkTextForPdf(*e.text)) {
            flow.paragraph(chunk, body, Qt::black, Qt::AlignJustify, 1.5);
            flow.gap(4);
        }
        if (e.source) {
            flow.paragraph(QStringLiteral("Kaynak: ") + *e.source, sourceFont, kGrey, Qt::AlignLeft);
            flow.gap(4);
        }
        flow.gap(10);
    }
    return flow.finish();
}

// A column's weight is the length of its longest text, header included, held between 8 and 40: a
// longest text of 5 characters gives 8, one of 200 gives 40. Cells missing from a short row are
// skipped and those beyond the headers are ignored.
std::vector<int> tableColumnWeights(const QStringList& headers, const std::vector<QStringList>& rows)
{
    std::vector<int> weights;
    for (qsizetype c = 0; c < headers.size(); ++c) {
        qsizetype longest = headers[c].size();
        for (const QStringList& row : rows) {
            if (c < row.size())
                longest = std::max(longest, row[c].size());
        }
        weights.push_back(int(std::clamp<qsizetype>(longest, 8, 40)));
    }
    return weights;
}

QByteArray buildTablePdf(const QStringList& headers, const std::vector<QStringList>& rows, const QString& subtitle,
                         const QString& title)
{
    const FontSet fonts(loadPdfFonts());
    PageFlow flow(title, flowStyle(kTableMargins, false), fonts);
    flow.paragraph(title, fonts.font(16, true), Qt::black, Qt::AlignLeft);
    flow.gap(4);
    flow.paragraph(subtitle, fonts.font(10), kGrey, Qt::AlignLeft);
    flow.gap(12);
    const qsizetype columns = headers.size();
    // Without columns the weights would add up to zero, and the widths below divide by that sum.
    if (columns == 0)
        return flow.finish();

    const std::vector<int> weights = tableColumnWeights(headers, rows);
    const int total = std::accumulate(weights.begin(), weights.end(), 0);
    std::vector<double> xs{flow.left()}; // column edges
    std::vector<double> widths;
    for (int w : weights) {
        // Weights 8 and 40 share the width as one sixth and five sixths.
        widths.push_back(flow.contentWidth() * w / total);
        xs.push_back(xs.back() + widths.back());
    }
    const double padX = flow.pt(6), padY = flow.pt(4);
    const double border = flow.pt(0.5);
    const QFont headFont = fonts.font(9, true);
    const QFont cellFont = fonts.font(9);

    // One row of cells: the lines [from, to) of each cell, in a band of that
    // height at the flow's position; centred vertically when whole.
    struct Cell {
        CellText text;
        int from = 0;
    };
    // Here to holds the exclusive end line of each cell. The band's top is read before place()
    // moves the flow down, and the closure takes copies of the positions and shares the layouts,
    // so the caller may change or drop its cells afterwards.
    const auto placeBand = [&](const std::vector<Cell>& cells, const std::vector<int>& to, double height, bool whole,
                               bool header) {
        const double top = flow.y();
        std::vector<std::tuple<std::shared_ptr<QTextLayout>, int, int, QPointF>> parts;
        for (size_t c = 0; c < cells.size(); ++c) {
            const Cell& cell = cells[c];
            // A cell whose lines are used up draws no text, but its border is still drawn with the
            // band.
            if (cell.from >= to[c])
                continue;
            const double firstY = cell.text.layout->lineAt(cell.from).y();
            double textHeight = 0;
            for (int i = cell.from; i < to[c]; ++i)
                textHeight += cell.text.layout->lineAt(i).height();
            const double offset = whole ? (height - textHeight) / 2 : padY;
            parts.emplace_back(cell.text.layout, cell.from, to[c], QPointF(xs[c] + padX, top + offset - firstY));
        }
        const std::vector<double> edges = xs;
        flow.place(height, [parts, edges, top, height, header, border](QPainter& p) {
            const QRectF band(edges.front(), top, edges.back() - edges.front(), height);
            if (header)
                p.fillRect(band, kTableHeaderFill);
            p.setPen(header ? Qt::white : Qt::black);
            for (const auto& [layout, from, to, at] : parts) {
                for (int i = from; i < to; ++i)
                    layout->lineAt(i).draw(&p, at);
            }
            // Borders come last, so that the header's fill does not cover them.
            p.setPen(QPen(kBorder, border));
            p.setBrush(Qt::NoBrush);
            for (size_t c = 0; c + 1 < edges.size(); ++c)
                p.drawRect(QRectF(edges[c], top, edges[c + 1] - edges[c], height));
        });
    };
    // Gives each row exactly one cell per header: missing texts become empty cells, surplus ones
    // are dropped.
    const auto makeCells = [&](const QStringList& texts, const QFont& font) {
        std::vector<Cell> cells;
        for (qsizetype c = 0; c < columns; ++c)
            cells.push_back(
                {cellText(c < texts.size() ? texts[c] : QString(), font, widths[size_t(c)] - 2 * padX, flow.device())});
        return cells;
    };
    const auto wholeHeight = [&](const std::vector<Cell>& cells) {
        double h = 0;
        for (const Cell& cell : cells)
            h = std::max(h, cell.text.height);
        return h + 2 * padY;
    };
    const auto ends = [](const std::vector<Cell>& cells) {
        std::vector<int> to;
        for (const Cell& cell : cells)
            to.push_back(cell.text.layout->lineCount());
        return to;
    };

    const std::vector<Cell> head = makeCells(headers, headFont);
    const double headHeight = wholeHeight(head);
    // The header is laid out once, and the same layouts are drawn again on each page.
    const auto placeHead = [&] { placeBand(head, ends(head), headHeight, true, true); };

    flow.makeRoom(headHeight);
    placeHead();
    // Tells whether a body row already stands on the page. The flow's own pageEmpty() cannot,
    // since the header counts as content.
    bool rowOnPage = false;
    for (const QStringList& texts : rows) {
        std::vector<Cell> cells = makeCells(texts, cellFont);
        const double height = wholeHeight(cells);
        // A row moves to a new page only if another row precedes it here; otherwise the page would
        // hold a header with nothing beneath it.
        if (flow.y() + height > flow.bottom() && rowOnPage) {
            flow.newPage();
            placeHead();
        }
        // Tested again because the position may have changed. A row that fits under the fresh
        // header stays whole.
        if (flow.y() + height <= flow.bottom()) {
            placeBand(cells, ends(cells), height, true, false);
            rowOnPage = true;
            continue;
        }
        // Taller than a page: as many lines of each cell as fit, then on.
        const std::vector<int> last = ends(cells);
        for (;;) {
            // May be less than one line high, or even negative, when the header leaves little
            // space.
            const double room = flow.bottom() - flow.y() - 2 * padY;
            std::vector<int> to;
            double band = 0;
            bool more = false;
            for (size_t c = 0; c < cells.size(); ++c) {
                int i = cells[c].from;
                double used = 0;
                while (i < last[c]) {
                    const double h = cells[c].text.layout->lineAt(i).height();
                    // Each unfinished cell takes at least one line per pass, however small the
                    // room, so the loop always ends. With room for 100 units and lines of 12, a
                    // cell of 20 lines is split into 8, 8 and 4.
                    if (used + h > room && i > cells[c].from)
                        break;
                    used += h;
                    ++i;
                }
                to.push_back(i);
                band = std::max(band, used);
                more = more || i < last[c];
            }
            placeBand(cells, to, band + 2 * padY, false, false);
            rowOnPage = true;
            if (!more)
                break;
            // The next band resumes each cell where this one stopped; finished cells then have
            // nothing left to draw.
            for (size_t c = 0; c < cells.size(); ++c)
                cells[c].from = to[c];
            flow.newPage();
            placeHead();
        }
    }
    return flow.finish();
}

} // namespace rudo
