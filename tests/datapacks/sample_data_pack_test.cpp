// The committed built-in pack and the tool that writes it from the agency's
// e-prescription product list.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/build_info.h"
#include "core/service_registry.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_test_fixture.h"
#include "drugs/drug_boxes.h"
#include "drugs/paid_drug_index.h"
#include "drugs/paid_drug_repository.h"
#include "reference/document_store.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// The sample menus, notes, codes and the extra's title must all carry this text, so that nobody
// takes them for real data.
const QString kMark = QStringLiteral("ÖRNEK — gerçek veri değildir");
// Found from the source assets folder fixed at build time. The list need not be there:
// usableRows() then gives -1 and the comparison with it is left out.
const QString kSkrs = QStringLiteral(RUDO_SOURCE_ASSETS "/../../shared/data/titck_skrs/skrs_erecete_aktif.tsv");

class SamplePackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openDataPackTestBoxes();
        useTestDocumentsFolder();
    }
    void TearDown() override { closeDataPackTestBoxes(); }
    static DataPackService& service() { return DataPackService::instance(); }
};

// Only for a field that is present and holds text: get throws on null or another type, and looking
// up a missing key in a const record is undefined.
QString text(const Record& r, const char* key) { return QString::fromStdString(r[key].get<std::string>()); }

// The menus under a parent (none: the roots), by their order, as "title".
QStringList titlesUnder(const Box& menus, const Record& parent)
{
    // Roots hold a JSON null as parentId, so passing Record(nullptr) as the parent selects them by
    // the same comparison as any other level.
    std::vector<Record> children;
    for (const Record& m : menus.values())
        if (m["parentId"] == parent)
            children.push_back(m);
    // std::sort does not keep the order of equal elements, so the exact title lists below rely on
    // siblings having different sortOrder values.
    std::sort(children.begin(), children.end(),
              [](const Record& a, const Record& b) { return a["sortOrder"].get<int>() < b["sortOrder"].get<int>(); });
    QStringList out;
    for (const Record& m : children)
        out << text(m, "title");
    return out;
}

// Rows of the e-prescription list with a 12-13 digit barcode and a name.
int usableRows(const QString& path)
{
    QFile f(path);
    // -1 tells a list that cannot be opened from one that has no usable row, which gives 0.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression barcode(QStringLiteral("^[0-9]{12,13}$"));
    // Empty lines are dropped, the one after the last line break included, so the first remaining
    // line is the header.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int n = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        // The size check comes first so that the barcode cell is read only when it exists. The
        // bool adds 1 or 0. A repeated barcode counts each time here, while the tool skips the
        // repeat, so the two numbers agree only for a list without repeats.
        n += cells.size() > 1 && !cells[0].trimmed().isEmpty() && barcode.match(cells[1].trimmed()).hasMatch();
    }
    return n;
}

// A failed ASSERT leaves only this helper and the calling test goes on; the trace puts the file's
// name into each failure.
void expectFileMatches(const QString& file, qint64 bytes, const QString& sha256)
{
    SCOPED_TRACE(file.toStdString());
    const auto data = AssetStore::read(QStringLiteral("assets/data/") + file);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), bytes);
    // toHex writes lower-case digits and the comparison is exact, so the manifest has to hold its
    // digest in lower case too.
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(*data, QCryptographicHash::Sha256).toHex()), sha256);
}

} // namespace

TEST_F(SamplePackTest, CommittedManifestNamesItsFilesWithTheirSizesAndDigests)
{
    const auto manifest = service().bundledManifest();
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->version, QStringLiteral("2000.01.01-ornek"));
    // Any real pack is newer than the sample.
    EXPECT_TRUE(isNewerDataPackVersion(QStringLiteral("2025.01.01"), manifest->version));
    expectFileMatches(manifest->file, manifest->bytes, manifest->sha256);
    // An ASSERT, because the next line takes the first element.
    ASSERT_EQ(manifest->extras.size(), 1u);
    const DataPackExtra& extra = manifest->extras[0];
    EXPECT_EQ(extra.root, QStringLiteral("ornek-ek-kok"));
    EXPECT_TRUE(extra.bundled);
    EXPECT_TRUE(extra.title.contains(kMark));
    expectFileMatches(extra.file, extra.bytes, extra.sha256);
}

