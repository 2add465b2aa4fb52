// Reading SGK invoice lists, e-invoice pages and bank statements.
#include "core/csv_delimiter.h"
#include "core/xlsx_book.h"
#include "pdf/pdf_text.h"
#include "sgk/sgk_csv_parse.h"
#include "sgk/sgk_pdf_parse.h"
#include "sgk_pdf_fixture.h"

#include <zip.h>

#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::invoicePage;
using rudo::test::pdf;

namespace {

// Wraps the text for the parsers, which take optional cells. A null pointer would give a present
// cell with a null string, not an absent one, so table() tests for null itself.
std::optional<QString> t(const char* s) { return QString::fromUtf8(s); }

// Rows may differ in length. A nullptr becomes an absent cell, while "" becomes a cell that is
// present but empty.
std::vector<SgkTableRow> table(std::initializer_list<std::vector<const char*>> rows)
{
    std::vector<SgkTableRow> out;
    for (const auto& r : rows) {
        SgkTableRow row;
        for (const char* c : r)
            row.push_back(c ? t(c) : std::nullopt);
        out.push_back(std::move(row));
    }
    return out;
}

// A workbook with the given sheets, each a list of rows of inline-string cells.
QByteArray workbook(const std::vector<std::vector<std::vector<QString>>>& sheets)
{
    QByteArray out;
    zip_error_t err;
    // A buffer source with no data lets libzip write the archive in memory, without a file on
    // disk.
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    // zip_close releases the archive's hold on the source. This extra reference keeps it alive so
    // that the finished bytes can be read back.
    zip_source_keep(src);
    // ZIP_TRUNCATE starts a new archive instead of trying to read one from the empty buffer.
    zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    // libzip does not copy the entry data and reads it only in zip_close, so the bytes must live
    // here until then.
    std::vector<QByteArray> keep;
    const auto add = [&](const QString& name, const QByteArray& data) {
        keep.push_back(data);
        // The last argument, 0, tells libzip not to free the buffer, which stays owned by keep.
        zip_source_t* s = zip_source_buffer(z, keep.back().constData(), keep.back().size(), 0);
        zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
    };
    // One entry for the content types and one for each sheet, so the reserved room is never
    // outgrown.
    keep.reserve(sheets.size() + 2);
    add(QStringLiteral("[Content_Types].xml"), "<Types/>");
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        QString xml = QStringLiteral("<worksheet><sheetData>");
        int r = 1;
        for (const auto& row : sheets[i]) {
            xml += QStringLiteral("<row r=\"%1\">").arg(r);
            // The column is a single letter, so a row can have at most 26 cells.
            char col = 'A';
            for (const QString& cell : row) {
                // A null string writes no cell but the column still moves on, leaving a gap as a
                // real sheet would: the row SGK1, null, 12,00 becomes A2 and C2. An empty string
                // that is not null still gets a cell.
                if (!cell.isNull())
                    xml += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                               .arg(QChar(col))
                               .arg(r)
                               .arg(cell.toHtmlEscaped());
                ++col;
            }
            xml += QStringLiteral("</row>");
            ++r;
        }
        xml += QStringLiteral("</sheetData></worksheet>");
        // Sheet files are numbered from 1, hence i + 1.
        add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), xml.toUtf8());
    }
    // Only now are the entries written into the source, so reading it back has to wait for this
    // call.
    zip_close(z);
    zip_source_open(src);
    // The position at the end gives the size; the source is then rewound to be read from the
    // start.
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    out.resize(size);
    zip_source_read(src, out.data(), size);
    zip_source_close(src);
    // Gives up the reference taken by zip_source_keep.
    zip_source_free(src);
    return out;
}

} // namespace

