// The .xls reader over compound files and BIFF8 records written by tools/xls_writer.
#include "core/xls_book.h"
#include "xls_writer.h"

#include <QDate>

#include <limits>

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::xlsw;

namespace {

const QString kNotXls = QStringLiteral("Dosya açılamadı; geçerli bir .xls değil.");
const QString kContentUnreadable = QStringLiteral("Dosya bozuk görünüyor; .xls içeriği okunamadı.");
const QString kSstShort = QStringLiteral("Dosya bozuk görünüyor (dize tablosu eksik).");

QString errorOf(const QByteArray& bytes)
{
    try {
        XlsBook::read(bytes);
    } catch (const XlsException& e) {
        return e.message();
    }
    return {};
}

XlsCell text(const char* s) { return QString::fromUtf8(s); }
XlsCell num(double d) { return d; }
const XlsCell kNothing = std::monostate{};

// A workbook stream padded with zero bytes to exactly `size` bytes.
QByteArray paddedStream(const QByteArray& cells, qsizetype size)
{
    QByteArray stream = workbookStream({{cells}});
    stream.append(QByteArray(size - stream.size(), '\0'));
    return stream;
}

} // namespace

TEST(XlsBookTest, RecognisesTheSignatureOnlyWithMoreThanEightBytes)
{
    const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    EXPECT_FALSE(looksLikeXls(signature));
    EXPECT_TRUE(looksLikeXls(signature + '\0'));
    EXPECT_FALSE(looksLikeXls(QByteArray("PK\x03\x04 not a compound file")));
    EXPECT_EQ(errorOf(signature), kNotXls);
    EXPECT_EQ(errorOf("a;b;c\n1;2;3\n"), kNotXls);
}

TEST(XlsBookTest, ReadsEveryKindOfCellRecord)
{
    const QByteArray cells = labelSst(0, 0, 1) + labelSst(0, 1, 7) // index 7 lies outside the table
                             + label(0, 2, QStringLiteral("Ürün Adı"), true) + label(0, 3, QStringLiteral("Barkod"))
                             + number(1, 0, 12.5) + rk(1, 1, 0x000001EF) + mulRk(1, 2, {0x3FF00000, 0x000001EE})
                             + boolErr(2, 0, 1, false) + boolErr(2, 1, 0x07, true) // an error value is skipped
                             + formulaNumber(2, 2, 3.25) + formulaSpecial(2, 3, 1, 1) + formulaSpecial(3, 0, 0)
                             + stringRecord(QStringLiteral("sonuç"), true)
                             + stringRecord(QStringLiteral("sahipsiz")) // no formula waits for it
                             + number(3, 1, 1) + number(3, 1, 2);       // a later value replaces an earlier one
    const QByteArray sst = sharedStringTable({QStringLiteral("Depo"), QStringLiteral("İlaç ğüşöç")});
    const XlsBook book = XlsBook::read(xlsFile(cells, sst));
    ASSERT_EQ(book.sheets.size(), 1u);
    const XlsBook::Sheet expected{
        {text("İlaç ğüşöç"), kNothing, text("Ürün Adı"), text("Barkod")},
        {num(12.5), num(1.23), num(1.0), num(123)},
        {num(1.0), kNothing, num(3.25), num(1.0)},
        {text("sonuç"), num(2)},
    };
    EXPECT_EQ(book.sheets[0], expected);
}

