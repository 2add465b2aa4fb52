// Printing a PDF: pages rendered at the printer's resolution, at most 300 dpi.
#include "pdf/pdf_export.h"
#include "pdf/ui/pdf_print.h"

#include "common/test_support.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Two pages with text on each, made with Qt alone so that the print tests need none of the PDF
// builders.
QByteArray twoA4Pages()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    p.drawText(QPointF(200, 400), QStringLiteral("Birinci sayfa"));
    writer.newPage();
    p.drawText(QPointF(200, 400), QStringLiteral("İkinci sayfa"));
    // Completes the PDF in the buffer; the bytes must not be returned before this.
    p.end();
    return bytes;
}

// The widths of the images in a PDF the printer wrote.
QList<int> imageWidths(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One character per byte, so the binary image data in the file does not disturb the search for
    // "/Width".
    const QString text = QString::fromLatin1(f.readAll());
    QList<int> widths;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("/Width\\s+(\\d+)")).globalMatch(text);
    while (it.hasNext())
        widths << it.next().captured(1).toInt();
    return widths;
}

} // namespace

TEST(PdfPrintTest, PagesAreRenderedAtThePrinterResolutionButAtMost300Dpi)
{
    const QByteArray pdf = twoA4Pages();
    const struct {
        int printerDpi;
        int pageWidth; // an A4 page's width in dots at the rendered resolution
    } cases[] = {{1200, 2480}, {600, 2480}, {300, 2480}, {150, 1240}};
    // The two finer printers must give the same width as the 300 dpi one, while 150 dpi stays
    // below the limit and gives half: 1240 instead of 2480 dots.
    for (const auto& c : cases) {
        const QString out = test::tempDir() + QStringLiteral("/yazici-%1.pdf").arg(c.printerDpi);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setResolution(c.printerDpi);
        ASSERT_EQ(printer.resolution(), c.printerDpi);
        std::vector<std::pair<int, int>> reports;
        // The callback and the printer are passed by reference and pointer, so both must live
        // until runTask has finished the task.
        test::runTask(printPdfPages(pdf, &printer, [&reports](int done, int total) { reports.emplace_back(done, total); }));
        EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}})) << c.printerDpi;
        const QList<int> widths = imageWidths(out);
        // One image per page is expected. A file that could not be opened gives an empty list and
        // fails here too.
        ASSERT_EQ(widths.size(), 2) << c.printerDpi;
        for (int width : widths)
            EXPECT_NEAR(width, c.pageWidth, 2) << c.printerDpi;
    }
}

TEST(PdfPrintTest, AnUnreadableDocumentPrintsNothing)
{
    const QString out = test::tempDir() + QStringLiteral("/bos.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    try {
        // A PDF header with nothing usable behind it, so loading the document fails.
        test::runTask(printPdfPages(QByteArray("%PDF-1.4 kesik"), &printer));
        ADD_FAILURE();
    } catch (const PdfExportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("PDF okunamadı."));
    }
    // No file may be left behind: the error has to come before the printer starts its output.
    EXPECT_FALSE(QFile::exists(out));
}
