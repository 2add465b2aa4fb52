/*
 * Checks the PDF builders and the printing by reading their output back instead of comparing it
 * with stored files. The built bytes go through extractPdfPages, which gives one text per page,
 * and the assertions look for text on particular pages. Chunking, line splitting and column
 * weights are checked directly on strings. For printing, a QPrinter writes a PDF file and
 * imageWidths searches that file for the widths of the page images. The asset root is shared
 * state: one test points it at a temporary folder and resets it at its end.
 */
#include "pdf/dilekce_pdf.h"
#include "pdf/pdf_export.h"
#include "pdf/pdf_text.h"
#include "pdf/ui/pdf_print.h"
#include "reference/branch_export.h"

#include "common/test_support.h"
#include "core/asset_store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Keeps a produced PDF for a look when RUDO_SCREENSHOT_DIR names a folder.
void pdfKeep(const QByteArray& pdf, const QString& name)
{
    // An unset variable reads as an empty string, so an ordinary test run writes nothing.
    const QString dir = qEnvironmentVariable("RUDO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Creates missing parent folders too. A folder or file that cannot be written is passed over
    // quietly, so keeping a copy never fails a test.
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    if (f.open(QIODevice::WriteOnly))
        f.write(pdf);
}

// Written with Qt alone, so the reading and printing tests don't depend on the builders that other
// tests here check.
QByteArray threePagesMiddleBlank()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    p.drawText(QPointF(200, 400), QStringLiteral("Birinci sayfa"));
    // Two page breaks in a row leave page 2 with nothing drawn on it; page 3 gets the next text.
    writer.newPage();
    writer.newPage();
    p.drawText(QPointF(200, 400), QStringLiteral("Üçüncü sayfa"));
    // Ending the painter writes the closing part of the PDF. It has to come before the return, or
    // the bytes would be handed over incomplete.
    p.end();
    return bytes;
}

// Numbers run from 0, so lines(31) ends with "satır 30", and there is no line break after the last
// line.
QString lines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("satır %1").arg(i);
    return out.join(QLatin1Char('\n'));
}

// The page's text without white space: the reader may drop the spaces around
// a slash, as in the footer "1 / 2".
QString pdfPacked(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// The widths of the images in a PDF the printer wrote.
QList<int> imageWidths(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 turns each byte into one character, so binary streams in the file can't upset the
    // decoding and the plain "/Width" entries stay searchable.
    const QString text = QString::fromLatin1(f.readAll());
    QList<int> widths;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("/Width\\s+(\\d+)")).globalMatch(text);
    while (it.hasNext())
        widths << it.next().captured(1).toInt();
    return widths;
}

// Reduces chunks to their lengths in UTF-16 units, so that one comparison covers both the number
// of chunks and where they were cut.
std::vector<qsizetype> sizes(const QStringList& list)
{
    std::vector<qsizetype> out;
    for (const QString& s : list)
        out.push_back(s.size());
    return out;
}

} // namespace

TEST(PdfTextTest, EveryPageGivesOneTextAndBadBytesAReadableError)
{
    const QStringList pages = extractPdfPages(threePagesMiddleBlank());
    // Stops the test here if the count is wrong, since the lines below index the pages directly.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Birinci sayfa")));
    // The blank page keeps its place as an empty text. If it were dropped, the third page's text
    // would move to index 1.
    EXPECT_TRUE(pages[1].trimmed().isEmpty());
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Üçüncü sayfa")));

    // Three kinds of bad input: bytes that are no PDF, no bytes, and the first 300 bytes of a
    // valid document, which has its header but not its end.
    for (const QByteArray& bad :
         {QByteArray("\x13\x37 random bytes, not a PDF"), QByteArray(), threePagesMiddleBlank().left(300)}) {
        try {
            extractPdfPages(bad);
            // Reached when nothing was thrown. It records the failure without leaving the loop, so
            // the remaining inputs are still tried, and the size tells which input it was.
            ADD_FAILURE() << "no error for " << bad.size() << " bytes";
        } catch (const PdfTextException& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("PDF okunamadı: "))) << e.message().toStdString();
        }
    }
}

