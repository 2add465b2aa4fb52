/*
 * Turns an analysis, its trends and a NetProfit into the bytes of a paged PDF. The pharmacyReport
 * functions only build rows of cell text and draw nothing; buildPharmacyReportPdf collects those
 * rows and the findings, then passes them section by section to a ReportWriter. The writer
 * measures text with QTextLayout, uses the height to find room in the PageFlow, and gives the flow
 * closures that do the painting. Sections must be written in reading order, since each one starts
 * where the flow's position was left, and finish() comes last.
 */
#include "analytics/pharmacy_report_pdf.h"

#include "analytics/pharmacy_analysis.h"
#include "analytics/pharmacy_findings.h"
#include "analytics/pharmacy_profit.h"
#include "analytics/pharmacy_trends.h"
#include "core/tr_date.h"
#include "pdf/page_flow.h"
#include "pdf/pdf_export.h"
#include "pharmacy_import/pharmacy_format.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <numeric>

namespace rudo {

namespace {

constexpr PageMargins kMargins{36, 32, 36, 36};
const QColor kGrey = QColor::fromRgbF(0.4f, 0.4f, 0.4f);
const QColor kRule(189, 189, 189);
const QColor kHeadFill(238, 238, 238);
constexpr double kCellPadX = 4;
constexpr double kCellPadY = 2.5;
constexpr int kNameLimit = 52;

using Row = QStringList;

// Without ligatures: Turkish text keeps "fi" as two letters (the dot of the i
// tells i from ı), and the PDF's text reads back as typed.
QFont reportFont(const PageFonts& fonts, double points, bool bold = false)
{
    QFont f = fonts.font(points, bold);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// Lays out one cell's text in the given width.
struct Cell {
    // Shared because a QTextLayout cannot be copied, while cells are copied into the paint
    // closures; the layout lives as long as one of them holds it.
    std::shared_ptr<QTextLayout> layout;
    double height = 0;
};

// Breaks the text into lines and stacks them by hand: each line is placed at the height reached so
// far, then adds its own. The final sum is the cell's height, which callers need before they can
// choose a page. The device is passed on so that the text is measured with the metrics it will be
// painted with.
Cell layoutCell(const QString& text, const QFont& font, Qt::Alignment align, double width, QPaintDevice* device)
{
    Cell cell;
    cell.layout = std::make_shared<QTextLayout>(text, font, device);
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    cell.layout->setTextOption(option);
    // Keeps the layout data after endLayout, as the drawing happens later in a closure.
    cell.layout->setCacheEnabled(true);
    cell.layout->beginLayout();
    for (QTextLine line = cell.layout->createLine(); line.isValid(); line = cell.layout->createLine()) {
        // The padding can use up a very narrow column; at least 1 keeps the line width positive.
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, cell.height));
        cell.height += line.height();
    }
    cell.layout->endLayout();
    return cell;
}

// Writes headings, tables and bullets into a PageFlow that it only refers to, so the flow must
// outlive it. gap() is given points, while makeRoom() and place() are given lengths already
// converted with pt() or measured on the device.
class ReportWriter {
public:
    ReportWriter(PageFlow& flow, const PageFonts& fonts)
        : m_flow(flow), m_cell(reportFont(fonts, 8.5)), m_head(reportFont(fonts, 8.5, true)),
          m_heading(reportFont(fonts, 11, true))
    {}

    const QFont& cellFont() const { return m_cell; }

    // A heading kept with at least the start of what follows it.
    void heading(const QString& text)
    {
        m_flow.gap(10);
        m_flow.makeRoom(m_flow.pt(60));
        m_flow.paragraph(text, m_heading, Qt::black, Qt::AlignLeft);
        m_flow.gap(4);
    }

