// The KÜB/KT index tool, run as a separate process; its output is read as the
// built-in index.
#include "kub_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

using namespace rudo;

using KubIndexToolTest = test::DrugTest;

namespace {

using test::ToolRun;
ToolRun runTool(const QStringList& args) { return test::runTool(QStringLiteral("kub_index_asset"), args); }

// Every call writes to the same path, so an input is valid only until the next call; each run of
// the tool has to finish before another input is written.
QString writeInput(const nlohmann::json& index)
{
    const QString path = test::tempDir() + QStringLiteral("/kub_dizini.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QByteArray::fromStdString(index.dump(2)));
    return path;
}

} // namespace

// Barcodes without a row and addresses that are not https are only reported on the error stream.
// The tool still exits with 0 and writes the index, which the repository then reads like the
// built-in one.
TEST_F(KubIndexToolTest, PacksACheckedIndexThatTheApplicationReads)
{
    nlohmann::json index = test::sampleKubIndex(QStringLiteral("https://www.titck.gov.tr"));
    // Cell 6 of a row is the KT address. Only its scheme is made unacceptable, which gives the
    // single address in the second warning.
    index["kub"][3][6] = "http://www.titck.gov.tr/belge/kt-3.pdf";
    const QString root = test::tempDir() + QStringLiteral("/assets");
    const QString output = root + QStringLiteral("/data/rudo_kub.json.gz");
    const ToolRun run = runTool({writeInput(index), QStringLiteral("-o"), output});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("2 barkodun satırı yok"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("1 belge adresi TİTCK'nın https adresi değil")))
        << run.err.toStdString();

    AssetStore::setRootOverride(root);
    test::runTask(KubRepository::instance().ensureLoaded());
    const auto belge = KubRepository::instance().forBarcode(QStringLiteral("8690000000012"));
    ASSERT_TRUE(belge);
    EXPECT_EQ(belge->urunAdi, QStringLiteral("MARKA ÜRÜN 5 MG 28 TABLET"));
    EXPECT_TRUE(belge->kontrolEdilmeli());
    EXPECT_EQ(KubRepository::instance().kunye()->kaynak, QStringLiteral("Deneme KÜB/KT listesi"));
}

TEST_F(KubIndexToolTest, RefusesWhatTheApplicationCouldNotUse)
{
    nlohmann::json wrongType = test::sampleKubIndex(QStringLiteral("https://titck.gov.tr"));
    // A number written as text is refused, not converted, since the repository treats an index
    // with such a field as unreadable.
    wrongType["eslesen"] = "5";
    const QString output = test::tempDir() + QStringLiteral("/out/rudo_kub.json.gz");
    for (const auto& [input, message] :
         {std::pair{wrongType, QStringLiteral("KÜB dizininde \"eslesen\" bir sayı değil.")},
          std::pair{nlohmann::json{{"kub", nlohmann::json::array()}}, QStringLiteral("Dizinde hiç barkod yok")}}) {
        const ToolRun run = runTool({writeInput(input), QStringLiteral("-o"), output});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
        // Refused input must leave no output behind, so a build cannot pick up an unusable index.
        EXPECT_FALSE(QFile::exists(output));
    }
    // Wrong usage gives 2, to tell it from the 1 of input that was read and refused.
    EXPECT_EQ(runTool({}).exitCode, 2);
}
