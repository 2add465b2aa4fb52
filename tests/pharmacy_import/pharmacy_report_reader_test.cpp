// Reading pharmacy report files and recognising them by their header row.
#include "common/test_support.h"
#include "core/csv_text.h"
#include "pharmacy_import/pharmacy_report_reader.h"

#include <QDate>
#include <QFile>

#include <optional>

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// These two and kNone build the three states of a cell: text, number and blank. Blank differs from
// an empty text when cells are compared.
PharmacyCell t(const char* s) { return QString::fromUtf8(s); }
PharmacyCell n(double d) { return d; }
const PharmacyCell kNone = std::monostate{};

// A row of texts; "" stays an empty text.
PharmacyRow texts(std::initializer_list<const char*> cells)
{
    PharmacyRow row;
    for (const char* c : cells)
        row.push_back(t(c));
    return row;
}

// EXPECT is used because ASSERT cannot return from a function with a result. A file that fails to
// open is reported here and the caller goes on with empty bytes.
QByteArray fixtureBytes(const QString& name)
{
    QFile f(test::fixture(QStringLiteral("pharmacy_import/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// An empty result means that nothing was thrown, so comparing it with a message also fails when
// the call wrongly succeeds. Exceptions of other types pass through and fail the test.
QString importError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const PharmacyImportException& e) {
        return e.message();
    }
    return {};
}

// The reader cuts the time of day, so expected dates are the local start of the day.
QDateTime reportDay(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

// The .csv name is what sends the bytes to the CSV reader, since plain text carries no signature
// to go by.
ParsedPharmacyFile parseCsvText(const char* text)
{
    return parsePharmacyRows(readPharmacyTable(QByteArray(text), QStringLiteral("dosya.csv")));
}

const QString kNotRecognised = QStringLiteral(
    "Dosya tanınamadı. Eczane programından alınan stok, ürün, satış toplamı, giriş faturası ya da fatura listesi "
    "raporlarından biri olmalı.");

} // namespace

TEST(PharmacyReportReaderTest, ChoosesTheReaderByContentThenByName)
{
    // Both fixtures are read below under names that do not fit them, which shows that the content
    // decides before the name does.
    const QByteArray xls = fixtureBytes(QStringLiteral("giris_faturasi.xls"));
    const QByteArray xlsx = fixtureBytes(QStringLiteral("stoklu_urunler.xlsx"));

    const auto fromXls = readPharmacyTable(xls, QStringLiteral("report.xlsx"));
    ASSERT_GE(fromXls.size(), 3u);
    EXPECT_EQ(fromXls[0][0], t("Giriş Faturası Ürün Ayrıntılı"));

    const auto fromXlsx = readPharmacyTable(xlsx, QStringLiteral("data.txt"));
    // One header row and 600 products.
    ASSERT_EQ(fromXlsx.size(), 601u);
    EXPECT_EQ(fromXlsx[0][1], t("Ürün Adı"));

    const QString unsupported = QStringLiteral("Bu dosya türü desteklenmiyor. Excel (.xls, .xlsx) ya da CSV seçin.");
    // Text under an .xls name is refused and not tried as CSV: the name offers CSV only for .csv
    // and .txt.
    EXPECT_EQ(importError([] { readPharmacyTable("Barkod;Ürün Adı\n", QStringLiteral("rapor.xls")); }), unsupported);
    EXPECT_EQ(importError([] { readPharmacyTable("%PDF-1.4", QStringLiteral("rapor.pdf")); }), unsupported);
    // The first 100 bytes keep the file's signature, so the .xls reader is chosen and then fails.
    // The message therefore speaks of a damaged file and not of an unsupported type.
    EXPECT_EQ(importError([&] { readPharmacyTable(xls.left(100), QStringLiteral("rapor.xls")); }),
              QStringLiteral("Dosya bozuk görünüyor; .xls içeriği okunamadı."));
    // The four leading bytes are the ZIP signature that an .xlsx file starts with; what follows is
    // no archive.
    EXPECT_EQ(importError([] { readPharmacyTable("PK\x03\x04garbage", QStringLiteral("rapor.XLSX")); }),
              QStringLiteral("Dosya açılamadı; geçerli bir .xlsx değil."));

    // CSV and TXT by name (in any case), UTF-8 with broken bytes replaced, CR LF as LF.
    const auto csv = readPharmacyTable("Barkod;\xC3\x9Cr\xFFn\r\n1;2\r\n", QStringLiteral("URUNLER.TXT"));
    // The single byte FF becomes one U+FFFD and the letters around it survive. The line end after
    // the last record adds no empty row.
    EXPECT_EQ(csv, (PharmacyTable{{t("Barkod"), PharmacyCell(QStringLiteral("Ür\uFFFDn"))}, texts({"1", "2"})}));
}

TEST(PharmacyReportReaderTest, TheDelimiterComesFromTheFirstLine)
{
    const struct {
        const char* text;
        size_t fields;
    } cases[] = {
        {"a;b;c,d,e\n1;2;3,4,5\n", 3},     // two ";" and two ",": ";"
        {"a,b,c,d;e;f\n1,2,3,4;5;6\n", 4}, // three "," and two ";": ","
        {"a\n1;2;3\n", 1},                 // neither: ";"
    };
    for (const auto& c : cases) {
        const auto table = readPharmacyTable(QByteArray(c.text), QStringLiteral("x.csv"));
        ASSERT_EQ(table.size(), 2u) << c.text;
        // Only the first row is counted. In the last case it has one field although the second
        // line holds semicolons, because later lines have no say in the choice.
        EXPECT_EQ(table[0].size(), c.fields) << c.text;
    }
    // A quoted field may hold the delimiter, a line break and a doubled quote, which stands for
    // one quote. The record ";" has two empty fields and is dropped, so three rows remain.
    const auto quoted = readPharmacyTable("ad;not\n\"a;b\nc \"\"d\"\"\";2\n;\n3;4\n", QStringLiteral("x.csv"));
    EXPECT_EQ(quoted, (PharmacyTable{texts({"ad", "not"}), texts({"a;b\nc \"d\"", "2"}), texts({"3", "4"})}));
}

// The reader splits the bytes and decodes field by field; the table must be the
// one got by decoding the whole file first and splitting the text.
TEST(PharmacyReportReaderTest, CsvTableEqualsDecodingTheWholeFileFirst)
{
    // The plain way to build the table, kept as the yardstick for the byte-wise reader. It is
    // simple because it holds the whole text at once.
    const auto viaText = [](const QByteArray& bytes) {
        QString text = QString::fromUtf8(bytes);
        // This runs before the split, so a CR LF inside quotes becomes LF as well. A lone CR is
        // left for parseCsv.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const qsizetype lineEnd = text.indexOf(u'\n');
        const QStringView firstLine = QStringView(text).left(lineEnd < 0 ? text.size() : lineEnd);
        // The comma must be strictly more frequent, so a tie or a line with neither falls to the
        // semicolon. With no line feed the whole text counts as the first line.
        const QChar delimiter = firstLine.count(u',') > firstLine.count(u';') ? u',' : u';';
        PharmacyTable table;
        for (const QStringList& record : parseCsv(text, delimiter)) {
            PharmacyRow row;
            for (const QString& field : record)
                row.emplace_back(field);
            table.push_back(std::move(row));
        }
        return table;
    };
    // Decoding a whole file drops one mark at its very start and keeps later ones as characters. A
    // reader that decodes each field by itself must not drop a mark at the start of every field,
    // which the case with repeated marks checks.
    const QByteArray bom("\xEF\xBB\xBF");
    // The cases aim at places where splitting first could differ: quotes closed in mid-field, an
    // unclosed quote, lone CRs, marks cut by a delimiter, and an empty file. The one with a zero
    // byte gives its length, 6, since the literal would otherwise end at that byte.
    const QByteArray cases[] = {
        "a;\"b;c\r\nd\";\"say \"\"hi\"\"\"\r\n\"x\"y;;z;\r\n\r\n;\n\"\";\"\"\nx",
        "1,2\r3,4\r\n\"a,\"\"b\"\"\",\"unclosed,\n",
        bom
            + "\xC4\xB0LA\xC3\x87;\xC5\x9Eurup\n\xC3\xA7"
              "ay;\"\xC4\x9F\"\"\xC3\xBC\"\xC3\xB6\n",
        bom,
        bom + bom + "a;b\n" + bom + ";" + bom + "c\n",
        "\xEF\xBB;a\n\xEF;\xBB\xBF",
        // Broken UTF-8: cut sequences before a delimiter, a quote, a line end and the end;
        // lone continuation bytes, overlong forms, surrogates, values past U+10FFFF.
        "\xE2\x82;\xE2\x82\n\xF0\x9F\x98;x\r\n\xC3\r\n\"\xC3\";\xC3\"\xC3\"\xC3",
        "\x80\xBF;\xC0\xAF;\xE0\x80\xAF;\xED\xA0\x80;\xF4\x90\x80\x80;\xF8\x88\x80\x80\x80;\xFE\xFF\n\xFF",
        QByteArray("a\0b;c\n", 6),
        QByteArray(),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(readPharmacyTable(bytes, QStringLiteral("x.csv")), viaText(bytes)) << bytes.toHex(' ').toStdString();
}

TEST(PharmacyReportReaderTest, CellHelpers)
{
    // Header cells are compared in a folded form: lower case, Turkish letters turned to plain
    // ones, spaces and dots removed, hyphens kept so that "2024-01" still reads as a month. A
    // number is written with its decimal part before the dot goes, so 2024 becomes "2024.0" and
    // then "20240".
    const struct {
        PharmacyCell cell;
        const char* header;
    } headers[] = {
        {t("Ürün Adı"), "urunadi"},
        {t("Fat. No"), "fatno"},
        {t("Satış Sayısı"), "satissayisi"},
        {t("2024-01"), "2024-01"},
        {t("İLAÇ ÇIKIŞ ĞÖ"), "ilaccikisgo"},
        {n(2024), "20240"},
        {n(12.5), "125"},
        {kNone, ""},
    };
    for (const auto& h : headers)
        EXPECT_EQ(normalizeHeader(h.cell), QString::fromUtf8(h.header)) << h.header;

    // Whole numbers lose their decimals, so a barcode or invoice number stored as a number cell
    // reads like its text form. Trimming touches only the ends; the blank inside "a b" stays.
    EXPECT_EQ(textOf(n(125.0)), QStringLiteral("125"));
    EXPECT_EQ(textOf(n(-3)), QStringLiteral("-3"));
    EXPECT_EQ(textOf(n(12.5)), QStringLiteral("12.5"));
    EXPECT_EQ(textOf(n(0.1)), QStringLiteral("0.1"));
    EXPECT_EQ(textOf(t("  a b \t")), QStringLiteral("a b"));
    EXPECT_EQ(textOf(kNone), QString());

    // A comma decides how dots are read. "1.234,56" has one, so the dot groups thousands and the
    // value is 1234.56; "1.234" has none, so its dot is the decimal point. Text that is not a
    // number as a whole, such as "1.234,56 TL", gives 0 and no error.
    const struct {
        PharmacyCell cell;
        double value;
    } numbers[] = {
        {n(7.5), 7.5},         {t("12,5"), 12.5}, {t("1.234"), 1.234}, {t("1.234,56"), 1234.56},
        {t("1.234,56 TL"), 0}, {t(" -3 "), -3},   {t(""), 0},          {t("abc"), 0},
        {t("1e3"), 1000},      {t(".5"), 0.5},    {t("1.2.3"), 0},     {kNone, 0},
    };
    for (const auto& c : numbers)
        EXPECT_DOUBLE_EQ(numOf(c.cell), c.value) << textOf(c.cell).toStdString();

    // Days and months past their end roll over: February 2024 has 29 days, so the 31st lands on 2
    // March, and month 13 is January of the next year. Numbers are day serials, also when they
    // come as text: 45292 is 1 January 2024, and 74 days later 45366 is 15 March. A fraction is
    // the time and is cut; 20000 and 80000 lie outside the accepted range.
    const struct {
        PharmacyCell cell;
        std::optional<QDateTime> date;
    } dates[] = {
        {t("15.03.2024 14:22"), reportDay(2024, 3, 15)},
        {t("5/3/2024"), reportDay(2024, 3, 5)},
        {t("2024-03-15T10:00"), reportDay(2024, 3, 15)},
        {t("31.02.2024"), reportDay(2024, 3, 2)},
        {t("15.13.2024"), reportDay(2025, 1, 15)},
        {t("2024/03/15"), std::nullopt},
        {n(45292), reportDay(2024, 1, 1)},
        {n(45292.75), reportDay(2024, 1, 1)},
        {t("45366"), reportDay(2024, 3, 15)},
        {n(20000), std::nullopt},
        {t("80000"), std::nullopt},
        {t("Mart"), std::nullopt},
        {kNone, std::nullopt},
    };
    for (const auto& c : dates)
        EXPECT_EQ(dateOf(c.cell), c.date) << textOf(c.cell).toStdString();
}

TEST(PharmacyReportReaderTest, RecognisesTheKindByTheFirstMatchingHeaderRow)
{
    // Several headers share columns, so the order in which the kinds are tried matters. The last
    // two differ only by "Etiket Fiyatı", which turns a product list into a stock report.
    const struct {
        PharmacyRow header;
        PharmacyDataKind kind;
    } cases[] = {
        {texts({"Ay", "Kanal", "Barkod", "Yön", "Net", "Maliyet"}), PharmacyDataKind::salesMonthly},
        {texts({"Tarih", "Kanal", "Nakit", "Kart"}), PharmacyDataKind::salesDaily},
        {texts({"Yıl", "Gün", "Saat", "Kanal"}), PharmacyDataKind::salesHourly},
        {texts({"Ay", "Yön", "Barkod"}), PharmacyDataKind::transfers},
        {texts({"Ay", "İlgili", "Barkod"}), PharmacyDataKind::outInvoices},
        {texts({"Envanter", "Birim Maliyet"}), PharmacyDataKind::inventory},
        {texts({"Miad", "Barkod", "Adet"}), PharmacyDataKind::expiry},
        {texts({"Ay", "Verilen", "Tahsil"}), PharmacyDataKind::credit},
        {texts({"Depo Adı", "Fat. No", "Alış Tutarı"}), PharmacyDataKind::purchases},
        {texts({"Fatura No", "Toplam Tutar", "İlgili Adı"}), PharmacyDataKind::invoices},
        {texts({"Depo Adı", "2024-01"}), PharmacyDataKind::depotMonthly},
        {texts({"Barkod", "Satış Sayısı", "Net Satış Top."}), PharmacyDataKind::salesAll},
        {texts({"Barkod", "Reç. Sayısı", "Maliyet Toplamı"}), PharmacyDataKind::salesRx},
        {texts({"Barkod", "Top. Sat.", "Net Sat. Top."}), PharmacyDataKind::salesRetail},
        {texts({"Barkod", "Fiyatı", "Ürün Adı", "Stok", "Etiket Fiyatı"}), PharmacyDataKind::stock},
        {texts({"Barkod", "Fiyatı", "Ürün Adı", "Stok"}), PharmacyDataKind::products},
    };
    // The title row in front shows that the search goes on past rows that match nothing.
    for (const auto& c : cases)
        EXPECT_EQ(parsePharmacyRows({texts({"Rapor"}), c.header}).kind, c.kind) << kindName(c.kind).toStdString();

    // A header in row 10 is found, in row 11 not; a table without one, or empty, is refused.
    PharmacyTable late(9, texts({"başlık"}));
    // Nine title rows stand before this one, so it is row 10, the last one searched. The insert
    // below pushes it to row 11.
    late.push_back(texts({"Miad", "Barkod", "Adet"}));
    EXPECT_EQ(parsePharmacyRows(late).kind, PharmacyDataKind::expiry);
    late.insert(late.begin(), texts({"başlık"}));
    EXPECT_EQ(importError([&] { parsePharmacyRows(late); }), kNotRecognised);
    EXPECT_EQ(importError([] { parsePharmacyRows({}); }), kNotRecognised);
    // A depot column alone is not enough: the month columns must be written like "2024-01", and a
    // month name does not count.
    EXPECT_EQ(importError([] { parsePharmacyRows({texts({"Depo Adı", "Ocak"})}); }), kNotRecognised);

    // A header with totals that fits none of the kinds gets its own message in place of the
    // general one.
    EXPECT_EQ(importError([] {
                  parsePharmacyRows({texts({"Ürün Adı", "Reç. Say.", "Net Sat. Top."})});
              }),
              QStringLiteral("Bu rapor toplamları veriyor ama firma/ürün adı sütunu yok; hangi satırın kime ait "
                             "olduğu anlaşılamıyor. Raporu ad sütunu görünür halde yeniden alın."));
}

TEST(PharmacyReportReaderTest, ProductAndStockRows)
{
    // Seven data rows, of which four are kept. Without a barcode, a name that is only a number
    // ("125" or "12,5") is dropped, while "125 A" stays. Barcode 870 is dropped for its empty
    // name. Of the two "Barkod" columns the first one counts, so the first product has 869.
    const PharmacyTable table{
        texts({"Barkod", "Ürün Adı", "Ürün Tip", "Fiyatı", "KDV", "Etkin Mad.", "Stok", "Barkod"}),
        {t("869"), t("Parol"), t("İlaç"), t("45,50"), n(10), t("parasetamol"), t(""), t("ikinci")},
        {t(""), t("125"), kNone, kNone, kNone, kNone, n(0)},
        {t(""), t("12,5"), kNone, kNone, kNone, kNone, n(1)},
        {t(""), t("125 A"), kNone, kNone, kNone, kNone, n(0)},
        {t("870"), t(""), kNone, kNone, kNone, kNone, n(4)},
        {t("871"), n(125), kNone, kNone, kNone, kNone, t(" 3 ")},
        {t("872"), t("Kısa")},
    };
    const ParsedPharmacyFile file = parsePharmacyRows(table);
    ASSERT_EQ(file.kind, PharmacyDataKind::products);
    ASSERT_EQ(file.products.size(), 4u);
    EXPECT_EQ(file.rowCount(), 4);
    // The stock cell is an empty text, which gives no stock. The numeric 0 of the next kept
    // product gives a stock of zero.
    EXPECT_EQ(file.products[0],
              (ProductRow{"869", "Parol", "", "İlaç", 45.5, 10, "parasetamol", "", "", std::nullopt}));
    EXPECT_EQ(file.products[1].name, QStringLiteral("125 A"));
    EXPECT_EQ(file.products[1].stock, 0.0);
    EXPECT_EQ(file.products[2].name, QStringLiteral("125")); // a number name with a barcode is kept
    EXPECT_EQ(file.products[2].stock, 3.0);
    EXPECT_EQ(file.products[3].stock, std::nullopt); // the row ends before the stock column
    EXPECT_TRUE(file.sales.empty() && file.facts.empty() && file.purchases.empty());
}

TEST(PharmacyReportReaderTest, SalesRowsByReport)
{
    // The last record holds nothing but a profit of 1. With neither barcode nor name it belongs to
    // no product and is dropped.
    const auto all = parseCsvText("Barkod;Ürün Adı;Firma Adı;Ürün Tip Adı;Satış Sayısı;Sat. Adet Top.;Satış Toplamı;"
                                  "Net Satış Top.;Maliyet;Kar\n"
                                  "869;Parol;Atabay;İlaç;3;4;100,50;90;70;20\n;;;;;;;;;1\n");
    ASSERT_EQ(all.kind, PharmacyDataKind::salesAll);
    EXPECT_EQ(all.sales, (std::vector<SaleRow>{{"869", "Parol", "Atabay", "İlaç", 3, 4, 100.5, 90, 70, 20}}));

    // The same title means different things by report: "Satış Toplamı" was the gross total above
    // (100.5), but here it is the net one (55) and "Sat. Toplamı" is the gross (60). The firm
    // column is not read for this kind, so the firm stays empty. The row has no barcode and is
    // kept for its name.
    const auto rx = parseCsvText("Barkod;Ürün Adı;Firma Adı;Reç. Sayısı;Top. Adet;Sat. Toplamı;Satış Toplamı;"
                                 "Maliyet Toplamı;Kar Toplamı\n;Parol;Atabay;2;5;60;55;40;15\n");
    ASSERT_EQ(rx.kind, PharmacyDataKind::salesRx);
    EXPECT_EQ(rx.sales, (std::vector<SaleRow>{{"", "Parol", "", "", 2, 5, 60, 55, 40, 15}}));

    // The reverse case: a barcode without a name is enough for a sale row, though a product row
    // would be dropped for it.
    const auto retail = parseCsvText("Barkod;Ürün Adı;Top. Sat.;Top. Adet;Satış Toplamı;Net Sat. Top.;Maliyet;"
                                     "Kar TL\n870;;7;8;30;28;20;8\n");
    ASSERT_EQ(retail.kind, PharmacyDataKind::salesRetail);
    EXPECT_EQ(retail.sales, (std::vector<SaleRow>{{"870", "", "", "", 7, 8, 30, 28, 20, 8}}));
}

TEST(PharmacyReportReaderTest, PurchaseInvoiceAndDepotRows)
{
    // The date comes as text with a time, as a number cell and as a serial in text, and all three
    // are read. F4 is dropped for a date form that is not accepted, and F5 for having neither name
    // nor barcode. F3 ends early and its absent cells take defaults.
    const PharmacyTable purchases{
        texts({"Depo Adı", "Fat. No", "Fat. Tar.", "Ürün Adı", "Barkod", "Adet", "MF", "Etiket Fiy.", "Alış Tutarı",
               "KDV Oran", "Vade Tar."}),
        texts({"Depo A", "F1", "15.03.2024 14:22", "Parol", "869", "10", "2", "45,50", "38,25", "10", "30.04.2024"}),
        {t("Depo A"), t("F2"), n(45292), t("İbufen"), t(""), n(1), n(0), n(0), n(9.99), n(20), kNone},
        texts({"Depo A", "F3", "45292", "Vitamin", "", "1"}),
        texts({"Depo A", "F4", "2024/03/15", "Atlanır", "871", "1"}),
        texts({"Depo A", "F5", "01.03.2024", "", "", "1"}),
    };
    const auto file = parsePharmacyRows(purchases);
    ASSERT_EQ(file.kind, PharmacyDataKind::purchases);
    ASSERT_EQ(file.purchases.size(), 3u);
    EXPECT_EQ(file.purchases[0], (PurchaseRow{"Depo A", reportDay(2024, 3, 15), "F1", "Parol", "869", 10, 2, 45.5,
                                              38.25, 10, reportDay(2024, 4, 30)}));
    EXPECT_EQ(file.purchases[1].invoiceDate, reportDay(2024, 1, 1));
    EXPECT_FALSE(file.purchases[1].dueDate.has_value());
    EXPECT_EQ(file.purchases[2].invoiceDate, reportDay(2024, 1, 1));
    // The span covers the kept rows only, from the serial 45292 (1 January) to F1.
    EXPECT_EQ(dateRange(file), (DateSpan{reportDay(2024, 1, 1), reportDay(2024, 3, 15)}));

    // An invoice needs both a number and a date, so the second and third records are dropped. The
    // last kept row is the older one, so the span has to come from the minimum and maximum and not
    // from the first and last row.
    const auto invoices = parseCsvText("İlgili Tip;Fatura No;Fatura Tarihi;İlgili Adı;Etiket Tutarı;MF Tutarı;"
                                       "KDV'siz Tutar;KDV Tutar;Toplam Tutar\n"
                                       "Depo;F-9;02.02.2024;Depo A;1.000,00;50;900;90;990\n"
                                       "Depo;;03.02.2024;Depo A;1;1;1;1;1\nDepo;F-10;;Depo A;1;1;1;1;1\n"
                                       "Depo;F-11;20.01.2024;Depo B;1;1;1;1;2\n");
    ASSERT_EQ(invoices.kind, PharmacyDataKind::invoices);
    ASSERT_EQ(invoices.invoices.size(), 2u);
    EXPECT_EQ(invoices.invoices[0],
              (InvoiceRow{"Depo", "F-9", reportDay(2024, 2, 2), "Depo A", 1000, 50, 900, 90, 990}));
    EXPECT_EQ(dateRange(invoices), (DateSpan{reportDay(2024, 1, 20), reportDay(2024, 2, 2)}));

    // Each month column of a depot can give a row of its own. Depot A gives one: January is 0 and
    // March is blank, and neither makes a row, while "Toplam" is not a month. The record without a
    // depot is dropped, and the short one for Depot B still gives its January.
    const auto depots = parseCsvText("Depo Adı;2024-01;2024-02;Toplam;2024-03\nDepo A;0;1.250,00;1250;\n;5;5;;5\n"
                                     "Depo B;3\n");
    ASSERT_EQ(depots.kind, PharmacyDataKind::depotMonthly);
    EXPECT_EQ(depots.depotMonths, (std::vector<DepotMonthRow>{{"Depo A", "2024-02", 1250}, {"Depo B", "2024-01", 3}}));
    EXPECT_FALSE(dateRange(depots).has_value());
}

TEST(PharmacyReportReaderTest, BackupFactsByKind)
{
    // The eight fact kinds share one row shape of three texts and four numbers, and each kind
    // fills it from its own columns; places it does not use stay empty or 0. Dates stay as the
    // text of the report. Day and hour are joined to one key, so day 1 and hour "09" give "1-09"
    // with the zero kept.
    const struct {
        const char* csv;
        PharmacyDataKind kind;
        FactRow row;
    } cases[] = {
        {"ay;kanal;barkod;adet;net;maliyet;islem\n2024-03;R;869;2;100;80;1\n",
         PharmacyDataKind::salesMonthly,
         {"2024-03", "R", "869", 2, 100, 80, 1}},
        {"tarih;kanal;islem;tutar;nakit;kart\n15.03.2024;P;4;200;50;150\n",
         PharmacyDataKind::salesDaily,
         {"15.03.2024", "P", "", 4, 200, 50, 150}},
        {"yil;kanal;gun;saat;islem;tutar\n2024;R;1;09;3;75\n",
         PharmacyDataKind::salesHourly,
         {"2024", "R", "1-09", 3, 75, 0, 0}},
        {"ay;yon;barkod;adet;tutar\n2024-03;verilen;869;1;10\n",
         PharmacyDataKind::transfers,
         {"2024-03", "verilen", "869", 1, 10, 0, 0}},
        {"ay;ilgili;barkod;adet;tutar;gecis\n2024-03;Depo A;869;1;10;1\n",
         PharmacyDataKind::outInvoices,
         {"2024-03", "Depo A", "869", 1, 10, 1, 0}},
        {"tarih;envanter;barkod;adet;birimmaliyet\n01.01.2024;Yıl başı;869;5;7,5\n",
         PharmacyDataKind::inventory,
         {"01.01.2024", "Yıl başı", "869", 5, 7.5, 0, 0}},
        {"miad;barkod;adet\n2025-06;869;2\n", PharmacyDataKind::expiry, {"2025-06", "", "869", 2, 0, 0, 0}},
        {"ay;verilen;tahsil;verilenfis;tahsilfis\n2024-03;100;80;3;2\n",
         PharmacyDataKind::credit,
         {"2024-03", "", "", 100, 80, 3, 2}},
    };
    for (const auto& c : cases) {
        const auto file = parseCsvText(c.csv);
        ASSERT_EQ(file.kind, c.kind) << c.csv;
        EXPECT_EQ(file.facts, std::vector<FactRow>{c.row}) << c.csv;
    }

    // An empty record between rows is dropped; a row with only a channel has no key.
    const auto monthly = parseCsvText("ay;kanal;barkod;adet;net;maliyet;islem\n2024-03;R;1;1;1;1;1\n;;;;;;\n"
                                      ";P;;;;;\n2024-01;P;2;1;1;1;1\n2024-02;P;3;1;1;1;1\n");
    ASSERT_EQ(monthly.facts.size(), 3u);
    // The rows are not in order, and a month stands for all its days: the earliest, 2024-01, gives
    // 1 January and the latest, 2024-03, gives 31 March.
    EXPECT_EQ(dateRange(monthly), (DateSpan{reportDay(2024, 1, 1), reportDay(2024, 3, 31)}));

    // Both date forms count towards the span, and the word that is no date is passed over without
    // spoiling it.
    const auto daily = parseCsvText("tarih;kanal;islem;tutar;nakit;kart\n15.03.2024;P;1;1;1;1\n2024-03-01;P;1;1;1;1\n"
                                    "dün;P;1;1;1;1\n");
    EXPECT_EQ(dateRange(daily), (DateSpan{reportDay(2024, 3, 1), reportDay(2024, 3, 15)}));

    // No readable month means no span. Expiry months give none either, even when they can be read.
    EXPECT_FALSE(dateRange(parseCsvText("ay;kanal;barkod;adet;net;maliyet;islem\nMart;R;1;1;1;1;1\n")).has_value());
    EXPECT_FALSE(dateRange(parseCsvText("miad;barkod;adet\n2025-06;869;2\n")).has_value());
}

// readPharmacyFile reads a CSV file in pieces, decoding only the columns its
// kind reads; it must give what parsing the file's whole table gives, errors too.
TEST(PharmacyReportReaderTest, ReadingAFileEqualsParsingItsTable)
{
    // Runs both paths on the same bytes. An optional stays empty if its call threw, so the errors
    // are compared first and the rows only when both succeeded. A failed ASSERT leaves just this
    // lambda, and the text in what names the input at fault.
    const auto expectSame = [](const QByteArray& bytes, const QString& name) {
        const std::string what = name.toStdString() + ": " + bytes.left(80).toStdString();
        std::optional<ParsedPharmacyFile> viaTable;
        const QString tableError = importError([&] { viaTable = parsePharmacyRows(readPharmacyTable(bytes, name)); });
        std::optional<ParsedPharmacyFile> read;
        const QString readError = importError([&] { read = readPharmacyFile(bytes, name); });
        ASSERT_EQ(readError, tableError) << what;
        ASSERT_EQ(read.has_value(), viaTable.has_value()) << what;
        if (!read)
            return;
        // The lists are compared one by one, so a failure names the list that differs.
        EXPECT_EQ(read->kind, viaTable->kind) << what;
        EXPECT_EQ(read->products, viaTable->products) << what;
        EXPECT_EQ(read->sales, viaTable->sales) << what;
        EXPECT_EQ(read->purchases, viaTable->purchases) << what;
        EXPECT_EQ(read->invoices, viaTable->invoices) << what;
        EXPECT_EQ(read->depotMonths, viaTable->depotMonths) << what;
        EXPECT_EQ(read->facts, viaTable->facts) << what;
    };
    // Rows of dates, numbers, texts and blanks in every column, a column no
    // kind reads ("Not") among them, and rows where only that column has text.
    const auto rows = [](int count, int columns) {
        // Eight values for the formula below. As 7 and 8 share no factor, a column meets all eight
        // within each block of eight rows, apart from cells left blank. Row 0, column 1 takes
        // index 3, " Parol "; row 1 takes (7 + 3) % 8 = 2, "12,5".
        const char* const values[] = {"2024-03", "15.03.2024", "12,5", " Parol ", "", "7", "869", "45292"};
        QByteArray out;
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (c > 0)
                    out += ';';
                // Rows 4, 13, 22 and so on have text in column 1 only. Under the headers below
                // that is the unread "Not" column, so a reader that skips it must still treat the
                // row as the full table does.
                const bool onlyNote = r % 9 == 4;
                if (c == 1 || !onlyNote)
                    out += values[(r * 7 + c * 3 + r / 8) % 8];
            }
            // Rows 5, 18, 31 and so on are followed by an empty line, which must not shift or end
            // the reading.
            out += r % 13 == 5 ? "\n\n" : "\n";
        }
        return out;
    };
    // One header per kind, in the order used by the recognition test, each with "Not" as its
    // second column.
    const char* const headers[] = {
        "Ay;Not;Kanal;Barkod;Adet;Net;Maliyet;İşlem",
        "Tarih;Not;Kanal;İşlem;Tutar;Nakit;Kart",
        "Yıl;Not;Gün;Saat;Kanal;İşlem;Tutar",
        "Ay;Not;Yön;Barkod;Adet;Tutar",
        "Ay;Not;İlgili;Barkod;Adet;Tutar;Geçiş",
        "Tarih;Not;Envanter;Barkod;Adet;Birim Maliyet",
        "Miad;Not;Barkod;Adet",
        "Ay;Not;Verilen;Tahsil;Verilen Fiş;Tahsil Fiş",
        "Depo Adı;Not;Fat. No;Fat. Tar.;Ürün Adı;Barkod;Adet;MF;Etiket Fiy.;Alış Tutarı;KDV Oran;Vade Tar.",
        "İlgili Tip;Not;Fatura No;Fatura Tarihi;İlgili Adı;Etiket Tutarı;MF Tutarı;KDV'siz Tutar;KDV Tutar;"
        "Toplam Tutar",
        "Depo Adı;Not;2024-01;2024-02;Toplam",
        "Barkod;Not;Ürün Adı;Firma Adı;Ürün Tip Adı;Satış Sayısı;Sat. Adet Top.;Satış Toplamı;Net Satış Top.;"
        "Maliyet;Kar",
        "Barkod;Not;Ürün Adı;Reç. Sayısı;Top. Adet;Sat. Toplamı;Satış Toplamı;Maliyet Toplamı;Kar Toplamı",
        "Barkod;Not;Ürün Adı;Top. Sat.;Top. Adet;Satış Toplamı;Net Sat. Top.;Maliyet;Kar TL",
        "Barkod;Not;Ürün Adı;Ürün Tip;Fiyatı;KDV;Etkin Mad.;Stok;Etiket Fiyatı;ATC;Kategori",
        "Barkod;Not;Ürün Adı;Firma;Fiyatı;Stok",
    };
    for (const char* header : headers) {
        // One more column than there are semicolons. Counting bytes is right here because no
        // multi-byte UTF-8 letter contains the semicolon byte.
        const int columns = int(QByteArray(header).count(';')) + 1;
        expectSame("Rapor\n" + QByteArray(header) + "\n" + rows(60, columns), QStringLiteral("rapor.csv"));
    }
    // Several pieces of rows (a piece holds a few thousand).
    expectSame("Ay;Kanal;Barkod;Not;Adet;Net;Maliyet;İşlem\n" + rows(10000, 8), QStringLiteral("aylik.csv"));
    // CR LF line ends over many rows, so a pair may also fall where two pieces meet.
    expectSame("Barkod;Ürün Adı;Fiyatı;Stok\r\n" + rows(9000, 4).replace("\n", "\r\n"), QStringLiteral("u.TXT"));
    // Lone CRs end records too: more records than line feeds.
    expectSame("Rapor\rMiad;Barkod;Adet\r" + rows(50, 3).replace('\n', '\r'), QStringLiteral("miad.csv"));

    // The header in record 10 or 11 (title records before it), no header, a totals-only header.
    QByteArray titles;
    // Nine titles put the next record in place 10, still within the search. "Ara" below moves the
    // header to place 11, where both ways must give the same refusal.
    for (int i = 0; i < 9; ++i)
        titles += "Başlık " + QByteArray::number(i) + ";;\n";
    expectSame(titles + "Miad;Barkod;Adet\n2025-06;869;2\n", QStringLiteral("a.csv"));
    expectSame(titles + "Ara\nMiad;Barkod;Adet\n2025-06;869;2\n", QStringLiteral("a.csv"));
    expectSame(titles, QStringLiteral("a.csv"));
    // A header with no line end and no rows after it: the kind is known and the lists are empty.
    expectSame("Miad;Barkod;Adet", QStringLiteral("a.csv"));
    expectSame("", QStringLiteral("a.csv"));
    expectSame("Ürün Adı;Reç. Say.;Net Sat. Top.\nParol;1;2\n", QStringLiteral("a.csv"));
    // Other types go through their table.
    expectSame(fixtureBytes(QStringLiteral("stoklu_urunler.xlsx")), QStringLiteral("stoklu_urunler.xlsx"));
    // Neither signature nor name is accepted, so both ways must fail with the same message.
    expectSame("%PDF-1.4", QStringLiteral("rapor.pdf"));
}

TEST(PharmacyReportReaderTest, ReadsTheSpreadsheetProgramsFiles)
{
    // Written by a spreadsheet program: title rows above the header, a blank row,
    // date cells (day serials), numbers with decimals.
    const auto purchases = parsePharmacyRows(
        readPharmacyTable(fixtureBytes(QStringLiteral("giris_faturasi.xls")), QStringLiteral("giris_faturasi.xls")));
    ASSERT_EQ(purchases.kind, PharmacyDataKind::purchases);
    ASSERT_EQ(purchases.purchases.size(), 3u);
    // Date cells arrive as day serials and must give the same dates as text would, for the invoice
    // as well as for the due date.
    EXPECT_EQ(purchases.purchases[0],
              (PurchaseRow{"Selçuk Ecza Deposu", reportDay(2024, 3, 15), "SE2024-118", "PAROL 500 MG 20 TABLET",
                           "8699502010016", 10, 2, 45.5, 38.25, 10, reportDay(2024, 4, 30)}));
    EXPECT_EQ(purchases.purchases[1].name, QStringLiteral("İBUFEN 200 MG ŞURUP"));
    // The blank due cell gives no date, not the default of an invoice date.
    EXPECT_FALSE(purchases.purchases[1].dueDate.has_value());
    EXPECT_EQ(purchases.purchases[2].name, QStringLiteral("ÇOCUK VİTAMİNİ ĞÜŞÖ"));
    EXPECT_EQ(purchases.purchases[2].units, 1250);
    // The title and blank rows must not reach the span; it comes from the three purchases alone.
    EXPECT_EQ(dateRange(purchases), (DateSpan{reportDay(2024, 3, 2), reportDay(2024, 3, 15)}));

    // 600 products: the shared strings run over CONTINUE records; .xls and .xlsx agree.
    for (const QString& name : {QStringLiteral("stoklu_urunler.xls"), QStringLiteral("stoklu_urunler.xlsx")}) {
        const auto stock = parsePharmacyRows(readPharmacyTable(fixtureBytes(name), name));
        ASSERT_EQ(stock.kind, PharmacyDataKind::stock) << name.toStdString();
        ASSERT_EQ(stock.products.size(), 600u);
        // The last product is the strictest one to check: a slip anywhere in the long run of
        // shared strings would show up in its texts.
        const ProductRow& p = stock.products[599];
        EXPECT_EQ(p.barcode, QStringLiteral("8699000000599"));
        // The name ends in as many x as the remainder of its index by 17. As 599 = 35 * 17 + 4,
        // that is four here.
        EXPECT_EQ(p.name, QStringLiteral("ÜRÜN 599 İLAÇ ŞURUP ĞÇÖ ") + QString(599 % 17, QLatin1Char('x')));
        EXPECT_EQ(p.type, QStringLiteral("İlaç"));
        EXPECT_DOUBLE_EQ(p.labelPrice, 609.99);
        EXPECT_EQ(p.stock, 5.0);
        // Product 7 has no stock figure and product 9 has a real zero. Both file formats must keep
        // that difference.
        EXPECT_EQ(stock.products[7].stock, std::nullopt); // an empty stock cell
        EXPECT_EQ(stock.products[9].stock, 0.0);
    }
}
