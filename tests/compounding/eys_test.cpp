/*
 * Checks the score arithmetic, the folding, search and caching of the reference tables, and the
 * command-line tool that writes those tables. The score test is pure calculation. The reference
 * tests first replace the global table texts through useFixture, which also restarts the parse
 * count they check. The tool test runs a separate process on CSV files in the test's temporary
 * folder and feeds its output back to the app's own parsers.
 */
#include "common/test_support.h"
#include "compounding/eys_reference.h"
#include "compounding/eys_score.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Made of the telling entries that describe the real tables, and of made-up
// provinces for the search limits: a fixture only, never a shipped table.
const QString kSege = QStringLiteral(
    "ADANA>Seyhan:1|Çukurova:2|Sarıçam:2|Yüreğir:2|Ceyhan:3|Kozan:3|Pozantı:4|İmamoğlu:4|Yumurtalık:4|Tufanbeyli:5|"
    "Karaisalı:5|Karataş:5|Aladağ:5|Saimbeyli:6|Feke:6; "
    "ADIYAMAN>Merkez:2|Gölbaşı:3|Besni:4|Kahta:5|Çelikhan:5|Samsat:6|Tut:6|Sincik:6|Gerger:6; "
    "BAYBURT>Merkez:3|Aydıntepe:5|Demirözü:5; BOZUK GİRDİ; ÖRNEKİL>Yeni  Yerleşim:2|Kademesiz|Harfli:x; ");
// Deliberately out of score order: sorted, it reads Mutki 2, Saimbeyli 6.9205, Sarıçam 19.4219,
// Belen 87.3452.
const QString kFirst = QStringLiteral(
    "Adana Saimbeyli:6.9205|Adana Sarıçam:19.4219|Bitlis Mutki:2|Hatay Belen:87.3452");
// Five readable places, then one item without a colon and one whose score is no number.
const QString kSecond = QStringLiteral(
    "Adana Sarıçam:24.326|Ağrı Merkez:61.3178|Diyarbakır Bağlar:90.345|Elazığ Baskil:1.3315|İstanbul "
    "Arnavutköy:147.312|Bozuk|Yer:sayı değil");

// Adds 35 districts, Merkez01 to Merkez35, to the two plain Merkez entries of the fixture: 37
// matches, enough to pass the search limit of 30. The zero padding keeps text order equal to
// number order.
QString withManyMerkez()
{
    QStringList items;
    for (int i = 1; i <= 35; ++i)
        items << QStringLiteral("Merkez%1:3").arg(i, 2, 10, QLatin1Char('0'));
    return kSege + QStringLiteral("; DENEME>") + items.join(QLatin1Char('|'));
}

QStringList names(const QList<SegeDistrict>& list)
{
    QStringList out;
    for (const SegeDistrict& d : list)
        out << d.province + QLatin1Char('/') + d.name;
    return out;
}

void useFixture(const QString& sege = kSege)
{
    // The cutoff texts are keyed by period label, so the labels come from cutoffPeriods() rather
    // than being repeated here.
    setEysReferenceTextsForTests(sege, {{cutoffPeriods()[0].label, kFirst}, {cutoffPeriods()[1].label, kSecond}});
}

} // namespace