TEST(SgkParse, TurkishAmounts)
{
    // A dot only groups thousands and a comma starts the decimals, so "12.345" is 12345 while
    // "1.5" and "1234.56" are refused instead of guessed at. The lira sign may touch the number,
    // but a trailing "TL" needs a space, which may be a non-breaking one.
    const std::pair<const char*, std::optional<double>> cases[] = {{"1.234,56 TL", 1234.56},
                                                                   {"TL 1.234,56", 1234.56},
                                                                   {"1.234,56 tl", 1234.56},
                                                                   {"₺1.234,56", 1234.56},
                                                                   {"1.234,56\u00a0TL", 1234.56},
                                                                   {"₺ 12,5", 12.5},
                                                                   {"-950", -950.0},
                                                                   {"12.345", 12345.0},
                                                                   {"1,5", 1.5},
                                                                   {"1.234,56TL", std::nullopt},
                                                                   {"1234.56", std::nullopt},
                                                                   {"1,234.56", std::nullopt},
                                                                   {"1.5", std::nullopt},
                                                                   {"", std::nullopt}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parseTrAmount(t(text)), value) << text;
    // An absent cell gives the same result as an empty one.
    EXPECT_EQ(parseTrAmount(std::nullopt), std::nullopt);
}

TEST(SgkParse, FlexibleDates)
{
    // A day past the end of the month rolls over: February 2024 has 29 days, so the 31st becomes 2
    // March.
    EXPECT_EQ(parseFlexibleDate(QStringLiteral("31.02.2024")), QDate(2024, 3, 2));
    // The day comes before the month, and the leading space and the time are ignored.
    EXPECT_EQ(parseFlexibleDate(QStringLiteral(" 5/3/2024 10:00")), QDate(2024, 3, 5));
    EXPECT_EQ(parseFlexibleDate(QStringLiteral("2024-03-15T10:30:00")), QDate(2024, 3, 15));
    EXPECT_EQ(parseFlexibleDate(QStringLiteral("2024-03-15")), QDate(2024, 3, 15));
    EXPECT_EQ(parseFlexibleDate(QStringLiteral("Mart")), std::nullopt);
}

TEST(SgkParse, HeaderMapping)
{
    // The map leads from a field to its column index, and -1 in the lookups stands for a missing
    // field. The byte order mark before the first header must not hide the invoice number.
    const auto map = mapSgkCsvHeader(QStringList{QStringLiteral("\uFEFFFatura No"), QStringLiteral("Fatura Tarihi"),
                                                 QStringLiteral("Tutar (TL)"), QStringLiteral("Toplam Tutar"),
                                                 QStringLiteral("KDV Tutarı"), QStringLiteral("Açıklama"),
                                                 QStringLiteral("Reçete Adedi")});
    EXPECT_EQ(map.value(QStringLiteral("invoiceNo"), -1), 0);
    EXPECT_EQ(map.value(QStringLiteral("date"), -1), 1);
    // "Tutar (TL)" and "Toplam Tutar" could both be the total; the first of them, column 2, is
    // kept.
    EXPECT_EQ(map.value(QStringLiteral("total"), -1), 2);
    EXPECT_EQ(map.value(QStringLiteral("group"), -1), 5);
    EXPECT_EQ(map.value(QStringLiteral("count"), -1), 6);
    // Seven headers give five fields, as the second total and the VAT column are left out.
    EXPECT_EQ(map.size(), 5);
    EXPECT_EQ(sgkNormalizeHeader(QStringLiteral("Toplam Ödenecek Tutar")), QStringLiteral("toplamodenecektutar"));
    EXPECT_EQ(sgkNormalizeHeader(QStringLiteral("REÇETE SAYISI")), QStringLiteral("recetesayisi"));
}

