// The XLSX reader and the branch PDF, each against a bare baseline in the same run.
// XLSX: a workbook of 100,000 rows x 10 columns (half of the cells shared
// strings); XlsxBook::read + rows against inflating the same two entries with
// libzip and walking them with a bare QXmlStreamReader loop that builds nothing.
// PDF: buildBranchPdf of a branch of 2,000 notes of about 2 KB against the
// same text as one plain QTextDocument printed to a QPdfWriter with the same fonts.
#include "bench_support.h"
#include "core/xlsx_book.h"
#include "pdf/pdf_export.h"
#include "reference/branch_export.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <zip.h>

using namespace rudo;

namespace {

const int kRows = bench::scaled(100000);
// Must stay even, because half of the cells are counted as strings, and at most 26, because
// columnName yields a single letter.
constexpr int kColumns = 10;
const char kSheet[] = "xl/worksheets/sheet1.xml";

QByteArray columnName(int c) { return QByteArray(1, char('A' + c)); }

// Builds the archive once, on the first call, and keeps its bytes in memory for both XLSX
// benchmarks. It holds just the two entries that are measured, so callers address the sheet by its
// path, kSheet.
const QByteArray& workbook()
{
    static const QByteArray bytes = [] {
        QByteArray shared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
                            "spreadsheetml/2006/main\">";
        // Each string is referenced by exactly one cell: 100,000 rows with five string cells give
        // 500,000 strings, and next below runs through the same indexes in order.
        const int strings = kRows * kColumns / 2;
        for (int i = 0; i < strings; ++i)
            shared += "<si><t>Ürün adı " + QByteArray::number(i) + "</t></si>";
        shared += "</sst>";
        QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats."
                           "org/spreadsheetml/2006/main\"><sheetData>";
        int next = 0;
        for (int r = 1; r <= kRows; ++r) {
            sheet += "<row r=\"" + QByteArray::number(r) + "\">";
            for (int c = 0; c < kColumns; ++c) {
                const QByteArray ref = columnName(c) + QByteArray::number(r);
                // Even columns hold strings, odd ones numbers. Row 1 starts with A1 as string 0,
                // B1 as 11.25 and C1 as string 1; A2 then refers to string 5.
                if (c % 2 == 0)
                    sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(next++) + "</v></c>";
                else
                    sheet += "<c r=\"" + ref + "\"><v>" + QByteArray::number(r * 10 + c) + ".25</v></c>";
            }
            sheet += "</row>";
        }
        sheet += "</sheetData></worksheet>";
        QTemporaryDir dir;
        const QByteArray path = (dir.path() + QStringLiteral("/bench.xlsx")).toUtf8();
        int error = 0;
        zip_t* zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // The last argument of zip_source_buffer is 0, so libzip neither copies nor frees the
        // data. It reads the buffers when zip_close writes the archive, so shared and sheet must
        // stay alive and unchanged until then.
        zip_file_add(zip, "xl/sharedStrings.xml",
                     zip_source_buffer(zip, shared.constData(), zip_uint64_t(shared.size()), 0), 0);
        zip_file_add(zip, kSheet, zip_source_buffer(zip, sheet.constData(), zip_uint64_t(sheet.size()), 0), 0);
        zip_close(zip);
        // Declared after dir, so the file is closed before the temporary folder is removed on
        // return.
        QFile f(QString::fromUtf8(path));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    return bytes;
}

void XlsxReadRows(benchmark::State& state)
{
    // Fetched before the loop to keep the building of the workbook out of the timing.
    const QByteArray& bytes = workbook();
    for (auto _ : state) {
        try {
            const XlsxBook book = XlsxBook::read(bytes);
            const auto rows = book.rows(QString::fromLatin1(kSheet));
            if (rows.size() != size_t(kRows))
                state.SkipWithError("wrong row count");
            benchmark::DoNotOptimize(rows.data());
        } catch (const XlsxException& e) {
            // A large size factor passes the reader's memory limit.
            state.SkipWithError(e.message().toStdString().c_str());
            // SkipWithError does not leave a range-based loop by itself; without the break the
            // remaining iterations would go on.
            break;
        }
    }
}
BENCHMARK(XlsxReadRows)->Unit(benchmark::kMillisecond);

// Returns the whole uncompressed entry, read in pieces of 64 KB. The name must exist in the
// archive. The loop ends at 0 (end of the entry) and also at a negative result (a read error).
QByteArray inflate(zip_t* zip, const char* name)
{
    zip_file_t* f = zip_fopen(zip, name, 0);
    QByteArray out;
    char buffer[65536];
    for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;)
        out.append(buffer, qsizetype(n));
    zip_fclose(f);
    return out;
}

void XlsxBaselineInflateAndWalk(benchmark::State& state)
{
    const QByteArray& bytes = workbook();
    for (auto _ : state) {
        zip_error_t error;
        zip_error_init(&error);
        // The source only points into the workbook's bytes, which are static and so outlive it.
        // Once the archive is open it owns the source, and zip_discard releases both without
        // writing anything.
        zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        zip_t* zip = zip_open_from_source(src, ZIP_RDONLY, &error);
        long tokens = 0;
        for (const char* name : {"xl/sharedStrings.xml", kSheet}) {
            QXmlStreamReader xml(inflate(zip, name));
            // atEnd() also becomes true after a parse error, so malformed XML ends the walk
            // instead of looping forever.
            while (!xml.atEnd()) {
                xml.readNext();
                ++tokens;
            }
        }
        zip_discard(zip);
        zip_error_fini(&error);
        benchmark::DoNotOptimize(tokens);
    }
}
BENCHMARK(XlsxBaselineInflateAndWalk)->Unit(benchmark::kMillisecond);

const int kNotes = bench::scaled(2000);

// Adds whole sentences until the text has at least 2,000 UTF-16 units, so it overshoots by less
// than one sentence. The number in every sentence makes the notes differ.
QString noteText(int i)
{
    QString text;
    while (text.size() < 2000)
        text += QStringLiteral("Not %1: Beta blokerler kalp hızını ve kan basıncını düşürür; astımlı hastalarda "
                               "dikkatli kullanılır, doz yavaş artırılır ve ani kesilmez. ")
                    .arg(i);
    return text;
}

// One root, then a heading before every hundred notes: 2,000 notes give 20 headings and 2,021
// entries. Root and headings carry no text. Both PDF benchmarks use this list, so they print the
// same content.
const std::vector<BranchExportEntry>& branch()
{
    static const std::vector<BranchExportEntry> entries = [] {
        std::vector<BranchExportEntry> out{{0, QStringLiteral("Kardiyoloji"), std::nullopt, std::nullopt}};
        for (int i = 0; i < kNotes; ++i) {
            if (i % 100 == 0)
                out.push_back({1, QStringLiteral("Bölüm %1").arg(i / 100), std::nullopt, std::nullopt});
            out.push_back({2, QStringLiteral("Not başlığı %1").arg(i), noteText(i), QStringLiteral("TİTCK KÜB")});
        }
        return out;
    }();
    return entries;
}

void BranchPdf(benchmark::State& state)
{
    for (auto _ : state) {
        const QByteArray pdf = buildBranchPdf(branch(), QStringLiteral("Kardiyoloji"));
        benchmark::DoNotOptimize(pdf.constData());
        // Overwritten in each iteration, so the last PDF's size is reported.
        state.counters["KB"] = double(pdf.size()) / 1024;
    }
}
BENCHMARK(BranchPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

void BranchPdfBaselineTextDocument(benchmark::State& state)
{
    QString text;
    // An entry without text still adds its title and an empty line.
    for (const BranchExportEntry& e : branch())
        text += e.title + QLatin1Char('\n') + e.text.value_or(QString()) + QLatin1Char('\n');
    for (auto _ : state) {
        // Loading and registering the fonts is inside the timed loop, and so is removing them at
        // the end.
        const PdfFonts files = loadPdfFonts();
        std::vector<int> ids;
        for (const QByteArray* f : {&files.regular, &files.bold, &files.fallback})
            ids.push_back(QFontDatabase::addApplicationFontFromData(*f));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            // This scope destroys the writer, the document and the font before the application
            // fonts are removed and the bytes are measured.
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QTextDocument doc;
            QFont font;
            // Index 0 is the regular font and 2 the fallback, which supplies glyphs that the
            // regular one lacks. The bold font is registered but not used for the text. value(0)
            // gives an empty name when a font did not load.
            font.setFamilies({QFontDatabase::applicationFontFamilies(ids[0]).value(0),
                              QFontDatabase::applicationFontFamilies(ids[2]).value(0)});
            font.setPointSizeF(10);
            doc.setDefaultFont(font);
            doc.setPlainText(text);
            doc.print(&writer);
        }
        // Unregistering makes the next iteration pay for the registration again and keeps fonts
        // from piling up in the process.
        for (int id : ids)
            QFontDatabase::removeApplicationFont(id);
        benchmark::DoNotOptimize(bytes.constData());
        state.counters["KB"] = double(bytes.size()) / 1024;
    }
}
BENCHMARK(BranchPdfBaselineTextDocument)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