TEST_F(SamplePackTest, CommittedPackInstallsTheFirstMenusTheSampleBranchAndTheDrugList)
{
    const DataPackInstallSummary summary = runTask(service().installBundled());
    EXPECT_EQ(service().installedVersion(), QStringLiteral("2000.01.01-ornek"));
    EXPECT_EQ(service().installedSource(), QStringLiteral("bundled"));

    // The first menus as the seed wrote them, then the sample branch.
    const Box& menus = *BoxStore::box(kMenuBox);
    EXPECT_EQ(titlesUnder(menus, Record(nullptr)),
              (QStringList{QStringLiteral("HUKUK"), QStringLiteral("SGK"), QStringLiteral("BİLİMSEL"),
                           QStringLiteral("ECZANE"), QStringLiteral("EDEBİYAT"), kMark}));
    EXPECT_EQ(
        titlesUnder(menus, Record("m-sgk")),
        (QStringList{QStringLiteral("PROTOKOL"), QStringLiteral("SUT"), QStringLiteral("SUT EKLERİ"),
                     QStringLiteral("ED-NORMAL"), QStringLiteral("ED-ONKOLOJİ"), QStringLiteral("RESMİ YAZIŞMALAR")}));
    EXPECT_EQ(titlesUnder(menus, Record("m-bilimsel")), (QStringList{QStringLiteral("ICD-10"), QStringLiteral("ICD-11"),
                                                                     QStringLiteral("ATC"), QStringLiteral("NFC")}));
    // The exact total also catches a menu added at a level that the title lists above do not walk.
    EXPECT_EQ(menus.length(), 21 + 4);
    for (const Record& m : menus.values()) {
        EXPECT_EQ(m["isPublished"], Record(true));
        EXPECT_TRUE(m["colorHex"].is_null());
        // The id prefix separates the sample branch from the first menus, which are real headings
        // and need no mark.
        if (text(m, "id").startsWith(QStringLiteral("ornek"))) {
            EXPECT_TRUE(text(m, "title").contains(kMark)) << text(m, "title").toStdString();
        }
    }
    // Every sample note and code says it is a sample.
    const Box& contents = *BoxStore::box(kContentBox);
    EXPECT_EQ(contents.length(), 3);
    for (const Record& c : contents.values()) {
        EXPECT_TRUE(text(c, "title").contains(kMark));
        EXPECT_TRUE(text(c, "noteText").startsWith(kMark));
    }
    const auto codes = BoxStore::box(kCodeListBox)->get(QStringLiteral("ornek-kodlar"));
    // A code list is one flat array of code, text, code, text, so 6 entries are 3 codes.
    ASSERT_TRUE(codes && codes->size() == 6u);
    // Starts at 1 and steps by 2 to visit the texts at 1, 3 and 5; the codes between them carry no
    // mark.
    for (size_t i = 1; i < codes->size(); i += 2)
        EXPECT_TRUE(QString::fromStdString((*codes)[i].get<std::string>()).contains(kMark));

    // One drug per usable row of the e-prescription list, with nothing of reimbursement.
    const auto& drugs = PaidDrugRepository::instance();
    // The drugs in the repository, the number the install reports and the number the pack's header
    // promises must all be the same.
    EXPECT_EQ(drugs.count(), qsizetype(summary.drugs));
    EXPECT_EQ(summary.drugs, summary.header.drugs);
    if (const int rows = usableRows(kSkrs); rows >= 0) {
        EXPECT_EQ(drugs.count(), rows);
    }
    const auto dupixent = drugs.lookupBarcode(QStringLiteral("8699809951174"));
    ASSERT_TRUE(dupixent);
    EXPECT_TRUE(dupixent->name.startsWith(QStringLiteral("DUPIXENT 300 MG/ 2 ML")));
    EXPECT_EQ(dupixent->atc, QStringLiteral("D11AH05"));
    EXPECT_EQ(dupixent->atcName, QStringLiteral("dupilumab"));
    EXPECT_EQ(dupixent->eRxStatus, QStringLiteral("Aktif"));
    // The e-prescription list knows nothing of reimbursement, so the flag stays false and each
    // discount stays empty instead of getting an invented value.
    EXPECT_FALSE(dupixent->inEk4a);
    for (const auto& d : dupixent->discounts)
        EXPECT_FALSE(d);
    // The substance comes from the licensed-product list.
    EXPECT_EQ(dupixent->activeSubstance, std::optional<QString>(QStringLiteral("dupilumab")));
    // The lower-case query has to find the upper-case name, which shows that the search index was
    // filled from the installed drugs.
    EXPECT_FALSE(drugs.index()->search(QStringLiteral("dupixent")).empty());
    const auto meta = BoxStore::box(kPaidDrugMetaBox)->get(QStringLiteral("meta"));
    ASSERT_TRUE(meta);
    EXPECT_EQ((*meta)["sources"][0]["name"], Record("TİTCK SKRS e-reçete ilaç listesi"));
    EXPECT_TRUE(text((*meta)["sources"][0], "info").contains(QStringLiteral("geri ödeme")));
}