TEST(PdfExportTest, TextIsChunkedByLinesAndLength)
{
    // 31 short lines: 30 and 1.
    const QStringList byLines = chunkTextForPdf(lines(31));
    ASSERT_EQ(byLines.size(), 2);
    // Thirty joined lines have 29 breaks between them; the break between the two chunks belongs to
    // neither.
    EXPECT_EQ(byLines[0].count(QLatin1Char('\n')), 29);
    EXPECT_EQ(byLines[1], QStringLiteral("satır 30"));

    // One word of 2,000 characters: 800, 800, 400.
    EXPECT_EQ(sizes(chunkTextForPdf(QString(2000, QLatin1Char('a')))), (std::vector<qsizetype>{800, 800, 400}));
    // A 900-character line of short words breaks at spaces.
    QStringList words;
    for (int i = 0; i < 180; ++i)
        words << QStringLiteral("abcd");
    const QString line = words.join(QLatin1Char(' '));
    // 180 words of 4 characters and 179 spaces make 720 + 179 = 899. The added "e" brings the line
    // to 900, past the limit of 800.
    ASSERT_EQ(line.size(), 899);
    const QStringList pieces = splitLongLine(line + QStringLiteral("e"));
    ASSERT_EQ(pieces.size(), 2);
    for (const QString& piece : pieces) {
        EXPECT_LE(piece.size(), 800);
        EXPECT_FALSE(piece.startsWith(QLatin1Char(' ')) || piece.endsWith(QLatin1Char(' ')));
    }
    // Joining with one space gives the line back, so the split drops just the space it breaks at
    // and loses no word.
    EXPECT_EQ(pieces.join(QLatin1Char(' ')), line + QStringLiteral("e"));
    // A long line closes the chunk before it and stands alone.
    const QStringList mixed = chunkTextForPdf(QStringLiteral("önce\n") + QString(900, QLatin1Char('b'))
                                              + QStringLiteral("\nsonra"));
    // "önce" is 4 long, the 900 characters split into 800 and 100, and "sonra" is 5. The remainder
    // of 100 is not filled up with the line that follows it.
    EXPECT_EQ(sizes(mixed), (std::vector<qsizetype>{4, 800, 100, 5}));
    // Lines join until 800 characters would be passed.
    const QString half(500, QLatin1Char('c'));
    // Together the two lines would take 500 + 1 + 500 = 1001 characters, so each gets its own
    // chunk.
    EXPECT_EQ(sizes(chunkTextForPdf(half + QLatin1Char('\n') + half)), (std::vector<qsizetype>{500, 500}));

    // Blank texts give one empty paragraph; note links read as their labels.
    for (const QString& blank : {QString(), QStringLiteral("  \n\t\n ")})
        EXPECT_EQ(chunkTextForPdf(blank), QStringList{QString()});
    EXPECT_EQ(chunkTextForPdf(QStringLiteral("Bkz. [[bkz: Aspirin ::i:a-1]].")),
              QStringList{QStringLiteral("Bkz. Aspirin.")});
}

