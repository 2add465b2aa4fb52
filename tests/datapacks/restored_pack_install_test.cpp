// The built-in pack installed over restored records of a pack the backup did
// not name (a server pack's), cut short at every write it makes (as a killed
// process leaves its files) and then installed again: the data ends as after
// an install never cut, exactly the built-in pack's records and the
// pharmacist's own, and until the retry it says the install is unfinished.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_test_fixture.h"
#include "reference/document_store.h"
#include "reference/pack_mark.h"
#include "reference/pack_state.h"

#include "cut_writes.h"
#include "pack_writer.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

using Json = pack_records::Json;

const char* const kBuiltInVersion = "2026.12.01";
// Two batches of the installer.
constexpr int kBuiltInDrugs = kInstallBatch + 50;

// The built-in pack: "kok" > "alt", a note and a document under "alt", a code
// list of "alt", the document's file and its drugs.
QByteArray builtInPack()
{
    PackWriter w;
    w.header({{"format", "rudo-data-pack"},
              {"version", kBuiltInVersion},
              {"counts", {{"menus", 2}, {"contents", 2}, {"drugs", kBuiltInDrugs}, {"codes", 1}, {"files", 1}}}});
    w.record("m", pack_records::menuRecord("kok"));
    w.record("m", pack_records::menuRecord("alt", "kok"));
    w.record("c", pack_records::contentRecord("c1", "alt"));
    w.record("c", pack_records::contentRecord("c2", "alt", "b1"));
    w.record("x", {{"m", "alt"}, {"e", {"K1", "Kod bir"}}});
    w.record("f",
             {{"id", "b1"}, {"name", "belge.pdf"}, {"b64", QByteArray("%PDF-1.4 yerleşik").toBase64().toStdString()}});
    for (int i = 0; i < kBuiltInDrugs; ++i)
        w.record("d", {{"barcode", "869" + std::to_string(1000000 + i)}, {"name", "İlaç " + std::to_string(i)}});
    w.record("dm", {{"builtAt", kBuiltInVersion}});
    return w.finish();
}

class RestoredPackInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = useTempAssetRoot();
        const QByteArray pack = builtInPack();
        writeAsset(root + QStringLiteral("/data/rudo_data_pack.ndjson.gz"), pack);
        const Json manifest = {{"format", "rudo-data-pack-manifest"},
                               {"version", kBuiltInVersion},
                               {"file", "rudo_data_pack.ndjson.gz"},
                               {"bytes", pack.size()},
                               {"sha256", dataPackSha256(pack).toStdString()}};
        writeAsset(root + QStringLiteral("/data/manifest.json"), QByteArray::fromStdString(manifest.dump()));
    }
    void TearDown() override { closeDataPackTestBoxes(); }

    static void writeAsset(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static DataPackService& service() { return DataPackService::instance(); }

    // A device of its own, its boxes open.
    static void newDevice(const QString& name)
    {
        closeDataPackTestBoxes();
        AppPaths::setDocumentsDir(tempDir() + QLatin1Char('/') + name);
        openDataPackTestBoxes();
        useTestDocumentsFolder();
    }

    // The process ends and starts again: services dropped, boxes read anew
    // from their files.
    static void restart()
    {
        closeDataPackTestBoxes();
        openDataPackTestBoxes();
        useTestDocumentsFolder();
    }

    // The document box opens with the first use of the document store.
    static void openDocumentBox() { DocumentStore::blobs(); }

    // What a full restore of a server pack's records leaves: its menus and
    // notes (marked as a pack wrote them; "kok", "alt" and "c1" of other
    // content than the built-in pack's), code lists of its menus, a drug, and
    // the pharmacist's note under one of its menus and menu of their own with
    // a code list; the meta box says the pack is not known and what came.
    static void restoreServerRecords()
    {
        const auto marked = [](Json record) {
            setPackMark(record);
            return record;
        };
        std::vector<std::pair<BoxKey, Record>> menus;
        for (const auto& [id, parent] : std::vector<std::pair<std::string, std::optional<std::string>>>{
                 {"kok", std::nullopt}, {"alt", "kok"}, {"s1", "kok"}, {"s2", "kok"}, {"s3", "s1"}, {"s4", "kok"}}) {
            Json menu = pack_records::menuRecord(id, parent);
            menu["title"] = "Sunucu " + id;
            menus.emplace_back(QString::fromStdString(id), marked(menu));
        }
        menus.emplace_back(qs("benim-menu"), pack_records::menuRecord("benim-menu", "kok"));
        BoxStore::box(kMenuBox)->putAll(menus);

        std::vector<std::pair<BoxKey, Record>> contents;
        for (const auto& [id, menu] : std::vector<std::pair<std::string, std::string>>{
                 {"c1", "s1"}, {"s-not-1", "s1"}, {"s-not-2", "s2"}, {"s-not-3", "s3"}, {"s-not-4", "alt"}})
            contents.emplace_back(QString::fromStdString(id), marked(pack_records::contentRecord(id, menu)));
        contents.emplace_back(qs("benim-not"), pack_records::contentRecord("benim-not", "s4"));
        BoxStore::box(kContentBox)->putAll(contents);

        std::vector<std::pair<BoxKey, Record>> lists;
        for (const char* menu : {"alt", "s1", "s2", "s3", "s4"})
            lists.emplace_back(qs(menu), Json::array({std::string("S-") + menu, "Sunucu kodu"}));
        lists.emplace_back(qs("benim-menu"), Json::array({"B1", "Benim kodum"}));
        BoxStore::box(kCodeListBox)->putAll(lists);
        BoxStore::box(kPaidDrugsBox)->put(qs("8699999"), Json{{"barcode", "8699999"}, {"name", "Sunucu ilacı"}});

        const std::shared_ptr<Box> meta = BoxStore::box(kDataPackMetaBox);
        RestoredPacks restored;
        restored.counts = RestoredRecordCounts{6, 5, 5, 2};
        const PackStateChanges changes = restoredPackChanges(*meta, restored);
        meta->putAll(changes.puts);
        meta->removeAll(changes.removals);
    }

    // Cutting views over every box the install writes.
    static void cutWrites(WriteCut* cut)
    {
        openDocumentBox();
        for (const QString& name : {kMenuBox, kContentBox, kCodeListBox, kContentFilesBox, kContentVersionsBox,
                                    kPaidDrugsBox, kPaidDrugMetaBox, kDataPackMetaBox})
            BoxStore::registerBox(name, std::make_shared<CutBox>(BoxStore::box(name), cut));
    }

    // The records of the open reference, document and drug boxes; of a
    // document its name and digest (not the time it was written, nor the
    // name of its file: each install takes a new one).
    static QMap<QString, QString> referenceData()
    {
        openDocumentBox();
        QMap<QString, QString> out;
        for (const QString& name :
             {kMenuBox, kContentBox, kCodeListBox, kContentFilesBox, kPaidDrugsBox, kPaidDrugMetaBox}) {
            const std::shared_ptr<Box> box = BoxStore::box(name);
            for (const BoxKey& key : box->keys()) {
                Record value = box->get(key).value();
                if (name == kContentFilesBox && value.is_object()) {
                    value.erase("addedAt");
                    value.erase("file");
                }
                out.insert(name + QLatin1Char('/') + key.toString(), QString::fromStdString(value.dump()));
            }
        }
        return out;
    }

    static QStringList keysOf(const QString& box)
    {
        QStringList out;
        for (const BoxKey& key : BoxStore::box(box)->keys())
            out << key.toString();
        out.sort();
        return out;
    }

    static void installBuiltIn() { runTask(service().installBundled({}, LocalRecords::keep)); }
};

} // namespace

