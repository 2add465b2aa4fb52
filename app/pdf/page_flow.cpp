/*
 * Builds a PDF in two passes over one set of coordinates. As the caller adds content, each piece
 * becomes a closure that already holds its position, stored in the list of the page current at
 * that moment; finish() then replays those lists into the writer. Text is measured against the
 * writer itself, so line breaks found in the first pass hold in the second. finish() must come
 * last.
 */
#include "pdf/page_flow.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace rudo {

QFont PageFonts::font(double points, bool bold, bool italic) const
{
    QFont f;
    f.setFamilies({m_set.regular(), m_set.fallback()});
    f.setPointSizeF(points);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

PageFlow::PageFlow(const QString& title, const PageFlowStyle& style, const PageFonts& fonts)
    : m_buffer(&m_bytes), m_writer(&m_buffer), m_style(style)
{
    m_buffer.open(QIODevice::WriteOnly);
    m_writer.setPageSize(QPageSize(QPageSize::A4));
    // With no margins in the writer the origin is the paper's corner, so left() and top() add the
    // margins just once.
    m_writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    m_writer.setTitle(title);
    m_writer.setCreator(QStringLiteral("RUDO"));
    m_k = m_writer.resolution() / 72.0;
    m_footerFont = fonts.font(style.footerPoints);
    m_footerHeight = QFontMetricsF(m_footerFont, &m_writer).height();
    if (style.runningHeader)
        m_header = QString(title).replace(QLatin1Char('\n'), QLatin1Char(' '));
    newPage();
}

double PageFlow::top() const
{
    return pt(m_style.margins.top) + (m_style.runningHeader && m_pages.size() > 1 ? m_footerHeight + pt(10) : 0);
}

void PageFlow::newPage()
{
    // The page is added before top() is asked, because top() leaves room for the running header
    // only from the second page on.
    m_pages.emplace_back();
    m_y = top();
    m_pageEmpty = true;
}

void PageFlow::gap(double points)
{
    m_y += pt(points);
    // The rest of a gap is dropped at a page break, so the new page starts at top(). A gap does
    // not count as content: it leaves m_pageEmpty set.
    if (m_y > bottom())
        newPage();
}

void PageFlow::makeRoom(double height)
{
    // On an empty page a block that is too tall is placed anyway and runs past bottom(); moving on
    // would leave a blank page behind.
    if (m_y + height > bottom() && !m_pageEmpty)
        newPage();
}

void PageFlow::place(double height, PaintOp op)
{
    m_pages.back().push_back(std::move(op));
    m_y += height;
    m_pageEmpty = false;
}

void PageFlow::paragraph(const QString& text, const QFont& font, const QColor& color, Qt::Alignment align,
                         double lineFactor, double indent)
{
    auto layout = std::make_shared<QTextLayout>(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font,
                                                &m_writer);
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const double width = contentWidth() - pt(indent);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        // Each line sits at the layout's origin, so that it can be drawn at its own point, even on
        // another page than its neighbours.
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    const double minPitch = lineFactor * pt(font.pointSizeF());
    const double x = left() + pt(indent);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const double natural = layout->lineAt(i).height();
        // With lineFactor 1.6 and a 10 pt font a line takes at least 16 pt, the surplus split
        // above and below it; factor 0 keeps the natural height.
        const double pitch = std::max(natural, minPitch);
        makeRoom(pitch);
        const QPointF at(x, m_y + (pitch - natural) / 2);
        place(pitch, [layout, i, at, color](QPainter& p) {
            p.setPen(color);
            layout->lineAt(i).draw(&p, at);
        });
    }
}

QByteArray PageFlow::finish()
{
    const int count = int(m_pages.size());
    {
        QPainter painter;
        if (!painter.begin(&m_writer))
            throw PdfExportError(QStringLiteral("PDF yazılamadı."));
        const QFontMetricsF small(m_footerFont, &m_writer);
        for (int page = 0; page < count; ++page) {
            // Beginning the painter already opens the first page, so only later ones are
            // requested.
            if (page > 0 && !m_writer.newPage())
                throw PdfExportError(QStringLiteral("PDF yazılamadı."));
            painter.setFont(m_footerFont);
            painter.setPen(m_style.footerColor);
            if (m_style.runningHeader && page > 0) {
                painter.drawText(QRectF(left(), pt(m_style.margins.top), contentWidth(), m_footerHeight),
                                 Qt::AlignLeft | Qt::AlignTop,
                                 small.elidedText(m_header, Qt::ElideRight, contentWidth()));
            }
            for (const PaintOp& op : m_pages[size_t(page)])
                op(painter);
            const QString footer = m_style.footer ? m_style.footer(page + 1, count)
                                                  : QStringLiteral("%1 / %2").arg(page + 1).arg(count);
            // The page's operations may have changed font and pen.
            painter.setFont(m_footerFont);
            painter.setPen(m_style.footerColor);
            painter.drawText(QRectF(left(), bottom(), contentWidth(), m_footerHeight), Qt::AlignRight | Qt::AlignTop,
                             footer);
        }
        if (!painter.end())
            throw PdfExportError(QStringLiteral("PDF yazılamadı."));
    }
    return m_bytes;
}

} // namespace rudo