TEST(SgkParse, TableRows)
{
    // The header is found below a title row. Of the six rows after it, SGK2 falls out for its zero
    // total, SGK3 for its negative one and the fourth for having no invoice number.
    auto rows = table({{"Rapor"},
                       {"Fatura No", "Dönem", "Fatura Tarihi", "Toplam Ödenecek Tutar", "Döküm No", "Reçete Sayısı"},
                       {"SGK1", "03.2024", "15.04.2024", "1.000,00", "77", "12 adet"},
                       {"SGK2", "2024/3", "", "0", "", ""},
                       {"SGK3", "", "", "-5,00", "", ""},
                       {"", "2024-03", "", "100,00", "", ""},
                       {"SGK4", "", "", "50,00", nullptr},
                       {"SGK5", "2024/3", "", "5,00", "", "+7"}});
    const auto invoices = parseSgkRows(rows);
    ASSERT_EQ(invoices.size(), 3u);
    EXPECT_EQ(invoices[0].period, QStringLiteral("2024-04")); // "03.2024" is no period: the date's month
    EXPECT_EQ(invoices[0].fileNo, QStringLiteral("77"));
    // "12 adet" is not a plain number, so the count stays unknown instead of becoming 12.
    EXPECT_EQ(invoices[0].prescriptionCount, std::nullopt);
    EXPECT_DOUBLE_EQ(invoices[0].totalPayable, 1000);
    EXPECT_FALSE(invoices[0].hasAmountDetail);
    // This row is shorter than the header and has an absent cell, which costs it those fields but
    // not its place in the result.
    EXPECT_EQ(invoices[1].invoiceNo, QStringLiteral("SGK4"));
    EXPECT_EQ(invoices[1].fileNo, std::nullopt);
    EXPECT_EQ(invoices[1].period, std::nullopt);
    // A slash and a one-digit month are accepted and brought to the year-month form.
    EXPECT_EQ(invoices[2].period, QStringLiteral("2024-03"));
    EXPECT_EQ(invoices[2].prescriptionCount, 7);

    // The header must stand in the first ten rows.
    std::vector<SgkTableRow> deep(9, SgkTableRow{t("x")});
    // Nine filler rows put the header in the tenth row, the last one that is searched.
    deep.push_back({t("Fatura No"), t("Toplam Ödenecek Tutar")});
    deep.push_back({t("SGK1"), t("5,00")});
    EXPECT_EQ(parseSgkRows(deep).size(), 1u);
    // One more row in front pushes the header to the eleventh, and nothing is read.
    deep.insert(deep.begin(), SgkTableRow{t("x")});
    EXPECT_TRUE(parseSgkRows(deep).empty());
}

TEST(SgkParse, CsvDelimitersAndQuotes)
{
    const QString semis = QStringLiteral(
        "Fatura No;Toplam Tutar;Açıklama\r\nSGK1;1.234,56;A Grubu\r\nSGK2;7,5;B, C\r\n");
    // Commas also occur here, in the decimals and in "B, C", but the semicolon has to win.
    EXPECT_EQ(detectCsvDelimiter(semis).delimiter, QLatin1Char(';'));
    const auto a = parseSgkCsv(semis);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_DOUBLE_EQ(a[0].totalPayable, 1234.56);
    EXPECT_EQ(a[1].groupText, QStringLiteral("B, C"));

    // The "sep=" line names the delimiter and is not taken for the header, which follows it.
    const auto bar = parseSgkCsv(QStringLiteral("sep=|\nFatura No|Tutar\nSGK1|5,00\n"));
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_DOUBLE_EQ(bar[0].totalPayable, 5);

    // Inside quotes the delimiter and the line break belong to the text, so this is still one
    // record of three fields.
    const auto quoted = parseSgkCsv(QStringLiteral("\uFEFFFatura No;Tutar;Açıklama\nSGK1;5,00;\"A;\nB\"\n"));
    ASSERT_EQ(quoted.size(), 1u);
    EXPECT_EQ(quoted[0].groupText, QStringLiteral("A;\nB"));
    // With no delimiter in the text the comma is the fallback.
    EXPECT_EQ(detectCsvDelimiter(u"a b c").delimiter, QLatin1Char(','));
}

