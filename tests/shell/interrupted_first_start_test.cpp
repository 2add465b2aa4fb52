// First starts cut short while the built-in pack installs (or later), then
// started again on the same data folder: the reference data ends as after a
// first start that was never cut short.
#include "startup_test_support.h"

#include "common/forwarding_box.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/secure_store.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_installer.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/ui/data_pack_install_app.h"
#include "drugs/drug_boxes.h"
#include "reference/reference_boxes.h"
#include "storage/box_file.h"
#include "system/personal_boxes.h"

#include "pack_writer.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMap>
#include <QPushButton>

using namespace rudo;

namespace {

using Json = PackWriter::Json;

constexpr int kPackDrugs = 450; // two batches of the installer

// Where the writes made through the views below stand. From write `failFrom`
// on (1: the first; of the box `box` when one is named) every write fails in
// the box engine, writing nothing: what a start killed at that write leaves in
// its files.
struct WriteCut {
    int written = 0;
    int failFrom = 0; // 0: none fails
    QString box;
    int boxWritten = 0;
    bool cutting = false;

    bool cuts(const QString& name)
    {
        ++written;
        if (box.isEmpty() || name == box)
            ++boxWritten;
        cutting = cutting || (failFrom > 0 && boxWritten >= failFrom);
        return cutting;
    }
    // The disk takes writes again.
    void stop()
    {
        failFrom = 0;
        cutting = false;
    }
};

class CutBox : public test::ForwardingBox {
public:
    CutBox(std::shared_ptr<Box> inner, WriteCut* cut) : ForwardingBox(std::move(inner)), m_cut(cut) {}

    uint64_t revision() const override { return m_inner->revision(); }
    void put(const BoxKey& key, const Record& value) override
    {
        write([&] { m_inner->put(key, value); });
    }
    void putAll(const std::vector<std::pair<BoxKey, Record>>& entries) override
    {
        write([&] { m_inner->putAll(entries); });
    }
    void putAllUnsynced(const std::vector<std::pair<BoxKey, Record>>& entries) override
    {
        write([&] { m_inner->putAllUnsynced(entries); });
    }
    void remove(const BoxKey& key) override
    {
        write([&] { m_inner->remove(key); });
    }
    void removeAll(const std::vector<BoxKey>& keys) override
    {
        write([&] { m_inner->removeAll(keys); });
    }
    int clear() override
    {
        if (m_cut->cuts(name()))
            throw StorageError(QStringLiteral("Kutuya yazılamadı: ") + name());
        return m_inner->clear();
    }

private:
    // A write that has nothing to write (deleting absent keys) leaves the
    // seam armed: it is disarmed after every cut write.
    template <typename Write>
    void write(Write&& run)
    {
        const bool cut = m_cut->cuts(name());
        if (cut)
            BoxFile::failNextWriteForTesting(0);
        try {
            run();
        } catch (...) {
            if (cut)
                BoxFile::failNextWriteForTesting(-1);
            throw;
        }
        if (cut)
            BoxFile::failNextWriteForTesting(-1);
    }