    // Rows move to the next page whole, the header row repeated above them.
    void table(const Row& header, const std::vector<Row>& rows)
    {
        const std::vector<int> weights = tableColumnWeights(header, rows);
        const int total = std::accumulate(weights.begin(), weights.end(), 0);
        // One more edge than there are columns: column c runs from edges[c] to edges[c + 1].
        // Weights 2, 1, 1 over a width of 400 starting at 36 give 36, 236, 336, 436. The max keeps
        // a zero weight sum from dividing by zero.
        std::vector<double> edges{m_flow.left()};
        for (int w : weights)
            edges.push_back(edges.back() + m_flow.contentWidth() * w / std::max(total, 1));
        // Measures a row without painting it, so the page can be chosen first. The number of
        // columns comes from the edges, so a row with fewer texts gets empty cells. The tallest
        // cell sets the height, with padding added above and below, and the text width leaves out
        // the padding on both sides.
        const auto band = [&](const Row& texts, bool isHeader) {
            std::vector<Cell> cells;
            double height = 0;
            for (size_t c = 0; c + 1 < edges.size(); ++c) {
                const QString text = qsizetype(c) < texts.size() ? texts[qsizetype(c)] : QString();
                const Qt::Alignment align = c == 0 ? Qt::AlignLeft : Qt::AlignRight;
                cells.push_back(layoutCell(text, isHeader ? m_head : m_cell, align,
                                           edges[c + 1] - edges[c] - 2 * m_flow.pt(kCellPadX), m_flow.device()));
                height = std::max(height, cells.back().height);
            }
            return std::make_pair(std::move(cells), height + 2 * m_flow.pt(kCellPadY));
        };
        const auto place = [&](const std::vector<Cell>& cells, double height, bool isHeader) {
            // Read before m_flow.place moves the position on; the closure paints at this stored
            // top and takes copies of everything else it uses, since the locals here end with the
            // call.
            const double top = m_flow.y();
            const double padX = m_flow.pt(kCellPadX);
            const double rule = m_flow.pt(0.4);
            m_flow.place(height, [cells, edges, top, height, isHeader, padX, rule](QPainter& p) {
                if (isHeader)
                    p.fillRect(QRectF(edges.front(), top, edges.back() - edges.front(), height), kHeadFill);
                p.setPen(Qt::black);
                for (size_t c = 0; c < cells.size(); ++c) {
                    // Centres the cell vertically: text 12 high in a row of 20 starts 4 below the
                    // top.
                    const QPointF at(edges[c] + padX, top + (height - cells[c].height) / 2);
                    cells[c].layout->draw(&p, at);
                }
                p.setPen(QPen(kRule, rule));
                // The grid is drawn over the text, so a brush still set on the painter would fill
                // the boxes and cover it.
                p.setBrush(Qt::NoBrush);
                for (size_t c = 0; c + 1 < edges.size(); ++c)
                    p.drawRect(QRectF(edges[c], top, edges[c + 1] - edges[c], height));
            });
        };
        // Laid out once; later pages place the same cells again.
        const auto [headCells, headHeight] = band(header, true);
        m_flow.makeRoom(headHeight);
        place(headCells, headHeight, true);
        for (const Row& row : rows) {
            const auto [cells, height] = band(row, false);
            // Checked by hand instead of with makeRoom, because a page change here also has to
            // repeat the header before the row.
            if (m_flow.y() + height > m_flow.bottom()) {
                m_flow.newPage();
                place(headCells, headHeight, true);
            }
            place(cells, height, false);
        }
    }

