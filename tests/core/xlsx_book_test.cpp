/*
 * Builds small .xlsx packages in memory and checks which rows of optional texts come out of them
 * and which errors bad ones raise. XlsxBook::read opens the zip and loads the shared strings,
 * while a sheet is parsed only when rows() asks for it. Damage in the strings therefore shows at
 * read(), damage in a sheet at rows(), and the tests place their error checks accordingly. The
 * later tests feed archives that are tiny when packed but would unfold into huge data, and expect
 * a refusal with the "too large" message.
 */
#include "core/xlsx_book.h"

#include "common/test_support.h"
#include "common/xlsx_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace rudo;

namespace {

using Row = XlsxBook::Row;
using test::sheetXml;
using test::zipOf;

// The second entry is split into runs, which are joined with the trailing space kept. Its rPh text
// is appended too, so the entry reads "Parasetamol x".
const QByteArray kShared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<si><t>Aspirin</t></si>"
                           "<si><r><t>Par</t></r><r><t xml:space=\"preserve\">asetamol </t></r><rPh><t>x</t></rPh></si>"
                           "</sst>";

std::optional<QString> s(const char* text) { return QString::fromUtf8(text); }
// A cell that is absent or has no usable value, as distinct from a cell holding an empty text.
const std::optional<QString> none;

// Only XlsxException is turned into text; another exception type passes through and fails the
// test. The marker shows up when nothing was thrown.
std::string messageOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const XlsxException& e) {
        return e.message().toStdString();
    }
    return "(no XlsxException)";
}

} // namespace