TEST_F(SamplePackTest, ToolSkipsAndCountsUnusableRowsAndTakesOnlyAnUnambiguousSubstance)
{
    const QString dir = tempDir() + QStringLiteral("/tool");
    QDir().mkpath(dir);
    // The file is closed, and so flushed, when f goes out of scope at the return, before the tool
    // opens it by the returned path.
    const auto write = [&](const char* name, const char* content) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    // Only the first ALFA row and BETA are usable, with barcodes of 13 and 12 digits. The other
    // four each fail for a reason of their own: a barcode of 5 digits, an empty name, a barcode
    // already seen, and a letter inside the barcode. That gives the 2 written and 4 skipped
    // expected below.
    const QString skrs = write("skrs.tsv",
                               "ilac_adi\tbarkod\tatc_kodu\tatc_adi\tfirma_adi\trecete_turu\tdurumu\n"
                               "ALFA 500 MG TABLET\t8690000000017\tN02BE01\tparacetamol\tFirma A\tNormal\tAktif\n"
                               "BETA 5 MG TABLET\t869000000002\tC08CA01\tamlodipine\tFirma B\tKırmızı\tAktif\n"
                               "GAMA TABLET\t12345\tA01\tx\tFirma\tNormal\tAktif\n"
                               "\t8690000000031\tA01\tx\tFirma\tNormal\tAktif\n"
                               "ALFA TEKRAR\t8690000000017\tA01\tx\tFirma\tNormal\tAktif\n"
                               "DELTA\t86900000000A1\tA01\tx\tFirma\tNormal\tAktif\n");
    // Joined to the product list by barcode. ALFA has one licence; BETA has two that name
    // different substances.
    const QString ruhsat = write("ruhsat.tsv", "sira_no\tbarkod\turun_adi\tetkin_madde\n"
                                               "1\t8690000000017\tALFA\tparasetamol\n"
                                               "2\t869000000002\tBETA\tamlodipin\n"
                                               "3\t869000000002\tBETA HASTANE\tamlodipin besilat\n");
    // Ends in assets/data because the asset root is set to the assets folder below and the
    // installer looks for the pack in its data folder.
    const QString out = tempDir() + QStringLiteral("/assets/data");
    const ToolRun run = runTool(QStringLiteral("sample_data_pack"), {skrs, ruhsat, out});
    // An ASSERT, because without the tool's output there is no pack for the rest of the test to
    // install.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("2 ilaç yazıldı, 4 satır atlandı"))) << run.err.toStdString();

    // Set before the install so that it reads the pack just written and not the committed one.
    AssetStore::setRootOverride(tempDir() + QStringLiteral("/assets"));
    runTask(service().installBundled());
    const auto& drugs = PaidDrugRepository::instance();
    ASSERT_EQ(drugs.count(), 2);
    const auto alfa = drugs.lookupBarcode(QStringLiteral("8690000000017"));
    ASSERT_TRUE(alfa);
    // The name of the first row: the later ALFA TEKRAR row with the same barcode was skipped and
    // did not overwrite it.
    EXPECT_EQ(alfa->name, QStringLiteral("ALFA 500 MG TABLET"));
    EXPECT_EQ(alfa->activeSubstance, std::optional<QString>(QStringLiteral("parasetamol")));
    EXPECT_EQ(alfa->company, std::optional<QString>(QStringLiteral("Firma A")));
    // Two licences of one barcode with different substances: none is taken.
    const auto beta = drugs.lookupBarcode(QStringLiteral("869000000002"));
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->activeSubstance, std::nullopt);
    EXPECT_EQ(beta->prescriptionType, std::optional<QString>(QStringLiteral("Kırmızı")));
    // The agency's list holds no reimbursement data, and the installed meta says so.
    ASSERT_TRUE(drugs.meta());
    EXPECT_EQ(drugs.meta()->reimbursementData, std::optional<bool>(false));
    EXPECT_FALSE(drugs.hasReimbursementData());

    // A call without arguments ends with 2, which keeps wrong usage apart from the 1 given for
    // input the tool cannot use.
    EXPECT_EQ(runTool(QStringLiteral("sample_data_pack"), {}).exitCode, 2);
    // The header has no barkod column. The licence list is the good one from above, so the failure
    // can only come from this file, and the message has to name the missing column.
    const QString noBarcode = write("bad.tsv", "ilac_adi\tatc_kodu\nX\tA\n");
    const ToolRun bad = runTool(QStringLiteral("sample_data_pack"), {noBarcode, ruhsat, out});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("barkod"))) << bad.err.toStdString();
}