TEST(EysScore, WorkedExampleAndEdges)
{
    // A row holds years, coefficient, doctorate flag and pre-transfer flag. The first gives 7 x 4
    // = 28 points; the second 5 x 2 = 10, raised by a quarter for the doctorate to 12.5. Together
    // they make 40.5 points, and the 12 years bring the sum to 52.5.
    const QList<EysServiceRow> rows{{7, 4, false, true}, {5, 2, true, false}};
    const EysScoreResult plain = calculateEysScore(false, rows);
    EXPECT_EQ(plain, (EysScoreResult{40.5, 12, 52.5, 0, 0, 52.5})); // the rows' transfer flags are ignored
    // The pre-transfer row counts 28 points + 7 years = 35; half of it, 17.5, comes off 52.5 and
    // leaves 35.
    EXPECT_EQ(calculateEysScore(true, rows), (EysScoreResult{40.5, 12, 52.5, 35, 17.5, 35}));
    // A smaller hand total caps the pre-transfer years: 5 + 6 points.
    EXPECT_EQ(calculateEysScore(true, {{6, 1, false, true}}, 5.0).preTransferPortion, 11);
    // The doctorate raises the points, not the years.
    const EysScoreResult doctorate = calculateEysScore(false, {{4, 3, true, false}});
    EXPECT_EQ(doctorate.servicePoints, 15);
    EXPECT_EQ(doctorate.professionYears, 4);
    // A hand total replaces the years but not the points; coefficient 0 counts its years only.
    const EysScoreResult total = calculateEysScore(true, {{3, 0, false, true}, {2, 2, false, false}}, 12.0);
    // Points are 3 x 0 + 2 x 2 = 4, and the hand total makes the sum 16. The pre-transfer portion
    // is 0 points + 3 years, so 1.5 is taken off.
    EXPECT_EQ(total, (EysScoreResult{4, 12, 16, 3, 1.5, 14.5}));
    // Rows without positive years or with a negative coefficient add nothing.
    EXPECT_EQ(calculateEysScore(true, {{0, 4, false, true}, {3, -1, false, true}}), EysScoreResult{});
    EXPECT_EQ(calculateEysScore(false, {}), EysScoreResult{});
}

TEST(EysReference, FoldingAndSearch)
{
    EXPECT_EQ(eysNormalize(QStringLiteral("  IMAMOĞLU  ")), QStringLiteral("ımamoğlu"));
    EXPECT_EQ(eysNormalize(QStringLiteral("İmamoğlu")), QStringLiteral("imamoğlu"));
    EXPECT_EQ(eysNormalize(QStringLiteral("AĞRI \t Merkez")), QStringLiteral("ağrı merkez"));
    EXPECT_EQ(eysNormalize(QStringLiteral("ÇŞÖÜ")), QStringLiteral("çşöü"));

    useFixture();
    ASSERT_TRUE(segeDistrictsAvailable());
    // Items without ":" or with a tier that is no number are skipped, the rest read.
    EXPECT_EQ(segeDistricts().size(), 15 + 9 + 3 + 1);
    // Seyhan comes first in the text, so this shows that the list is sorted by name within the
    // province and not left in source or tier order.
    EXPECT_EQ(segeDistricts().first(), (SegeDistrict{QStringLiteral("ADANA"), QStringLiteral("Aladağ"), 5}));

    // A blank query finds nothing, although an empty string is a prefix of every name.
    EXPECT_TRUE(searchDistricts(QString()).isEmpty());
    EXPECT_TRUE(searchDistricts(QStringLiteral("   ")).isEmpty());
    EXPECT_EQ(names(searchDistricts(QStringLiteral("Gölbaşı"))), QStringList{QStringLiteral("ADIYAMAN/Gölbaşı")});
    EXPECT_EQ(names(searchDistricts(QStringLiteral("GÖLBAŞI"))), QStringList{QStringLiteral("ADIYAMAN/Gölbaşı")});
    EXPECT_EQ(names(searchDistricts(QStringLiteral("imamoğlu"))), QStringList{QStringLiteral("ADANA/İmamoğlu")});
    EXPECT_EQ(names(searchDistricts(QStringLiteral("İMAMOĞLU"))), QStringList{QStringLiteral("ADANA/İmamoğlu")});
    EXPECT_TRUE(searchDistricts(QStringLiteral("IMAMOĞLU")).isEmpty());
    EXPECT_TRUE(searchDistricts(QStringLiteral("Cukurova")).isEmpty()); // the cedilla counts
    // Query and name are both folded for the comparison, so four spaces match two; the result
    // keeps the name as it was written.
    EXPECT_EQ(names(searchDistricts(QStringLiteral("yeni    yerleşim"))),
              QStringList{QStringLiteral("ÖRNEKİL/Yeni  Yerleşim")});
    // Prefix matches first, then inner ones; a province lists its districts by folded name.
    EXPECT_EQ(names(searchDistricts(QStringLiteral("ova"))), QStringList{QStringLiteral("ADANA/Çukurova")});
    const QStringList bayburt = names(searchDistricts(QStringLiteral("bayburt")));
    EXPECT_EQ(bayburt, (QStringList{QStringLiteral("BAYBURT/Aydıntepe"), QStringLiteral("BAYBURT/Demirözü"),
                                    QStringLiteral("BAYBURT/Merkez")}));
    // Among prefix matches the province decides before the district: Kahta sorts before Karaisalı
    // by name, yet ADANA precedes ADIYAMAN.
    EXPECT_EQ(names(searchDistricts(QStringLiteral("ka"))).mid(0, 3),
              (QStringList{QStringLiteral("ADANA/Karaisalı"), QStringLiteral("ADANA/Karataş"),
                           QStringLiteral("ADIYAMAN/Kahta")}));

    useFixture(withManyMerkez());
    const QList<SegeDistrict> merkez = searchDistricts(QStringLiteral("Merkez"));
    // The 37 matches are cut to 30 after sorting: Merkez of ADIYAMAN, Merkez of BAYBURT, then
    // Merkez01 onwards from DENEME at index 2.
    ASSERT_EQ(merkez.size(), 30);
    EXPECT_EQ(merkez.first().province, QStringLiteral("ADIYAMAN"));
    EXPECT_EQ(merkez[2].name, QStringLiteral("Merkez01"));
}

