#pragma once
// The two-pass page flow of the application's PDFs: content is placed down A4
// portrait pages first and painted at the end, when the number of pages is
// known, so every page can carry a footer "page of count". Lengths are given
// in points and kept in device units. Uses the GUI font database.
#include "pdf/pdf_export.h"
#include "pdf/pdf_font_set.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QPdfWriter>

#include <functional>
#include <vector>

class QPainter;

namespace rudo {

struct PageMargins {
    double left, top, right, bottom;
};

constexpr double kA4Width = 595.28;
constexpr double kA4Height = 841.89;

// A document's three fonts in the application font database while it is drawn.
class PageFonts {
public:
    explicit PageFonts(const PdfFonts& fonts) : m_set(fonts.regular, fonts.bold, fonts.fallback) {}

    // The regular family (bold through the weight) with the fallback behind it.
    QFont font(double points, bool bold = false, bool italic = false) const;

private:
    PdfFontSet m_set;
};

// The footer's text of a page (page counted from 1) of count pages.
using FooterText = std::function<QString(int page, int count)>;

struct PageFlowStyle {
    PageMargins margins{40, 40, 40, 48};
    bool runningHeader = false; // the title at the top of every page after the first
    FooterText footer;          // "n / m" when empty
    double footerPoints = 8;
    QColor footerColor{0x61, 0x61, 0x61};
};

using PaintOp = std::function<void(QPainter&)>;

class PageFlow {
public:
    PageFlow(const QString& title, const PageFlowStyle& style, const PageFonts& fonts);

    double pt(double points) const { return points * m_k; }
    double left() const { return pt(m_style.margins.left); }
    double contentWidth() const { return pt(kA4Width - m_style.margins.left - m_style.margins.right); }
    double top() const;
    // The lowest point content may reach: the footer sits below it.
    double bottom() const { return pt(kA4Height - m_style.margins.bottom) - m_footerHeight; }
    double y() const { return m_y; }
    bool pageEmpty() const { return m_pageEmpty; }
    int pageCount() const { return int(m_pages.size()); }
    QPaintDevice* device() { return &m_writer; }

    void newPage();
    void gap(double points);
    // Moves to a new page unless a block of this height fits (or the page is
    // still empty).
    void makeRoom(double height);
    // Places an operation on the current page and moves down by height.
    void place(double height, PaintOp op);
    // A wrapped paragraph, line by line over as many pages as it needs; each
    // line takes at least lineFactor times the font size.
    void paragraph(const QString& text, const QFont& font, const QColor& color, Qt::Alignment align,
                   double lineFactor = 0, double indent = 0);

    // Paints every page with its header and footer; the document's bytes.
    // Throws PdfExportError when the writer fails.
    QByteArray finish();

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfWriter m_writer;
    PageFlowStyle m_style;
    double m_k = 1;
    QFont m_footerFont;
    double m_footerHeight = 0;
    QString m_header;
    std::vector<std::vector<PaintOp>> m_pages;
    double m_y = 0;
    bool m_pageEmpty = true;
};

} // namespace rudo