TEST(PdfExportTest, ANotePdfHasItsRunningHeaderFromPageTwoAndPageNumbers)
{
    const QString title = QStringLiteral("İlaç Etkileşimi Notu");
    QStringList paragraphs;
    // The number is filled in before the text is tripled, so each paragraph repeats its own number
    // three times. The amount of text is chosen to run onto a second page, which the page count
    // below relies on.
    for (int i = 0; i < 20; ++i)
        paragraphs << QStringLiteral("Paragraf %1: İyi ışık şeker ğ ölçüsü çalışır; uzun bir cümle sayfayı doldurmak "
                                     "için burada tekrar tekrar yazılır. ")
                          .arg(i)
                          .repeated(3);
    const QByteArray pdf = buildNotePdf(paragraphs.join(QStringLiteral("\n\n")), title);
    pdfKeep(pdf, QStringLiteral("note_pdf"));
    const QStringList pages = extractPdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].count(title), 1); // the title itself, no header
    EXPECT_TRUE(pages[1].contains(title));
    EXPECT_TRUE(pdfPacked(pages[0]).endsWith(QStringLiteral("1/2")));
    EXPECT_TRUE(pdfPacked(pages[1]).endsWith(QStringLiteral("2/2")));
    // Packing both sides keeps the comparison independent of the spaces the reader returns.
    EXPECT_TRUE(pdfPacked(pages[1]).startsWith(pdfPacked(title))); // the header first
    EXPECT_TRUE(pages[0].contains(QStringLiteral("İyi ışık şeker ğ ölçüsü")));

    // A blank note still has its title.
    const QStringList blank = extractPdfPages(buildNotePdf(QStringLiteral("   "), QStringLiteral("Boş not")));
    ASSERT_EQ(blank.size(), 1);
    EXPECT_TRUE(blank[0].contains(QStringLiteral("Boş not")));
    EXPECT_TRUE(pdfPacked(blank[0]).endsWith(QStringLiteral("1/1")));
}

TEST(PdfExportTest, ABranchPdfHasItsCountContentsAndEntries)
{
    // Two of the five entries carry a text, and the expected "2 içerik" counts those, not the
    // headings. One of them also has a source, which must appear after "Kaynak: ".
    std::vector<BranchExportEntry> entries{
        {0, QStringLiteral("Kardiyoloji"), std::nullopt, std::nullopt},
        {1, QStringLiteral("Beta blokerler"), QStringLiteral("Metoprolol ve bisoprolol."), QStringLiteral("TİTCK KÜB")},
        {1, QStringLiteral("Hipertansiyon"), std::nullopt, std::nullopt},
        {2, QStringLiteral("Hedef değerler"), QStringLiteral("Satır bir\nSatır iki"), std::nullopt},
        {2, QStringLiteral("Derin menü"), std::nullopt, std::nullopt},
    };
    const QByteArray pdf = buildBranchPdf(entries, QStringLiteral("Kardiyoloji"));
    pdfKeep(pdf, QStringLiteral("branch_pdf"));
    const QStringList pages = extractPdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    for (const char* text : {"2 içerik", "İçindekiler", "Hipertansiyon", "Derin menü", "Metoprolol ve bisoprolol.",
                             "Kaynak: TİTCK KÜB", "Satır iki"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(text))) << text;
}

TEST(PdfExportTest, TableColumnsAreWeighedAndTheTableRunsOverPages)
{
    const QStringList headers{QStringLiteral("Tarih"), QStringLiteral("Açıklama"), QStringLiteral("Tutar")};
    std::vector<QStringList> rows;
    rows.push_back({QStringLiteral("01.02.2026"), QString(100, QLatin1Char('x')), QStringLiteral("12,50")});
    rows.push_back({QStringLiteral("kısa")}); // too short for the other columns
    // The date's 10 characters are taken as they are, the 100 of the second column count as 40,
    // and the 5 of "Tutar" and "12,50" count as 8. The short row adds nothing to the columns it
    // lacks.
    EXPECT_EQ(tableColumnWeights(headers, rows), (std::vector<int>{10, 40, 8}));

    for (int i = 0; i < 120; ++i)
        rows.push_back({QStringLiteral("0%1.03.2026").arg(i % 9 + 1), QStringLiteral("Kira ödemesi %1").arg(i),
                        QStringLiteral("%1,00 ₺").arg(1000 + i)});
    // A cell longer than a page is carried over.
    rows.push_back({QStringLiteral("uzun"), QStringLiteral("kelime ").repeated(2500), QStringLiteral("0")});
    const QByteArray pdf = buildTablePdf(headers, rows, QStringLiteral("2026 giderleri"), QStringLiteral("Giderler"));
    pdfKeep(pdf, QStringLiteral("table_pdf"));
    const QStringList pages = extractPdfPages(pdf);
    ASSERT_GE(pages.size(), 4);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Giderler")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("2026 giderleri")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Giderler"))); // no running header
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Açıklama"))) << i; // the header row on every page
        EXPECT_TRUE(pdfPacked(pages[i]).endsWith(QStringLiteral("%1/%2").arg(i + 1).arg(pages.size()))) << i;
    }
    // The last of the 120 numbered rows; finding it shows that the table went on to its end across
    // the page breaks.
    EXPECT_TRUE(pages.join(QString()).contains(QStringLiteral("Kira ödemesi 119")));
}