TEST(EysReference, CutoffsSortedCachedAndReached)
{
    useFixture();
    const EysCutoffPeriod& first = cutoffPeriods()[0];
    const EysCutoffPeriod& second = cutoffPeriods()[1];
    EXPECT_EQ(first.label, QStringLiteral("2026 yılı 1. dönem"));
    EXPECT_EQ(second.label, QStringLiteral("12.06.2025 – 11.07.2025 dönemi"));
    const QList<EysCutoff>& list = cutoffsOf(first);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.first().place, QStringLiteral("Bitlis Mutki"));
    EXPECT_EQ(list.last().score, 87.3452);
    // The same address shows that the second call returned the cached list; the parse count below
    // confirms it.
    EXPECT_EQ(&cutoffsOf(first), &list);
    EXPECT_EQ(eysCutoffParseCount(), 1);

    EXPECT_TRUE(placesWithin(first, 0).isEmpty());
    EXPECT_TRUE(placesWithin(second, 0).isEmpty());
    // The bound is inclusive: a score of exactly 2 reaches the cutoff of 2.
    ASSERT_EQ(placesWithin(first, 2).size(), 1);
    EXPECT_EQ(placesWithin(first, 2).first().place, QStringLiteral("Bitlis Mutki"));
    EXPECT_EQ(placesWithin(first, 19.4219 - 1e-12).size(), 3); // equal up to floating noise
    EXPECT_EQ(placesWithin(second, 150).size(), 5);            // the malformed items were skipped
    // Each period is parsed on first use, so the second adds one parse and the repeated queries
    // add none.
    EXPECT_EQ(eysCutoffParseCount(), 2);

    // A release without the tables.
    setEysReferenceTextsForTests(std::nullopt, {});
    // Replacing the texts must also drop the cached lists, or cutoffsOf(first) would still return
    // the four old places. Reading an absent text does not count as a parse.
    EXPECT_FALSE(segeDistrictsAvailable());
    EXPECT_TRUE(searchDistricts(QStringLiteral("Merkez")).isEmpty());
    EXPECT_TRUE(cutoffsOf(first).isEmpty());
    EXPECT_EQ(eysCutoffParseCount(), 0);
}