TEST_F(RestoredPackInstallTest, AnInstallCutAtAnyWriteAndRetriedEndsAsTheConfirmationPromised)
{
    newDevice(qs("kesintisiz"));
    restoreServerRecords();
    ASSERT_TRUE(service().restoredVersionUnknown());
    const QMap<QString, QString> restored = referenceData();
    WriteCut counted;
    cutWrites(&counted);
    installBuiltIn();
    restart();
    const QMap<QString, QString> whole = referenceData();
    // The built-in pack's menus, notes and code list, and the pharmacist's
    // records with the menus above them and their code lists ("s4" holds
    // their note); nothing else of the server pack.
    EXPECT_EQ(keysOf(kMenuBox), (QStringList{qs("alt"), qs("benim-menu"), qs("kok"), qs("s4")}));
    EXPECT_EQ(keysOf(kContentBox), (QStringList{qs("benim-not"), qs("c1"), qs("c2")}));
    EXPECT_EQ(keysOf(kCodeListBox), (QStringList{qs("alt"), qs("benim-menu"), qs("s4")}));
    EXPECT_EQ(BoxStore::box(kCodeListBox)->get(qs("alt")), Json::array({"K1", "Kod bir"}));
    EXPECT_EQ(BoxStore::box(kPaidDrugsBox)->length(), kBuiltInDrugs);
    EXPECT_EQ(service().installedVersion(), qs(kBuiltInVersion));
    EXPECT_FALSE(service().installRestored());
    ASSERT_GT(counted.written, 8);

    for (int n = 1; n <= counted.written; ++n) {
        SCOPED_TRACE(n);
        newDevice(qs("kesik-%1").arg(n));
        restoreServerRecords();
        WriteCut cut;
        cut.failFrom = n;
        cutWrites(&cut);
        EXPECT_THROW(installBuiltIn(), StorageError);
        restart();

        // Not retried: the next start neither installs it by itself nor
        // shows the records as the restore brought them, once they changed.
        EXPECT_FALSE(runTask(service().shouldAutoInstallBundled()));
        EXPECT_TRUE(service().installIncomplete());
        EXPECT_FALSE(service().installedVersion());
        EXPECT_TRUE(service().restoredVersionUnknown()); // still offered
        // Said from right before the first record's write (the mark may reach
        // the disk alone).
        const bool begun = service().installBegunOverRestored();
        EXPECT_TRUE(begun || referenceData() == restored);
        EXPECT_EQ(service().restoredRecordCounts().has_value(), !begun);

        // Accepted again.
        installBuiltIn();
        restart();
        EXPECT_EQ(referenceData(), whole);
        EXPECT_EQ(service().installedVersion(), qs(kBuiltInVersion));
        EXPECT_FALSE(service().installRestored());
        EXPECT_FALSE(service().installBegunOverRestored());
    }
}