    // "•  " and the text wrapping under itself, 2.5 pt below.
    void bullet(const QString& text)
    {
        const QString mark = QStringLiteral("•  ");
        const Cell markCell = layoutCell(mark, m_cell, Qt::AlignLeft, m_flow.contentWidth(), m_flow.device());
        const double indent = markCell.layout->lineAt(0).naturalTextWidth();
        // The body gets the width left beside the mark, so its wrapped lines all start at the same
        // indent.
        const Cell body = layoutCell(text, m_cell, Qt::AlignLeft, m_flow.contentWidth() - indent, m_flow.device());
        const double x = m_flow.left();
        // Each line is placed on its own, so a long finding can continue on the next page, unlike
        // a table row. The mark goes with the first line only.
        for (int i = 0; i < body.layout->lineCount(); ++i) {
            const QTextLine line = body.layout->lineAt(i);
            const double height = line.height();
            m_flow.makeRoom(height);
            const double top = m_flow.y();
            const auto layout = body.layout;
            const auto markLayout = i == 0 ? markCell.layout : nullptr;
            m_flow.place(height, [layout, markLayout, i, x, indent, top](QPainter& p) {
                p.setPen(Qt::black);
                // A QTextLine is only a view into its layout, so the closure holds the layout and
                // fetches the line again when it paints.
                const QTextLine l = layout->lineAt(i);
                if (markLayout)
                    markLayout->lineAt(0).draw(&p, QPointF(x, top));
                // Drawing adds the line's own offset within the layout. Taking l.y() off puts the
                // line at top; otherwise a second line with y = 11 would land 11 too low, as the
                // flow has already moved down for it.
                l.draw(&p, QPointF(x + indent, top - l.y()));
            });
        }
        m_flow.gap(2.5);
    }

private:
    PageFlow& m_flow;
    QFont m_cell;
    QFont m_head;
    QFont m_heading;
};

// Without net sales there is no ratio to show, so the whole note stays empty, prefix included.
QString ratioNote(const QString& prefix, double profit, double net)
{
    return net == 0 ? QString() : prefix + pct(profit / net);
}

// The card part of cash plus card, in Turkish notation: cash 50 and card 30 give 30 / 80, shown as
// "%37,5". Takings that are neither cash nor card do not enter the share; with both at 0 it reads
// "%0,0".
QString cardShare(double cash, double card)
{
    const double sum = cash + card;
    const double share = sum == 0 ? 0 : card / sum * 100;
    return QLatin1Char('%') + QString::number(share, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Cuts at 52 characters and adds an ellipsis, so a long product name does not take over the first
// column.
QString shortName(const QString& name)
{
    return name.size() > kNameLimit ? name.left(kNameLimit) + QChar(0x2026) : name;
}

} // namespace

// Each row is label, amount and note, matching the three header cells buildPharmacyReportPdf puts
// above them. Rows are left out when the analysis lacks that kind of data, so an empty analysis
// can give an empty table. The leading spaces in the channel labels indent them under the net
// sales row.
std::vector<QStringList> pharmacyReportSummary(const PharmacyAnalysis& a, const NetProfit& np)
{
    std::vector<Row> rows;
    if (a.hasSales())
        rows.push_back(
            {QStringLiteral("Net satış"), tl(a.netSales()), formatUnits(a.soldUnits()) + QStringLiteral(" kutu")});
    if (a.hasChannels()) {
        rows.push_back({QStringLiteral("   reçeteli"), tl(a.rxNet()),
                        ratioNote(QStringLiteral("kâr oranı "), a.rxProfit(), a.rxNet())});
        rows.push_back({QStringLiteral("   perakende"), tl(a.retailNet()),
                        ratioNote(QStringLiteral("kâr oranı "), a.retailProfit(), a.retailNet())});
    }
    if (a.hasSales())
        rows.push_back(
            {QStringLiteral("Brüt kâr"), tl(a.grossProfit()), QStringLiteral("kâr oranı ") + pct(a.margin())});
    // Without a period (months 0) a monthly figure would read "0 TL": the note stays empty.
    if (np.expenses > 0) {
        rows.push_back({QStringLiteral("Giderler"), tl(np.expenses),
                        np.months > 0 ? QStringLiteral("ayda ") + tl(np.expenses / np.months) : QString()});
        rows.push_back({QStringLiteral("Net kâr (vergi öncesi)"), tl(np.grossProfit - np.expenses),
                        QStringLiteral("net kâr oranı ") + pct(np.netMargin())});
    }
    if (const std::optional<double> breakEven = np.breakEvenMonthlySales(); breakEven && np.months > 0)
        rows.push_back({QStringLiteral("Başabaş aylık ciro"), tl(*breakEven),
                        QStringLiteral("aylık ciro ") + tl(np.netSales / np.months)});
    if (a.hasPurchases())
        rows.push_back({QStringLiteral("Alım"), tl(a.purchaseTotal()),
                        a.passThroughValue() > 0
                            ? QStringLiteral("takas/geçiş malı ") + tl(a.passThroughValue()) + QStringLiteral(" hariç")
                            : QString()});
    if (a.hasStock())
        rows.push_back({QStringLiteral("Stok değeri"), tl(a.stockValue()),
                        QStringLiteral("etiket fiyatıyla ") + tl(a.stockLabelValue())});
    // A receivable of 0 still gets its row; only an absent one leaves it out.
    if (np.sgkReceivable)
        rows.push_back({QStringLiteral("SGK'dan bekleyen alacak"), tl(*np.sgkReceivable), QString()});
    return rows;
}

namespace {

// Takes its own copy to sort. Keys are compared as text, which puts four-digit years in the right
// order.
std::vector<Bucket> newestFirst(std::vector<Bucket> buckets)
{
    std::sort(buckets.begin(), buckets.end(), [](const Bucket& x, const Bucket& y) { return x.key > y.key; });
    return buckets;
}

} // namespace

// Uses years(true), so all years are cut at the same month and the changes compare like with like.
// Sales are the two channels together, and the last column is those sales less their cost.
std::vector<QStringList> pharmacyReportYears(const PharmacyTrends& trends)
{
    const std::vector<Bucket> years = newestFirst(trends.years(true));
    const QString two = QStringLiteral("  ");
    std::vector<Row> rows;
    for (size_t i = 0; i < years.size(); ++i) {
        const Bucket& y = years[i];
        // With the newest first, the next entry is the nearest older year in the data; the oldest
        // has none and shows no change.
        const Bucket* older = i + 1 < years.size() ? &years[i + 1] : nullptr;
        const double sales = y.rx + y.retail;
        rows.push_back({y.key + two + (older ? change(sales, older->rx + older->retail) : QString()), tl(sales),
                        tl(y.rx), tl(y.retail),
                        formatUnits(y.units) + two + (older ? change(y.units, older->units) : QString()),
                        formatUnits(y.count), tl(sales - y.cost)});
    }
    return rows;
}

// The last column is what remains of retail after cash and card: retail 100, cash 50 and card 30
// leave 20.
std::vector<QStringList> pharmacyReportCash(const PharmacyTrends& trends)
{
    std::vector<Row> rows;
    for (const Bucket& y : newestFirst(trends.cashYears()))
        rows.push_back(
            {y.key, tl(y.retail), tl(y.cash), tl(y.card), cardShare(y.cash, y.card), tl(y.retail - y.cash - y.card)});
    return rows;
}

// Sorts its own list of pointers by net sales, leaving the analysis as it is; equal sales keep the
// order sold() gave. The limit of 10 is also written into the section heading in
// buildPharmacyReportPdf, so the two must change together.
std::vector<QStringList> pharmacyReportBestSellers(const PharmacyAnalysis& analysis)
{
    ProductList sellers = analysis.sold();
    std::stable_sort(sellers.begin(), sellers.end(),
                     [](const ProductStat* x, const ProductStat* y) { return x->netSales > y->netSales; });
    std::vector<Row> rows;
    for (size_t i = 0; i < sellers.size() && i < 10; ++i) {
        const ProductStat& p = *sellers[i];
        rows.push_back(
            {shortName(p.name), tl(p.netSales), formatUnits(p.soldUnits), tl(p.profit), formatUnits(p.stock)});
    }
    return rows;
}

// Computes the rows and findings first, so that a section without data can be skipped along with
// its heading. The trends should come from the same analysis, as both feed one report under one
// period line.
QCoro::Task<QByteArray> buildPharmacyReportPdf(const PharmacyAnalysis& analysis, const PharmacyTrends& trends,
                                               const NetProfit& netProfit, QDateTime now)
{
    const PageFonts fonts(loadPdfFonts());
    const QString title = QStringLiteral("Eczane Yönetim Raporu");
    const PharmacyData& data = analysis.data();
    // Shown only when a start date is known; with a start but no end, the text stops after the
    // dash.
    const QString period = data.periodFrom ? formatDateShort(*data.periodFrom) + QStringLiteral(" – ")
                                                 + (data.periodTo ? formatDateShort(*data.periodTo) : QString())
                                           : QString();
    const std::vector<Row> years = pharmacyReportYears(trends);
    const std::vector<Row> cash = pharmacyReportCash(trends);
    const std::vector<Row> sellers = pharmacyReportBestSellers(analysis);
    const QStringList findings = pharmacyFindings(analysis, trends, now);

    PageFlowStyle style;
    style.margins = kMargins;
    const QString day = formatDateShort(now);
    // Holds the day by value, because the flow calls this when it knows the page count, not here.
    style.footer = [day](int page, int count) {
        return QStringLiteral("RUDO · ") + day + QStringLiteral(" · sayfa ") + QString::number(page) + QLatin1Char('/')
               + QString::number(count);
    };
    style.footerPoints = 7.5;
    style.footerColor = kGrey;
    PageFlow flow(title, style, fonts);
    ReportWriter out(flow, fonts);

    flow.paragraph(title, reportFont(fonts, 16, true), Qt::black, Qt::AlignLeft);
    flow.gap(2);
    flow.paragraph(QStringLiteral("Dönem: ") + period, reportFont(fonts, 10), kGrey, Qt::AlignLeft);

    out.heading(QStringLiteral("Özet"));
    out.table({QString(), QStringLiteral("Tutar"), QStringLiteral("Not")}, pharmacyReportSummary(analysis, netProfit));

    // A single year has nothing to be compared with.
    if (years.size() >= 2) {
        // The heading names lastFullMonth, the same month at which years(true) cuts each year.
        out.heading(QStringLiteral("Yıl karşılaştırma (aynı aralık, Ocak–") + trMonthName(trends.lastFullMonth())
                    + QLatin1Char(')'));
        out.table({QStringLiteral("Yıl"), QStringLiteral("Ciro"), QStringLiteral("Reçeteli"),
                   QStringLiteral("Perakende"), QStringLiteral("Kutu"), QStringLiteral("İşlem"),
                   QStringLiteral("Brüt kâr")},
                  years);
    }

    if (!cash.empty()) {
        out.heading(QStringLiteral("Perakende tahsilat"));
        out.table({QStringLiteral("Yıl"), QStringLiteral("Perakende"), QStringLiteral("Nakit"), QStringLiteral("Kart"),
                   QStringLiteral("Kart payı"), QStringLiteral("Diğer")},
                  cash);
    }

    if (!findings.isEmpty()) {
        out.heading(QStringLiteral("Dikkat isteyenler"));
        for (const QString& finding : findings)
            out.bullet(finding);
    }

    if (!sellers.empty()) {
        out.heading(QStringLiteral("En çok satan 10 ürün (ciroya göre)"));
        out.table({QStringLiteral("Ürün"), QStringLiteral("Ciro"), QStringLiteral("Kutu"), QStringLiteral("Kâr"),
                   QStringLiteral("Stok")},
                  sellers);
    }
    QByteArray bytes = flow.finish();
    co_return bytes;
}

} // namespace rudo