TEST(XlsBookTest, RkNumbers)
{
    const struct {
        std::uint32_t rk;
        double value;
    } cases[] = {{0x3FF00000, 1.0}, {0x3FF00001, 0.01}, {0x000001EE, 123}, {0x000001EF, 1.23}, {0xFFFFFFFE, -1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(XlsBook::rkValue(c.rk), c.value) << std::hex << c.rk;
}

TEST(XlsBookTest, GridShapeSheetsAndFirstRows)
{
    // The only cell at row 2, column 1.
    const XlsBook single = XlsBook::read(xlsFile(number(2, 1, 7)));
    EXPECT_EQ(single.sheets[0], (XlsBook::Sheet{{}, {}, {kNothing, num(7)}}));

    // An empty first sheet, a chart (never read), a hidden sheet with cells.
    const QByteArray stream = workbookStream(
        {{QByteArray()}, {number(0, 0, 1), 2}, {label(0, 0, QStringLiteral("gizli")), 0, 1}, {number(0, 0, 9)}});
    const XlsBook book = XlsBook::read(compoundFile({{QStringLiteral("Workbook"), stream}}).bytes);
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_TRUE(book.sheets[0].empty());
    EXPECT_EQ(book.firstRows(), (std::vector<XlsBook::Row>{{text("gizli")}}));

    const XlsBook empty = XlsBook::read(compoundFile({{QStringLiteral("Workbook"), workbookStream({{}, {}})}}).bytes);
    EXPECT_EQ(empty.sheets.size(), 2u);
    EXPECT_TRUE(empty.firstRows().empty());
}

TEST(XlsBookTest, CellsOfAnEmbeddedSubstreamAreNotRead)
{
    const QByteArray cells = number(0, 0, 1) + bof(0x0020) + number(0, 1, 99) + stringRecord(QStringLiteral("x"))
                             + eof() + number(0, 2, 3);
    const XlsBook book = XlsBook::read(xlsFile(cells));
    EXPECT_EQ(book.sheets[0], (XlsBook::Sheet{{num(1), kNothing, num(3)}}));
}

TEST(XlsBookTest, SharedStringsAcrossContinueRecords)
{
    // String 1: 16-bit "ĞÜŞ" + "abc", broken after two characters; the CONTINUE's
    // option byte switches to 8-bit. String 2: 8-bit with 2 formatting runs and 5
    // bytes of extended data, both straddling the next CONTINUE. String 3 follows.
    const QByteArray first = sstHeader(3, 3) + u16(6) + char(0x01) + u16(0x011E) + u16(0x00DC);
    const QByteArray second = QByteArray(1, char(0x00)) + char(0xDE) + "abc" // string 1 goes on in 8 bits
                              + u16(4) + char(0x0C) + u16(2) + u32(5) + "depo" + QByteArray(6, '\x55');
    const QByteArray third = QByteArray(7, '\x66') + u16(2) + char(0x00) + "ok";
    // The runs and extended data make 13 bytes: 6 in the second piece, 7 in the third.
    const QByteArray sst = sharedStringPieces({first, second, third});
    const QByteArray cells = labelSst(0, 0, 0) + labelSst(0, 1, 1) + labelSst(0, 2, 2);
    const XlsBook book = XlsBook::read(xlsFile(cells, sst));
    const QString one = QString(QChar(0x011E)) + QChar(0x00DC) + QChar(0x00DE) + QStringLiteral("abc");
    EXPECT_EQ(book.sheets[0], (XlsBook::Sheet{{XlsCell(one), text("depo"), text("ok")}}));
}

TEST(XlsBookTest, SharedStringsBuiltByTheWriterOverManyPieces)
{
    std::vector<QString> strings;
    QByteArray cells;
    for (int i = 0; i < 3000; ++i) {
        strings.push_back((i % 3 == 0 ? QStringLiteral("İlaç-") : QStringLiteral("urun-")) + QString::number(i));
        cells += labelSst(i, 0, std::uint32_t(i));
    }
    const XlsBook book = XlsBook::read(xlsFile(cells, sharedStringTable(strings)));
    ASSERT_EQ(book.sheets[0].size(), 3000u);
    for (int i : {0, 1, 1234, 2999})
        EXPECT_EQ(book.sheets[0][size_t(i)][0], XlsCell(strings[size_t(i)]));
}

TEST(XlsBookTest, AStringCutByTheEndOfTheTableKeepsItsLength)
{
    const QByteArray sst = sharedStringPieces({sstHeader(2, 2) + u16(5) + char(0) + "ab"});
    const XlsBook book = XlsBook::read(xlsFile(labelSst(0, 0, 0) + labelSst(0, 1, 1), sst));
    EXPECT_EQ(book.sheets[0][0][0], XlsCell(QStringLiteral("ab") + QString(3, QChar(0))));
    EXPECT_EQ(book.sheets[0][0][1], kNothing); // the table ended before string 2
}

TEST(XlsBookTest, ChoosesTheWorkbookStream)
{
    const QByteArray book = workbookStream({{number(0, 0, 1)}});
    const QByteArray other = workbookStream({{number(0, 0, 2)}});
    const auto value = [](const QByteArray& file) { return XlsBook::read(file).sheets.at(0).at(0).at(0); };
    EXPECT_EQ(value(compoundFile({{QStringLiteral("Book"), other}, {QStringLiteral("Workbook"), book}}).bytes), num(1));
    EXPECT_EQ(value(compoundFile({{QStringLiteral("Workbook"), book}, {QStringLiteral("Book"), other}}).bytes), num(1));
    EXPECT_EQ(value(compoundFile({{QStringLiteral("Book"), other}}).bytes), num(2));
    EXPECT_EQ(errorOf(compoundFile({{QStringLiteral("Sayfa"), book}}).bytes),
              QStringLiteral("Dosyada Excel çalışma kitabı bulunamadı."));
}

TEST(XlsBookTest, StreamsBelowTheCutoffComeFromTheMiniStream)
{
    const QByteArray cells = number(0, 0, 42) + label(0, 1, QStringLiteral("mini"));
    const CfbFile below = compoundFile({{QStringLiteral("Workbook"), paddedStream(cells, 4095)}});
    const CfbFile at = compoundFile({{QStringLiteral("Workbook"), paddedStream(cells, 4096)}});
    ASSERT_TRUE(below.inMiniStream[0]);
    ASSERT_FALSE(at.inMiniStream[0]);
    const XlsBook::Sheet expected{{num(42), text("mini")}};
    EXPECT_EQ(XlsBook::read(below.bytes).sheets[0], expected);
    EXPECT_EQ(XlsBook::read(at.bytes).sheets[0], expected);

    // The mini stream needs the root entry.
    CfbFile noRoot = below;
    noRoot.bytes[qsizetype(noRoot.directoryEntryOffset(0) + 66)] = 0;
    EXPECT_EQ(errorOf(noRoot.bytes), QStringLiteral("Dosya bozuk görünüyor (kök giriş yok)."));
}

TEST(XlsBookTest, LargeFilesUseDifatSectorsAndLargerSectors)
{
    // About 7.2 MB of skipped globals records before the sheet: in 512-byte
    // sectors the FAT needs more than 109 sectors, so DIFAT sectors list the rest,
    // and the sheet lies at the end of the chain.
    QByteArray filler;
    for (int i = 0; i < 120; ++i)
        filler += record(0x0099, QByteArray(60000, '\0'));
    const QByteArray stream = workbookStream({{number(0, 0, 5) + label(1, 1, QStringLiteral("son satır"), true)}},
                                             filler);
    const CfbFile small = compoundFile({{QStringLiteral("Workbook"), stream}});
    ASSERT_GT(small.fatSectors.size(), 109u);
    const CfbFile large = compoundFile({{QStringLiteral("Workbook"), stream}}, {12, 6, 4096});
    for (const QByteArray& bytes : {small.bytes, large.bytes})
        EXPECT_EQ(XlsBook::read(bytes).sheets.at(0), (XlsBook::Sheet{{num(5)}, {kNothing, text("son satır")}}));
}

TEST(XlsBookTest, ProtectedAndLoopingFiles)
{
    EXPECT_EQ(errorOf(xlsFile(number(0, 0, 1), filePass())),
              QStringLiteral("Dosya parola korumalı; korumayı kaldırıp yeniden kaydedin."));

    CfbFile looping = compoundFile({{QStringLiteral("Workbook"), paddedStream(number(0, 0, 1), 5000)}});
    const std::uint32_t start = looping.streamStarts[0];
    looping.setU32(looping.fatEntryOffset(start + 9), start); // the stream's tenth and last sector points back
    EXPECT_EQ(errorOf(looping.bytes), QStringLiteral("Dosya bozuk görünüyor (sektör zinciri döngüde)."));
}

TEST(XlsBookTest, DamagedFilesGiveTheirMessage)
{
    const QByteArray good = xlsFile(number(0, 0, 1) + number(1, 0, 2), sharedStringTable({QStringLiteral("a")}));
    const CfbFile layout = compoundFile({{QStringLiteral("Workbook"), workbookStream({{number(0, 0, 1)}})}});

    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    std::vector<Case> cases;
    cases.push_back({"cut header", good.left(100), kContentUnreadable});
    {
        CfbFile f = layout;
        f.setU16(30, 20);
        cases.push_back({"sector shift 20", f.bytes, kContentUnreadable});
        f = layout;
        f.setU16(30, 64);
        cases.push_back({"sector shift 64", f.bytes, kContentUnreadable});
        f = layout;
        f.setU16(32, 0);
        cases.push_back({"mini shift 0", f.bytes, kContentUnreadable});
        f = layout;
        f.setU16(32, 10);
        cases.push_back({"mini shift above the sector shift", f.bytes, kContentUnreadable});
        f = layout;
        f.setU32(44, 0xFFFFFFFF);
        cases.push_back({"FAT count", f.bytes, kContentUnreadable});
        f = layout;
        f.setU32(76, 0x00FFFFFF);
        cases.push_back({"FAT sector past the end", f.bytes, kContentUnreadable});
        // A directory beyond the FAT, or inside its range but past the file's end, lists nothing.
        f = layout;
        f.setU32(48, 0x00FFFFFF);
        cases.push_back(
            {"directory past the FAT", f.bytes, QStringLiteral("Dosyada Excel çalışma kitabı bulunamadı.")});
        f = layout;
        f.setU32(48, 100);
        cases.push_back(
            {"directory past the end", f.bytes, QStringLiteral("Dosyada Excel çalışma kitabı bulunamadı.")});
    }
    // An SST that ends inside a string header, and inside its own counts.
    cases.push_back(
        {"SST cut in a string header",
         xlsFile(labelSst(0, 0, 0), sharedStringPieces({sstHeader(2, 2) + u16(1) + char(0) + "a" + u16(3)})),
         kSstShort});
    cases.push_back(
        {"SST cut in its counts", xlsFile(labelSst(0, 0, 0), sharedStringPieces({u32(1) + u16(1)})), kSstShort});
    // Books whose cells would pass the reading budget are refused as too large.
    const QString tooBig = QStringLiteral("Dosya açılamadı; içeriği çok büyük.");
    // A sheet whose grid would pass the format's limit.
    QByteArray wide;
    for (int r = 0; r < 300; ++r)
        wide += number(r, 65535, r);
    cases.push_back({"oversized grid", xlsFile(wide), tooBig});
    // A far cell in each of many sheets: a few kilobytes for 16 million slots.
    const std::vector<SheetSpec> farSheets(250, SheetSpec{number(65535, 255, 1)});
    cases.push_back({"far cells in many sheets",
                     compoundFile({{QStringLiteral("Workbook"), workbookStream(farSheets)}}).bytes, tooBig});
    // One wide row, then rows of one cell each made as wide as it.
    QByteArray narrowAfterWide = number(0, 255, 1);
    for (int r = 1; r < 65536; ++r)
        narrowAfterWide += number(r, 0, r);
    cases.push_back({"narrow rows after a wide one", xlsFile(narrowAfterWide), tooBig});

    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.bytes), c.message) << c.what;
}

TEST(XlsBookTest, ARecordRunningPastTheStreamEndsTheScanQuietly)
{
    QByteArray stream = workbookStream({{number(0, 0, 1) + number(1, 0, 2)}});
    // Cut the stream inside the second NUMBER record: the first cell stays.
    const qsizetype cut = stream.lastIndexOf(number(1, 0, 2)) + 10;
    stream.truncate(cut);
    const XlsBook book = XlsBook::read(compoundFile({{QStringLiteral("Workbook"), stream}}).bytes);
    EXPECT_EQ(book.sheets[0], (XlsBook::Sheet{{num(1)}}));
}

TEST(XlsBookTest, SerialDays)
{
    EXPECT_EQ(excelSerialToDate(45292), QDate(2024, 1, 1).startOfDay());
    EXPECT_EQ(excelSerialToDate(45292.75), QDate(2024, 1, 1).startOfDay());
    EXPECT_EQ(excelSerialToDate(45366), QDate(2024, 3, 15).startOfDay());
    EXPECT_FALSE(excelSerialToDate(std::numeric_limits<double>::infinity()).isValid());
}