TEST(SgkParse, Workbooks)
{
    // The first sheet has no invoice header, so the invoices must be found in the second. The null
    // cell leaves a gap under "Dosya No".
    const QByteArray book = workbook(
        {{{QStringLiteral("Özet")}, {QStringLiteral("Toplam"), QStringLiteral("5")}},
         {{QStringLiteral("Fatura No"), QStringLiteral("Dosya No"), QStringLiteral("Tutar")},
          {QStringLiteral("SGK1"), QString(), QStringLiteral("12,00")}}});
    const auto invoices = parseSgkXlsx(book);
    // The row counts only if 12,00 is read from column C; were cells taken by position and not by
    // reference, the gap would move the amount under the wrong header.
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(invoices[0].invoiceNo, QStringLiteral("SGK1"));
    EXPECT_EQ(invoices[0].fileNo, std::nullopt);

    // A plain EXPECT_THROW could not check the message. FAIL is reached only when nothing is
    // thrown; the input is a readable zip without a single sheet.
    try {
        parseSgkXlsx(workbook({}));
        FAIL();
    } catch (const XlsxException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Bu dosya bir Excel çalışma kitabı gibi görünmüyor (.xlsx bekleniyor)."));
    }
    EXPECT_THROW(parseSgkXlsx("no zip"), XlsxException);
}

TEST(SgkParse, InvoicePagesFromAWrittenPdf)
{
    // The pages go through a real PDF and the text extraction, so the parser sees text as it comes
    // out of a file and not the fixture's own strings.
    const QStringList pages = extractPdfPages(
        pdf({invoicePage("SGK2025000000051", "10.000,00").split(QLatin1Char('\n')),
             invoicePage("SGK2025000000051", "99,00").split(QLatin1Char('\n')),
             invoicePage("SGK2025000000052", "0,00", false, false).split(QLatin1Char('\n'))}));
    const auto invoices = parseSgkInvoicePages(pages);
    // The second page repeats the number of the first with 99,00 and is dropped, so the 10.000,00
    // read first stands.
    ASSERT_EQ(invoices.size(), 2u);
    const ParsedInvoice& a = invoices[0];
    EXPECT_EQ(a.invoiceNo, QStringLiteral("SGK2025000000051"));
    EXPECT_DOUBLE_EQ(a.totalPayable, 10000);
    EXPECT_EQ(a.prescriptionCount, 125);
    EXPECT_EQ(a.groupText, QStringLiteral("A Grubu"));
    EXPECT_DOUBLE_EQ(a.prescriptionAmount, 12345.67);
    // The period is January although the invoice is dated 5 February, so it does not come from the
    // date here.
    EXPECT_EQ(a.period, QStringLiteral("2025-01"));
    EXPECT_EQ(a.invoiceDate, QDate(2025, 2, 5));
    EXPECT_EQ(a.ettn, QStringLiteral("0123abcd-0123-4567-89ab-0123456789ab"));
    EXPECT_EQ(a.fileNo, QStringLiteral("4711"));
    EXPECT_DOUBLE_EQ(a.serviceFee, 1100);
    EXPECT_DOUBLE_EQ(a.discount, 12.5);
    EXPECT_DOUBLE_EQ(a.patientShare, 900);
    EXPECT_DOUBLE_EQ(a.examinationShareTotal, 300);
    EXPECT_DOUBLE_EQ(a.prescriptionShareTotal, 500);
    EXPECT_TRUE(a.hasAmountDetail);
    const ParsedInvoice& b = invoices[1];
    // A zero total is kept on an invoice page, whereas parseSgkRows drops such a row.
    EXPECT_DOUBLE_EQ(b.totalPayable, 0);
    EXPECT_EQ(b.period, std::nullopt);
    // An amount the page lacks reads as 0, but a missing period stays absent.
    EXPECT_DOUBLE_EQ(b.serviceFee, 0);
}