TEST(PdfExportTest, APetitionFromTheAssetsIsARenderedDocumentAndMissingFontsFail)
{
    const QStringList pages = extractPdfPages(test::runTask(
        buildDilekcePdfFromAssets(QStringLiteral("Sayın Müdürlük,\nGereğini arz ederim."), QStringLiteral("Dilekçe"))));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Gereğini arz ederim.")));

    // From here the asset root has no fonts, so the petition above must be built first, while the
    // real assets are still in use.
    AssetStore::setRootOverride(test::tempDir());
    try {
        buildNotePdf(QStringLiteral("metin"), QStringLiteral("başlık"));
        ADD_FAILURE() << "no error without fonts";
    } catch (const PdfExportError& e) {
        // The message names the font by its path below the asset root, not by the temporary
        // folder.
        EXPECT_EQ(e.message(), QStringLiteral("Yazı tipi bulunamadı: assets/fonts/NotoSans-Regular.ttf"));
    }
    // The override outlives this test's scope, so it is reset for the tests that run afterwards.
    AssetStore::setRootOverride(QString());
}

// Printing: pages rendered at the printer's resolution, at most 300 dpi.
TEST(PdfPrintTest, PagesAreRenderedAtThePrinterResolutionButAtMost300Dpi)
{
    const QByteArray pdf = threePagesMiddleBlank();
    const struct {
        int printerDpi;
        int pageWidth; // an A4 page's width in dots at the rendered resolution
    } cases[] = {{1200, 2480}, {600, 2480}, {300, 2480}, {150, 1240}};
    // A4 is 210 mm or about 8.27 inches wide: 8.27 × 300 gives 2480 dots and 8.27 × 150 gives
    // 1240. Printers at 600 and 1200 dpi are held to the 300 dpi width.
    for (const auto& c : cases) {
        const QString out = test::tempDir() + QStringLiteral("/yazici-%1.pdf").arg(c.printerDpi);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setResolution(c.printerDpi);
        // The expected widths hold only if the printer really took the resolution asked for.
        ASSERT_EQ(printer.resolution(), c.printerDpi);
        std::vector<std::pair<int, int>> reports;
        test::runTask(
            printPdfPages(pdf, &printer, [&reports](int done, int total) { reports.emplace_back(done, total); }));
        // Progress counts finished pages from 1 up to the total, and the blank middle page counts
        // as well.
        EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}})) << c.printerDpi;
        // The printer object is still alive here, so the print task itself must have completed the
        // file.
        const QList<int> widths = imageWidths(out);
        ASSERT_EQ(widths.size(), 3) << c.printerDpi;
        // Two dots of tolerance leave room for rounding the page size to whole dots.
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
        // The bytes begin like a PDF but have no content after that. The progress callback is left
        // out, as it is optional.
        test::runTask(printPdfPages(QByteArray("%PDF-1.4 kesik"), &printer));
        ADD_FAILURE();
    } catch (const PdfExportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("PDF okunamadı."));
    }
    // The document has to be rejected before painting starts, because painting would create the
    // output file.
    EXPECT_FALSE(QFile::exists(out));
}