TEST(EysTablesTool, WritesWhatTheAppReadsAndRefusesBadTables)
{
    const QString dir = test::tempDir();
    const auto write = [&](const QString& name, const QString& text) {
        QFile f(dir + QLatin1Char('/') + name);
        // EXPECT and not ASSERT, because ASSERT returns void and this lambda returns the path. The
        // file is closed when the lambda ends, so the tool sees the whole text.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return f.fileName();
    };
    // Provinces and tiers are shuffled, with a header and a blank line between the six districts,
    // so the tool has to skip and sort.
    const QString districts = write(
        QStringLiteral("ilceler.csv"),
        QStringLiteral("il;ilçe;kademe\nBayburt;Demirözü;5\nAdıyaman;Gölbaşı;3\n"
                       "Bayburt;Merkez;3\n\nAdana;Seyhan;1\nAğrı;Merkez;4\nAydın;Efeler;2\n"));
    // Covers a decimal comma (12,5 is written as 12.5) and a trailing zero (61.31780 as 61.3178).
    const QString places = write(QStringLiteral("taban.csv"),
                                 QStringLiteral("yer;puan\nÇorum Merkez;12,5\nAdana Sarıçam;19.4219\nBitlis Mutki;2\n"
                                                "Ağrı Merkez;61.31780\n"));
    const QString out = dir + QStringLiteral("/assets");
    const test::ToolRun ok = test::runTool(
        QStringLiteral("eys_tables"), {QStringLiteral("--out"), out, QStringLiteral("--sege"), districts,
                                       QStringLiteral("--taban-2026-1"), places, QStringLiteral("--allow-partial")});
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    QFile sege(out + QStringLiteral("/sege2022.txt"));
    ASSERT_TRUE(sege.open(QIODevice::ReadOnly));
    const QString segeText = QString::fromUtf8(sege.readAll());
    // Provinces in code-point order of their capitals ("AĞRI" after "AYDIN"), districts by tier.
    EXPECT_EQ(segeText, QStringLiteral("ADANA>Seyhan:1; ADIYAMAN>Gölbaşı:3; AYDIN>Efeler:2; AĞRI>Merkez:4; "
                                       "BAYBURT>Merkez:3|Demirözü:5"));
    EXPECT_EQ(parseSegeTable(segeText).size(), 6);
    QFile taban(out + QStringLiteral("/taban_2026_1.txt"));
    ASSERT_TRUE(taban.open(QIODevice::ReadOnly));
    const QString tabanText = QString::fromUtf8(taban.readAll());
    EXPECT_EQ(tabanText, QStringLiteral("Adana Sarıçam:19.4219|Ağrı Merkez:61.3178|Bitlis Mutki:2|Çorum Merkez:12.5"));
    // The tool orders the file by place name; the parser then sorts by score, which puts Bitlis
    // Mutki with 2 first.
    EXPECT_EQ(parseCutoffList(tabanText).first().place, QStringLiteral("Bitlis Mutki"));

    // A refusal means exit code 1, the expected message on the error stream and no table written.
    // The cases share one output folder, so a file left by one would fail the later ones too.
    const auto refused = [&](const QString& csvName, const QString& text, bool partial, const QString& expected) {
        QStringList args{QStringLiteral("--out"), dir + QStringLiteral("/refused"), QStringLiteral("--sege"),
                         write(csvName, text)};
        if (partial)
            args << QStringLiteral("--allow-partial");
        const test::ToolRun run = test::runTool(QStringLiteral("eys_tables"), args);
        EXPECT_EQ(run.exitCode, 1) << text.toStdString();
        EXPECT_TRUE(run.err.contains(expected)) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/refused/sege2022.txt")));
    };
    refused(QStringLiteral("tier.csv"), QStringLiteral("Adana;Seyhan;1\nAdana;Feke;7\n"), true,
            QStringLiteral("tier.csv:2: kademe 1-6 arasında olmalı: Adana;Feke;7"));
    // Adana and ADANA fold to the same province, so the row is a duplicate even though its tier
    // differs.
    refused(QStringLiteral("twice.csv"), QStringLiteral("Adana;Seyhan;1\nADANA;Seyhan;2\n"), true,
            QStringLiteral("twice.csv:2: ilçe iki kez var"));
    refused(QStringLiteral("short.csv"), QStringLiteral("Adana;Seyhan\n"), true,
            QStringLiteral("short.csv:1: satır okunamadı"));
    refused(QStringLiteral("total.csv"), QStringLiteral("Adana;Seyhan;1\n"), false,
            QStringLiteral("1 ilçe var, 973 olmalı"));
}