// The count of an invoice page is read as written, 0 included; a count that
// does not read as a number stays unknown, never 0.
TEST(SgkParse, AnInvoicePageCountThatDoesNotReadIsUnknown)
{
    // The third count is too large for an int, and the fourth uses Arabic digits, which are not
    // accepted.
    const struct {
        const char* count;
        std::optional<int> read;
    } cases[] = {{"125", 125}, {"0", 0}, {"99999999999", std::nullopt}, {"١٢", std::nullopt}};
    for (const auto& c : cases) {
        QString page = invoicePage("SGK1", "5,00");
        // This relies on the fixture page saying "125 Adet"; if that wording changes, the
        // replacement does nothing and the other cases would read the page's own count.
        page.replace(QStringLiteral("125 Adet"), QString::fromUtf8(c.count) + QStringLiteral(" Adet"));
        const auto invoice = parseSgkInvoicePage(page);
        // A count that cannot be read must not cost the whole invoice.
        ASSERT_TRUE(invoice.has_value()) << c.count;
        EXPECT_EQ(invoice->prescriptionCount, c.read) << c.count;
    }
}

TEST(SgkParse, InvoiceNumberAndTotalOnDifferentPagesGiveNothing)
{
    QString page = invoicePage("SGK1", "5,00");
    // The cut leaves the number on the first page and the total on the second. Each page is read
    // by itself, so neither half is an invoice.
    const qsizetype cut = page.indexOf(QStringLiteral("Toplam"));
    EXPECT_TRUE(parseSgkInvoicePages({page.left(cut), page.mid(cut)}).empty());
}

TEST(SgkParse, StatementRecords)
{
    // A record starts at a line with a slashed date and takes in the lines after it. The line
    // dated with dots starts none, even though it has amounts and "SGK".
    const QStringList pages{QStringLiteral("Hesap Ekstresi\n05.03.2024 değil tarih 1,00 2,00 SGK\n"
                                           "01/03/2024 SGK2025000000051 SOSYAL GÜVENLİK KURUMU\r\n  reçete ödemesi\n"
                                           "  9.750,00 25.000,00 4711 Havale Gelen\n"
                                           "02/03/2024\n\n03/03/2024 Sosyal Güvenlik Kurumu katılım 100,00 25.100,00\n"
                                           "  açıklama\n"
                                           "04/03/2024 SGK202500000 tek 50,00\n  -\n"
                                           "05/03/2024 ELEKTRİK 10,00 20,00\n  -\n"
                                           "06/03/2024 SGK202500000 5,00 6,00 12 Eft\n")};
    const QStringList records = sgkStatementRecords(pages);
    ASSERT_EQ(records.size(), 5u);
    // Wrapped lines are joined by single spaces, without their indents and carriage returns.
    EXPECT_EQ(records[0], QStringLiteral("01/03/2024 SGK2025000000051 SOSYAL GÜVENLİK KURUMU reçete ödemesi "
                                         "9.750,00 25.000,00 4711 Havale Gelen"));
    const auto payments = parseSgkStatement(pages);
    // Two of the five records are no payments: the one of 04/03 has a single amount, and the one
    // of 05/03 does not mention SGK.
    ASSERT_EQ(payments.size(), 3u);
    EXPECT_EQ(payments[0].date, QDate(2024, 3, 1));
    // Of the two amounts in a record the first is the payment.
    EXPECT_DOUBLE_EQ(payments[0].amount, 9750);
    EXPECT_EQ(payments[0].invoiceNo, QStringLiteral("SGK2025000000051"));
    EXPECT_EQ(payments[0].receiptNo, QStringLiteral("4711"));
    // Two date lines in a row form one record; "Sosyal Güvenlik" in mixed case counts.
    EXPECT_EQ(payments[1].date, QDate(2024, 3, 2));
    EXPECT_DOUBLE_EQ(payments[1].amount, 100);
    EXPECT_TRUE(records[1].startsWith(QStringLiteral("02/03/2024 03/03/2024")));
    EXPECT_EQ(payments[1].invoiceNo, std::nullopt);
    EXPECT_EQ(payments[2].receiptNo, std::nullopt); // a two-digit number is no receipt
    // "SGK202500000" is too short for an invoice number, yet it is enough to make the record an
    // SGK payment.
    EXPECT_EQ(payments[2].invoiceNo, std::nullopt);
}