TEST(XlsxBookTest, CellsComeBackAsTheirStoredTextsByColumn)
{
    // Only the letters of a reference count: "C5" stands in the first row and stays there. The
    // second row adds a lower-case reference, a missing one and one without letters. The last row
    // names XFE, one past Excel's last column XFD, and a name long enough to overflow a careless
    // column number.
    const QByteArray rows =
        "<row r=\"1\"><c r=\"C5\"><v>42</v></c></row>"
        "<row><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>1</v></c><c r=\"c2\"><v>skip</v></c>"
        "<c><v>no ref</v></c><c r=\"5\"><v>no letter</v></c></row>"
        "<row><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\" t=\"s\"><v>-1</v></c><c r=\"C3\" t=\"s\"><v>x</v></c>"
        "<c r=\"D3\" t=\"s\"><v> 1 </v></c></row>"
        "<row><c r=\"A4\" t=\"inlineStr\"><is><r><t>İlaç </t></r><r><t>ğşı</t></r></is></c>"
        "<c r=\"B4\" t=\"b\"><v>1</v></c><c r=\"C4\"><f>1+1</f><v>2</v></c><c r=\"D4\"/><c r=\"AA4\"><v>aa</v></c>"
        "<c r=\"B4\"><v>later</v></c></row>"
        "<row/>"
        "<row><c r=\"XFE9\"><v>beyond</v></c><c r=\"ZZZZZZZZ9\"><v>far</v></c></row>";
    const XlsxBook book = XlsxBook::read(
        zipOf({{"xl/sharedStrings.xml", kShared}, {"xl/worksheets/sheet1.xml", sheetXml(rows)}}));
    EXPECT_EQ(book.sharedStrings(), (QStringList{"Aspirin", "Parasetamol x"}));
    const std::vector<Row> got = book.rows(QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_EQ(got.size(), 6u);
    // C is the third column, so two empty cells are filled in before the value.
    EXPECT_EQ(got[0], (Row{none, none, s("42")}));
    // The three cells without a usable reference are dropped and do not widen the row.
    EXPECT_EQ(got[1], (Row{s("Aspirin"), s("Parasetamol x")}));
    // An index equal to the table's length, a negative one and "x" give none.
    EXPECT_EQ(got[2], (Row{none, none, none, s("Parasetamol x")}));
    // AA is 1 * 26 + 1 = 27, so the row needs 27 cells and the value lands at index 26.
    Row fourth(27);
    fourth[0] = s("İlaç ğşı");
    // The second B4 in the row replaces the boolean stored first.
    fourth[1] = s("later");
    // A formula cell gives its stored result, not the formula's text.
    fourth[2] = s("2");
    fourth[26] = s("aa");
    EXPECT_EQ(got[3], fourth);
    // A row without cells keeps its place, so the rows after it do not move up.
    EXPECT_EQ(got[4], Row{});
    EXPECT_EQ(got[5], Row{});
}

TEST(XlsxBookTest, SheetsListInTextOrderAndABookWithoutSharedStringsReads)
{
    const QByteArray one = sheetXml("<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>3.5</v></c></row>");
    const XlsxBook book = XlsxBook::read(zipOf({{"xl/worksheets/sheet2.xml", one},
                                                {"xl/worksheets/sheet10.xml", sheetXml("")},
                                                {"xl/worksheets/sheet1.xml", one},
                                                {"xl/worksheets/_rels/sheet1.xml.rels", "<x/>"},
                                                {"xl/workbook.xml", "<workbook/>"}}));
    // Names compare as text, so sheet10 comes before sheet2. The relationship part under _rels is
    // not taken for a sheet.
    EXPECT_EQ(book.sheetNames(),
              (QStringList{"xl/worksheets/sheet1.xml", "xl/worksheets/sheet10.xml", "xl/worksheets/sheet2.xml"}));
    // With no table to look in, the shared-string cell becomes none while its neighbour still
    // reads.
    EXPECT_EQ(book.rows(QStringLiteral("xl/worksheets/sheet1.xml")), (std::vector<Row>{{none, s("3.5")}}));
    // A sheet that exists but has no rows gives an empty list; only an unknown name is an error.
    EXPECT_TRUE(book.rows(QStringLiteral("xl/worksheets/sheet10.xml")).empty());
}

TEST(XlsxBookTest, PrefixedElementsReadLikeUnprefixedOnes)
{
    const QByteArray plainRows = "<row><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"C1\"><v>7</v></c></row>"
                                 "<row><c r=\"B2\" t=\"inlineStr\"><is><t>iç</t></is></c></row>";
    const QByteArray prefixed =
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row><x:c r=\"A1\" t=\"s\"><x:v>1</x:v></x:c><x:c r=\"C1\"><x:v>7</x:v></x:c></x:row>"
        "<x:row><x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t>iç</x:t></x:is></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    QByteArray prefixedShared = kShared;
    // The default namespace becomes one bound to "x", so each element needs the prefix to stay in
    // it. "<t xml" is replaced separately below because "<t>" does not match a tag with an
    // attribute.
    prefixedShared.replace("<sst xmlns=", "<x:sst xmlns:x=").replace("</sst>", "</x:sst>");
    prefixedShared.replace("<si>", "<x:si>").replace("</si>", "</x:si>").replace("<t>", "<x:t>");
    prefixedShared.replace("</t>", "</x:t>").replace("<r>", "<x:r>").replace("</r>", "</x:r>");
    prefixedShared.replace("<t xml", "<x:t xml").replace("<rPh>", "<x:rPh>").replace("</rPh>", "</x:rPh>");
    const XlsxBook plain = XlsxBook::read(
        zipOf({{"xl/sharedStrings.xml", kShared}, {"xl/worksheets/sheet1.xml", sheetXml(plainRows)}}));
    const XlsxBook withPrefix = XlsxBook::read(
        zipOf({{"xl/sharedStrings.xml", prefixedShared}, {"xl/worksheets/sheet1.xml", prefixed}}));
    const auto expected = plain.rows(QStringLiteral("xl/worksheets/sheet1.xml"));
    // Fixes the plain result first, so that the two books cannot agree on a wrong one.
    EXPECT_EQ(expected, (std::vector<Row>{{s("Parasetamol x"), none, s("7")}, {none, s("iç")}}));
    EXPECT_EQ(withPrefix.rows(QStringLiteral("xl/worksheets/sheet1.xml")), expected);
}

TEST(XlsxBookTest, BrokenInputGivesTheReadersOwnErrors)
{
    const std::string notXlsx = "Dosya açılamadı; geçerli bir .xlsx değil.";
    // The zip signature alone is not enough.
    EXPECT_EQ(messageOf([] { XlsxBook::read("PK\x03\x04 not really a zip"); }), notXlsx);
    EXPECT_EQ(messageOf([] { XlsxBook::read(QByteArray()); }), notXlsx);

    const QByteArray whole = sheetXml("<row><c r=\"A1\"><v>1</v></c></row>");
    // Entity b would expand to ten times a, 100 characters. The document is refused for its DTD
    // however small the expansion is.
    const QByteArray entity = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                              "<worksheet><sheetData><row><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row>"
                              "</sheetData></worksheet>";
    // Each sheet is broken in its own way: cut off before its end, carrying a DTD, and with a tag
    // left open. Reading the book still succeeds because no sheet is parsed yet.
    const XlsxBook book = XlsxBook::read(zipOf({{"xl/worksheets/sheet1.xml", whole.left(whole.size() - 30)},
                                                {"xl/worksheets/sheet2.xml", entity},
                                                {"xl/worksheets/sheet3.xml", "<worksheet><row></worksheet>"}}));
    EXPECT_EQ(messageOf([&] { book.rows(QStringLiteral("xl/worksheets/sheet9.xml")); }),
              "Sayfa bulunamadı: xl/worksheets/sheet9.xml");
    for (const char* sheet : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml"})
        EXPECT_EQ(messageOf([&] { book.rows(QString::fromLatin1(sheet)); }), notXlsx) << sheet;

    // A DTD in the shared strings is refused when the book is read.
    EXPECT_EQ(messageOf([&] { XlsxBook::read(zipOf({{"xl/sharedStrings.xml", entity}})); }), notXlsx);
}

TEST(XlsxBookTest, MalformedUtf8BecomesReplacementCharacters)
{
    // The byte 0xFF never occurs in valid UTF-8. The literal is split so that the hex escape does
    // not take in the "b".
    const QByteArray rows = "<row><c r=\"A1\" t=\"inlineStr\"><is><t>a\xff"
                            "b</t></is></c></row>";
    const XlsxBook book = XlsxBook::read(zipOf({{"xl/worksheets/sheet1.xml", sheetXml(rows)}}));
    EXPECT_EQ(book.rows(QStringLiteral("xl/worksheets/sheet1.xml")),
              (std::vector<Row>{{QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b")}}));
}

namespace {
// A stored zip of one deflated entry of `size` zero bytes, built by hand so
// that the test never holds the inflated data.
QByteArray zeroBomb(const char* name, qint64 size)
{
    QByteArray deflated;
    z_stream z{};
    // The negative window size gives a raw deflate stream without zlib's header and trailer, which
    // is the form a zip entry holds.
    EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    const QByteArray zeros(1 << 20, '\0');
    char out[1 << 16];
    uLong crc = crc32(0, nullptr, 0);
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min<qint64>(zeros.size(), size - done);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(n));
        done += n;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(n);
        // Z_FINISH may come only with the last chunk, since it closes the stream.
        const int flush = done == size ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means that deflate may have more to give, so it is called until
        // some room stays free. By then the chunk is used up and the same zeros can be fed again.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            deflated.append(out, qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    // Zip numbers are stored lowest byte first: 0x04034b50 becomes 50 4b 03 04, which starts with
    // "PK".
    const auto le = [](QByteArray& b, quint64 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    const QByteArray fileName(name);
    // The fields the local and the central header share: version needed,
    // flags, method (deflate), time and date, CRC, both sizes, name and extra
    // field lengths.
    const auto entryFields = [&](QByteArray& b) {
        le(b, 20, 2);
        le(b, 0, 2);
        le(b, 8, 2);
        le(b, 0, 4);
        le(b, crc, 4);
        le(b, quint64(deflated.size()), 4);
        // The size fields have four bytes, so a size of 4 GiB or more would be cut off here.
        le(b, quint64(size), 4);
        le(b, quint64(fileName.size()), 2);
        le(b, 0, 2);
    };
    QByteArray zip;
    le(zip, 0x04034b50, 4);
    entryFields(zip);
    zip += fileName + deflated;
    // The end record must point to the central directory, so its offset is noted before anything
    // of it is written.
    const quint64 central = quint64(zip.size());
    le(zip, 0x02014b50, 4);
    le(zip, 20, 2);
    entryFields(zip);
    le(zip, 0, 2);
    le(zip, 0, 2);
    le(zip, 0, 2);
    le(zip, 0, 4);
    // The offset of the local header, 0 because the entry starts the archive.
    le(zip, 0, 4);
    zip += fileName;
    const quint64 centralSize = quint64(zip.size()) - central;
    le(zip, 0x06054b50, 4);
    le(zip, 0, 2);
    le(zip, 0, 2);
    // The entry count is written twice, for this disk and for the whole archive.
    le(zip, 1, 2);
    le(zip, 1, 2);
    le(zip, centralSize, 4);
    le(zip, central, 4);
    le(zip, 0, 2);
    return zip;
}
} // namespace

TEST(XlsxBookTest, AnEntryInflatingPastTheCapIsRefused)
{
    // One byte past the cap, the smallest size that must be refused.
    const QByteArray bomb = zeroBomb("xl/worksheets/sheet1.xml", XlsxBook::kMaxEntryBytes + 1);
    ASSERT_LT(bomb.size(), 2 * 1024 * 1024);
    // Succeeds because the sheet is not inflated yet; the same data as shared strings fails
    // already in read().
    const XlsxBook book = XlsxBook::read(bomb);
    EXPECT_EQ(messageOf([&] { book.rows(QStringLiteral("xl/worksheets/sheet1.xml")); }),
              "Dosya açılamadı; içeriği çok büyük.");
    EXPECT_EQ(messageOf([] { XlsxBook::read(zeroBomb("xl/sharedStrings.xml", XlsxBook::kMaxEntryBytes + 1)); }),
              "Dosya açılamadı; içeriği çok büyük.");
}

TEST(XlsxBookTest, FarColumnsCountAgainstTheMemoryBudget)
{
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    // A few rows reaching the last column still read, each as wide as the sheet.
    const auto rows = XlsxBook::read(test::farColumnWorkbook(8)).rows(sheet);
    ASSERT_EQ(rows.size(), 8u);
    // 16384 is the number of Excel's columns, A to XFD. The row is filled up to its one value at
    // the end, so the cell before it is none.
    EXPECT_EQ(rows[7].size(), 16384u);
    EXPECT_EQ(rows[7].back(), s("1"));
    EXPECT_EQ(rows[7][16382], none);

    // Thousands of them (a kilobyte or a few packed) would make gigabytes of empty cells.
    for (const int count : {4000, 100000}) {
        const QByteArray bomb = test::farColumnWorkbook(count);
        // Less than a quarter of a byte per row: 4000 rows pack into under 1000 bytes yet would
        // need 65,536,000 cells. A limit on the file's size could not catch this.
        EXPECT_LT(bomb.size(), count / 4) << count;
        const XlsxBook book = XlsxBook::read(bomb);
        EXPECT_EQ(messageOf([&] { book.rows(sheet); }), "Dosya açılamadı; içeriği çok büyük.") << count;
    }
}

TEST(XlsxBookTest, CraftedEntriesAreRefusedBeforeTheyFillMemory)
{
    const std::string tooBig = "Dosya açılamadı; içeriği çok büyük.";
    const std::string notXlsx = "Dosya açılamadı; geçerli bir .xlsx değil.";
    const QByteArray longText(2 * 1024 * 1024, 'a');
    // An empty message marks the case that must read. Its 3277 pieces of ten make 32770
    // characters, about Excel's limit of 32767 for a cell, whereas the refused one gathers two
    // million the same way.
    const struct {
        const char* label;
        QByteArray sheet;
        std::string message;
    } cases[] = {
        {"one cell of two million characters",
         sheetXml("<row><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText + "</t></is></c></row>"), tooBig},
        {"a value gathered from pieces between comments",
         sheetXml("<row><c r=\"A1\"><v>" + QByteArray("aaaaaaaaaa<!---->").repeated(200000) + "</v></c></row>"),
         tooBig},
        {"white space between rows", sheetXml("<row/>" + QByteArray(longText.size(), ' ') + "<row/>"), tooBig},
        {"a comment", sheetXml("<!--" + longText + "-->"), tooBig},
        {"a cell as long as Excel allows, in pieces between comments",
         sheetXml("<row><c r=\"A1\"><v>" + QByteArray("aaaaaaaaaa<!---->").repeated(3277) + "</v></c></row>"), ""},
        {"elements nested a hundred thousand deep", QByteArray("<a>").repeated(100000), notXlsx},
    };
    for (const auto& c : cases) {
        // Stands outside the error checks, so an exception from read() itself would fail the test:
        // the refusal has to come from rows().
        const XlsxBook book = XlsxBook::read(zipOf({{"xl/worksheets/sheet1.xml", c.sheet}}));
        if (c.message.empty())
            EXPECT_NO_THROW(book.rows(QStringLiteral("xl/worksheets/sheet1.xml"))) << c.label;
        else
            EXPECT_EQ(messageOf([&] { book.rows(QStringLiteral("xl/worksheets/sheet1.xml")); }), c.message) << c.label;
    }

    // Millions of empty shared strings are refused when the book is read.
    const QByteArray strings = "<sst>" + QByteArray("<si/>").repeated(6000000) + "</sst>";
    EXPECT_EQ(messageOf([&] { XlsxBook::read(zipOf({{"xl/sharedStrings.xml", strings}})); }), tooBig);
}