    WriteCut* m_cut;
};

// Puts a cutting view over every plain box that is open (the drug boxes the
// install writes are opened first). The personal boxes keep their own
// registry entries: the start tells a locked one by its type.
void cutWrites(WriteCut* cut)
{
    openPaidDrugBoxes();
    QDirIterator files(test::documentsDir(), {QStringLiteral("*.hive")}, QDir::Files);
    while (files.hasNext()) {
        const QString name = files.nextFileInfo().completeBaseName();
        if (BoxStore::isBoxOpen(name) && !encryptedBoxNames().contains(name))
            BoxStore::registerBox(name, std::make_shared<CutBox>(BoxStore::box(name), cut));
    }
}

QByteArray builtInPack()
{
    PackWriter w;
    w.header({{"format", "rudo-data-pack"},
              {"version", "2026.10.01-deneme"},
              {"counts", {{"menus", 3}, {"contents", 2}, {"drugs", kPackDrugs}, {"codes", 1}, {"files", 1}}}});
    w.record("m", {{"id", "kok"}, {"title", "Kök"}, {"parentId", nullptr}, {"sortOrder", 0}, {"isPublished", true}});
    for (const char* id : {"alt1", "alt2"})
        w.record("m", {{"id", id}, {"title", id}, {"parentId", "kok"}, {"sortOrder", 0}, {"isPublished", true}});
    w.record("c", {{"id", "c1"}, {"menuNodeId", "alt1"}, {"type", "note"}, {"title", "Not"}, {"noteText", "Şurup"}});
    w.record("c", {{"id", "c2"}, {"menuNodeId", "alt2"}, {"type", "document"}, {"title", "Belge"}, {"fileId", "b1"}});
    w.record("v", {{"id", "c1"}, {"list", Json::array({{{"at", "2026-09-01"}, {"text", "Eski"}}})}});
    w.record("x", {{"m", "alt1"}, {"e", Json::array({"A00", "Kolera"})}});
    w.record("f",
             {{"id", "b1"}, {"name", "belge.pdf"}, {"b64", QByteArray("%PDF-1.4 deneme").toBase64().toStdString()}});
    for (int i = 0; i < kPackDrugs; ++i)
        w.record("d", {{"barcode", "869" + std::to_string(1000000 + i)}, {"name", "İlaç " + std::to_string(i)}});
    w.record("dm", {{"builtAt", "2026-10-01"}, {"sources", Json::array({{{"name", "Deneme"}}})}});
    return w.finish();
}

class InterruptedFirstStartTest : public test::StartupTest {
protected:
    void SetUp() override
    {
        const QString root = test::tempDir() + QStringLiteral("/assets");
        QDir().mkpath(root + QStringLiteral("/data"));
        const QByteArray pack = builtInPack();
        writeFile(root + QStringLiteral("/data/rudo_data_pack.ndjson.gz"), pack);
        const Json manifest = {
            {"format", "rudo-data-pack-manifest"},
            {"version", "2026.10.01-deneme"},
            {"file", "rudo_data_pack.ndjson.gz"},
            {"bytes", pack.size()},
            {"sha256", QCryptographicHash::hash(pack, QCryptographicHash::Sha256).toHex().toStdString()}};
        writeFile(root + QStringLiteral("/data/manifest.json"), QByteArray::fromStdString(manifest.dump()));
        AssetStore::setRootOverride(root);
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A new device: empty data folders and keychain.
    static void newDevice(const QString& name)
    {
        const QString root = test::tempDir() + QLatin1Char('/') + name;
        test::useDevice(root);
    }

    // Runs a start until it ended, or until the pack install failed and its
    // screen waits for the user. With `cut`, the writes from the data-pack
    // step on go through cutting views.
    void start(WriteCut* cut = nullptr)
    {
        installerShown = false;
        const ShowScreen show = [this, cut](QWidget* screen) {
            if (cut)
                cutWrites(cut);
            installerShown = installerShown || qobject_cast<DataPackInstallApp*>(screen);
            m_screen.reset(screen);
            screen->resize(1000, 720);
            screen->show();
        };
        m_runs.begin(show);
        ASSERT_TRUE(test::waitFor([&] { return m_runs.ended() || installFailed(); }, 20000));
        // What the start left running in the background settles.
        test::processEventsFor(30);
    }

    DataPackInstallScreen* installScreen() const
    {
        auto* app = qobject_cast<DataPackInstallApp*>(m_screen.get());
        return app ? app->screen() : nullptr;
    }
    bool installFailed() const { return installScreen() && installScreen()->isFailed(); }
    // Whether the start ran to its end without failing.
    bool waitForEnd()
    {
        return test::waitFor([&] { return m_runs.ended(); }) && !m_runs.failed();
    }

    // The process ends where it stands: services reset and boxes closed. A
    // start still waiting on the failed install goes on against the closed
    // boxes and fails at its next step, writing nothing.
    void kill()
    {
        test::resetStartupSingletons();
        if (DataPackInstallScreen* screen = installScreen(); screen && !m_runs.ended())
            screen->continueButton()->click();
        ASSERT_TRUE(test::waitFor([&] { return m_runs.ended(); }));
        m_screen.reset();
        test::resetStartupSingletons();
    }

    // The reference records and the recorded install, read from the closed
    // files; and the document files by the record that names them (any file
    // no record names by its own name) and digest. The time a document record
    // was written, and the name of its file (a new version may take another),
    // are left out.
    static QMap<QString, QString> referenceData()
    {
        QMap<QString, QString> out;
        QMap<QString, QString> namedBy; // file name -> document id
        BoxStore::init(test::documentsDir());
        for (const QString& name : {kMenuBox, kContentBox, kCodeListBox, kContentVersionsBox, kContentFilesBox,
                                    kPaidDrugsBox, kPaidDrugMetaBox}) {
            const auto box = BoxStore::openBox(name);
            for (const BoxKey& key : box->keys()) {
                Record value = box->get(key).value();
                if (value.is_object()) {
                    value.erase("addedAt");
                    if (name == kContentFilesBox && value.contains("file") && value["file"].is_string()) {
                        namedBy.insert(QString::fromStdString(value["file"].get<std::string>()), key.toString());
                        value.erase("file");
                    }
                }
                out.insert(name + QLatin1Char('/') + key.toString(), QString::fromStdString(value.dump()));
            }
        }
        const auto meta = BoxStore::openBox(kDataPackMetaBox);
        for (const QString& key : {DataPackService::kInstalledVersionKey, DataPackService::kInstalledSourceKey,
                                   DataPackService::kFullRequiredKey})
            out.insert(QStringLiteral("meta/") + key, QString::fromStdString(meta->get(key).value_or(Record()).dump()));
        BoxStore::closeAll();
        const QString folder = test::documentsDir() + QStringLiteral("/rudo_belgeler");
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            const QString file = QDir(folder).relativeFilePath(f.fileName());
            out.insert(namedBy.contains(file) ? QStringLiteral("belge/") + namedBy.value(file)
                                              : QStringLiteral("adsiz dosya/") + file,
                       QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        }
        return out;
    }

    bool installerShown = false;

private:
    std::unique_ptr<QWidget> m_screen;
    test::StartRuns m_runs;
};

} // namespace

TEST_F(InterruptedFirstStartTest, AStartKilledAtAnyWriteFromThePackOnEndsLikeAStartNeverKilled)
{
    newDevice(QStringLiteral("kesintisiz"));
    WriteCut counted;
    start(&counted);
    ASSERT_TRUE(installerShown);
    ASSERT_FALSE(installFailed());
    test::resetStartupSingletons();
    const QMap<QString, QString> whole = referenceData();
    ASSERT_EQ(whole.value(QStringLiteral("meta/installedVersion")), QStringLiteral("\"2026.10.01-deneme\""));
    ASSERT_EQ(whole.value(QStringLiteral("meta/") + DataPackService::kFullRequiredKey), QStringLiteral("false"));
    ASSERT_TRUE(whole.contains(QStringLiteral("paid_drugs/8691000449")));
    // The install alone writes the mark, its record batches and the version.
    ASSERT_GT(counted.written, 8);

    // Killed inside the install, the start shows "Veri kurulumu tamamlanamadı"
    // when it ends: the same as the user closing the window there.
    for (int n = 1; n <= counted.written; ++n) {
        SCOPED_TRACE(n);
        newDevice(QStringLiteral("kesik-%1").arg(n));
        WriteCut cut;
        cut.failFrom = n;
        start(&cut);
        kill();
        // The next start, left alone.
        start();
        EXPECT_FALSE(installFailed());
        test::resetStartupSingletons();
        EXPECT_EQ(referenceData(), whole);
    }
}

TEST_F(InterruptedFirstStartTest, ContinuingEmptyAfterAHalfInstallHoldsForThatStartOnly)
{
    newDevice(QStringLiteral("bos-devam"));
    // Cut at the second batch of drugs: the first one is written.
    WriteCut cut;
    cut.box = kPaidDrugsBox;
    cut.failFrom = 2;
    start(&cut);
    ASSERT_TRUE(installFailed());
    EXPECT_TRUE(DataPackService::instance().installIncomplete());
    EXPECT_FALSE(DataPackService::instance().installedVersion());
    EXPECT_EQ(BoxStore::box(kPaidDrugsBox)->length(), kInstallBatch);

    // "Boş devam et": this start goes on without the pack; the disk works again.
    cut.stop();
    installScreen()->continueButton()->click();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(DataPackService::instance().installIncomplete());
    test::resetStartupSingletons();

    // The next start installs the pack again, over what the cut one left.
    start();
    EXPECT_TRUE(installerShown);
    EXPECT_FALSE(installFailed());
    EXPECT_FALSE(DataPackService::instance().installIncomplete());
    EXPECT_EQ(DataPackService::instance().installedVersion(), QStringLiteral("2026.10.01-deneme"));
    test::resetStartupSingletons();
    const QMap<QString, QString> data = referenceData();
    EXPECT_EQ(data.keys().filter(QStringLiteral("menu_nodes/")).size(), 3);
    EXPECT_EQ(data.keys().filter(QStringLiteral("paid_drugs/")).size(), kPackDrugs);

    // And the start after it leaves the pack alone.
    start();
    EXPECT_FALSE(installerShown);
}
