// Full restores of backups that do not say which packs their reference records
// came from (an older program's, or one whose word does not read), through
// real starts of the application: the records tell the packs the program
// carries, and anything else is shown as it is, with the built-in pack
// offered and never installed unasked.
#include "startup_test_support.h"

#include "backup/backup_restore.h"
#include "backup/backup_writer.h"
#include "common/local_http_server.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/secure_store.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/ui/data_pack_install_app.h"
#include "datapacks/ui/data_pack_screen.h"
#include "reference/content_item.h"
#include "reference/content_repository.h"
#include "storage/box_files.h"

#include "pack_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <functional>

using namespace rudo;

namespace {

using Json = PackWriter::Json;

const char* const kBuiltIn = "2026.10.01-deneme";
const char* const kExtraVersion = "2026.09.01";
const QString kUnknownLine = QStringLiteral(
    "Sürüm: bilinmiyor (yedekten geri yüklendi; yedek, kayıtlarının hangi veri paketinden geldiğini söylemiyor)");

QString restoredText(const char* text) { return QString::fromUtf8(text); }

// A main pack: the menus "kok" > "alt" and the extra's root "ek-kok" under
// "kok", two notes (and `more` notes of a larger pack) under "alt", a code
// list, a drug and the drug list's meta. The notes name the version.
QByteArray restoredMainPack(const std::string& version, int more = 0)
{
    PackWriter w;
    w.header({{"format", "rudo-data-pack"},
              {"version", version},
              {"counts", {{"menus", 3}, {"contents", 2 + more}, {"drugs", 1}, {"codes", 1}}}});
    w.record("m", {{"id", "kok"}, {"title", "Kök"}, {"parentId", nullptr}, {"sortOrder", 0}, {"isPublished", true}});
    w.record("m", {{"id", "alt"}, {"title", "Alt"}, {"parentId", "kok"}, {"sortOrder", 0}, {"isPublished", true}});
    w.record("m",
             {{"id", "ek-kok"}, {"title", "Ek kök"}, {"parentId", "kok"}, {"sortOrder", 1}, {"isPublished", true}});
    for (int i = 0; i < 2 + more; ++i)
        w.record("c", {{"id", (QStringLiteral("n%1").arg(i)).toStdString()},
                       {"menuNodeId", "alt"},
                       {"type", "note"},
                       {"title", (QStringLiteral("Not %1").arg(i)).toStdString()},
                       {"sortOrder", i},
                       {"noteText", "Not metni " + version}});
    w.record("x", {{"m", "alt"}, {"e", {"K1", "Kod bir"}}});
    w.record("d", {{"barcode", "8690000000001"}, {"name", "Deneme İlacı"}});
    w.record("dm", {{"updatedAt", version}});
    return w.finish();
}

// The extra "ek": the menu "ek-alt" under "ek-kok" with two notes.
QByteArray restoredExtraPack()
{
    PackWriter w;
    w.header({{"format", "rudo-data-pack"},
              {"version", kExtraVersion},
              {"counts", {{"menus", 1}, {"contents", 2}}},
              {"extra", {{"id", "ek"}, {"root", "ek-kok"}}}});
    w.record("m",
             {{"id", "ek-alt"}, {"title", "Ek alt"}, {"parentId", "ek-kok"}, {"sortOrder", 0}, {"isPublished", true}});
    for (int i = 1; i <= 2; ++i)
        w.record("c", {{"id", (QStringLiteral("e%1").arg(i)).toStdString()},
                       {"menuNodeId", "ek-alt"},
                       {"type", "note"},
                       {"title", "Ek not"},
                       {"noteText", "Ek not metni"}});
    return w.finish();
}

std::string restoredSha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

QByteArray restoredManifest(const std::string& version, const char* file, const QByteArray& pack, bool withExtra)
{
    Json m = {{"format", "rudo-data-pack-manifest"},
              {"version", version},
              {"file", file},
              {"bytes", pack.size()},
              {"sha256", restoredSha(pack)}};
    if (withExtra) {
        const QByteArray extra = restoredExtraPack();
        m["extras"] = Json::array({{{"id", "ek"},
                                    {"title", "Ek Bölüm"},
                                    {"file", "ek.gz"},
                                    {"bytes", extra.size()},
                                    {"sha256", restoredSha(extra)},
                                    {"root", "ek-kok"},
                                    {"version", kExtraVersion}}});
    }
    return QByteArray::fromStdString(m.dump());
}

void writeRestoredFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The data server of the test, with one full pack.
struct RestoredPackSite {
    QHash<QByteArray, QByteArray> files;
    test::LocalHttpServer server{[this](const test::HttpRequestSeen& r) {
        test::HttpAnswer answer;
        answer.status = files.contains(r.target) ? 200 : 404;
        answer.chunks = {files.value(r.target, "yok")};
        return answer;
    }};
    QString manifestUrl() const { return server.url(QStringLiteral("/manifest.json")); }
    DataPackManifest publish(const std::string& version, const QByteArray& pack)
    {
        files.insert("/tam.gz", pack);
        files.insert("/manifest.json", restoredManifest(version, "tam.gz", pack, false));
        return DataPackManifest::parse(QString::fromUtf8(files.value("/manifest.json")));
    }
};

class RestoredPackStartTest : public test::StartupTest {
protected:
    void SetUp() override { carryBuiltIn(kBuiltIn); }

    // The program carries this built-in pack (and the extra "ek").
    static void carryBuiltIn(const std::string& version)
    {
        const QString root = test::tempDir() + QStringLiteral("/assets-") + QString::fromStdString(version);
        const QByteArray pack = restoredMainPack(version);
        writeRestoredFile(root + QStringLiteral("/data/rudo_data_pack.ndjson.gz"), pack);
        writeRestoredFile(root + QStringLiteral("/data/ek.gz"), restoredExtraPack());
        writeRestoredFile(root + QStringLiteral("/data/manifest.json"),
                          restoredManifest(version, "rudo_data_pack.ndjson.gz", pack, true));
        AssetStore::setRootOverride(root);
    }

    // A new device (empty data folders and keychain), started once: the
    // built-in pack is installed.
    void newDevice(const QString& name)
    {
        stop();
        const QString root = test::tempDir() + QLatin1Char('/') + name;
        test::useDevice(root);
        start();
        ASSERT_TRUE(installerShown);
    }

    void start()
    {
        installerShown = false;
        const ShowScreen show = [this](QWidget* screen) {
            installerShown = installerShown || qobject_cast<DataPackInstallApp*>(screen);
            m_screen.reset(screen);
            screen->resize(1000, 720);
            screen->show();
        };
        const int migrated = Startup::documentMigrationsFinished();
        m_runs.begin(show);
        ASSERT_TRUE(test::waitFor([&] { return m_runs.ended(); }, 20000));
        // The document migration it started ends before anything else.
        ASSERT_TRUE(test::waitFor([&] { return Startup::documentMigrationsFinished() > migrated; }, 20000));
    }
    void stop()
    {
        m_screen.reset();
        test::resetStartupSingletons();
    }
    void restart()
    {
        stop();
        start();
    }

    // One byte in the middle of the content box's file turned into another
    // while the program is closed.
    static void flipContentByte()
    {
        QFile f(test::documentsDir() + QStringLiteral("/content_items.hive"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        bytes[bytes.size() / 2] = char(~bytes[bytes.size() / 2]);
        ASSERT_TRUE(f.seek(0));
        f.write(bytes);
    }

    static DataPackService& packs() { return DataPackService::instance(); }
    static DataPackExtra extra() { return packs().bundledExtras().at(0); }

    // A full backup; `older`: as an older program writes it, without the
    // member naming the packs.
    static QString backup(const QString& name, bool older = true)
    {
        const QString path = test::tempDir() + QLatin1Char('/') + name + QStringLiteral(".zip");
        if (older)
            BoxStore::closeBox(kDataPackMetaBox);
        test::runTask(buildBackupFile(path, std::nullopt, BackupScope::full));
        if (older)
            openPlainBox(kDataPackMetaBox);
        return path;
    }

    // The data-pack screen's lines: the installed version, the extra's
    // subtitle and the restored card's text ("<yok>": not shown).
    struct Seen {
        QString version;
        QString extra;
        QString offer;
        bool extraInstallButton = false;
    };
    static Seen seen()
    {
        DataPackScreen screen;
        screen.resize(1000, 720);
        screen.show();
        EXPECT_TRUE(test::waitFor([&] { return screen.listsLoaded(); }));
        const auto text = [&](const char* name, QWidget* in) {
            const auto* label = in ? in->findChild<QLabel*>(QLatin1String(name)) : nullptr;
            return label ? label->text() : restoredText("<yok>");
        };
        auto* card = screen.findChild<QWidget*>(QStringLiteral("extra-ek"));
        return {text("installed-version", &screen), text("extra-subtitle", card), text("restored-offer-text", &screen),
                screen.findChild<QPushButton*>(QStringLiteral("extra-install-ek")) != nullptr};
    }

    bool installerShown = false;

private:
    std::unique_ptr<QWidget> m_screen;
    test::StartRuns m_runs;
};

} // namespace

// A backup of a device on the built-in pack with the extra installed from the
// data-pack screen, restored over that device or into a new one: an older
// program's backup and one whose version does not read are told by their
// records (those packs, whole); a backup that says it brings the extra's
// state. The pack's version is shown, the extra is installed (not a data
// source of this device), and the pharmacist's note is back.
TEST_F(RestoredPackStartTest, ABackupOfTheCarriedPacksRecordsComesBackAsThosePacks)
{
    newDevice(QStringLiteral("kaynak"));
    test::runTask(packs().installExtraBundled(extra()));
    const QString own = test::runTask(ContentRepository::addNote(QStringLiteral("alt"), QStringLiteral("Notum"),
                                                                 QStringLiteral("x")))
                            .id;
    const QString older = backup(QStringLiteral("eski"));
    const QString saying = backup(QStringLiteral("yeni"), false);
    // A device that records a version that is no pack version writes it.
    std::string garbageVersion = "zzz-tarih-degil";
    garbageVersion.append(size_t(1) << 20, 'z');
    BoxStore::box(kDataPackMetaBox)->put(DataPackService::kInstalledVersionKey, garbageVersion);
    const QString garbage = backup(QStringLiteral("bozuk"), false);
    BoxStore::box(kDataPackMetaBox)->put(DataPackService::kInstalledVersionKey, kBuiltIn);

    const struct {
        const char* name;
        QString archive;
        bool newDevice;
    } cases[] = {
        {"an older program's backup over its own device", older, false},
        {"an older program's backup into a new device", older, true},
        {"a version that is no pack version", garbage, true},
        {"a backup that says its packs into a new device", saying, true},
    };
    int devices = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.newDevice)
            newDevice(QStringLiteral("hedef-%1").arg(++devices));
        test::runTask(restoreFromBackupFile(c.archive, std::nullopt));
        const Seen now = seen();
        EXPECT_EQ(now.version, restoredText("Sürüm: ") + restoredText(kBuiltIn));
        EXPECT_EQ(now.extra, restoredText("Kurulu · 1 menü, 2 kayıt"));
        EXPECT_EQ(now.offer, restoredText("<yok>"));
        EXPECT_EQ(packs().recordedVersion(), restoredText(kBuiltIn));
        EXPECT_FALSE(packs().installIncomplete());
        EXPECT_EQ(packs().extraInstalledVersion(extra()), restoredText(kExtraVersion));
        EXPECT_NE(ContentRepository::storedItem(own), nullptr);
        restart();
        EXPECT_FALSE(installerShown);
        EXPECT_EQ(packs().installedVersion(), restoredText(kBuiltIn));
    }
}

// A backup of an older program whose records are not exactly a carried pack
// (those of a pack from the data server; the built-in pack with a note the
// pharmacist edited, or with the extra's note edited; an older built-in
// pack's), restored into a new device: the version is unknown and the screen
// says what came; the built-in pack is offered and never installs itself,
// after a data file was damaged, or by a later program that carries a newer
// one, which is offered the same way. An extra whose records are not its
// pack's is unfinished, offered again; one whose records are is installed.
TEST_F(RestoredPackStartTest, OtherRecordsAreShownAsTheyAreAndTheBuiltInPackIsOnlyOffered)
{
    RestoredPackSite site;
    const DataPackManifest server = site.publish("2027.01.01", restoredMainPack("2027.01.01", 300));
    newDevice(QStringLiteral("sunucu"));
    test::runTask(packs().downloadAndInstall(site.manifestUrl(), server));
    const QString fromServer = backup(QStringLiteral("sunucu"));

    newDevice(QStringLiteral("duzelten"));
    test::runTask(packs().installExtraBundled(extra()));
    const QString builtInOnly = backup(QStringLiteral("yerlesik"));
    for (const char* id : {"n0", "e1"}) {
        ContentItem edited = *ContentRepository::storedItem(restoredText(id));
        edited.noteText = QStringLiteral("Düzelttiğim not");
        test::runTask(ContentRepository::update(edited));
    }
    const QString edited = backup(QStringLiteral("duzelten"));

    const struct {
        const char* name;
        QString archive;
        const char* carried; // the built-in pack of the device restored into
        const char* came;
        const char* extra;
        bool extraInstall;
    } cases[] = {
        {"records of a pack from the data server", fromServer, kBuiltIn,
         "Yedekten gelen: 3 menü, 302 içerik ve 1 kod listesi bir veri paketinden; ", "Kurulu değil", true},
        {"notes the pharmacist edited", edited, kBuiltIn,
         "Yedekten gelen: 3 menü, 1 içerik ve 1 kod listesi bir veri paketinden; ",
         "Kurulumu yarım kaldı; yeniden kurun", true},
        {"an older built-in pack's records into a device on a newer one", builtInOnly, "2030.01.01",
         "Yedekten gelen: 3 menü, 2 içerik ve 1 kod listesi bir veri paketinden; ", "Kurulu · 1 menü, 2 kayıt", false},
    };
    int devices = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        carryBuiltIn(c.carried);
        newDevice(QStringLiteral("geri-%1").arg(++devices));
        test::runTask(restoreFromBackupFile(c.archive, std::nullopt));
        for (const bool restarted : {false, true}) {
            SCOPED_TRACE(restarted ? "after a start" : "right after the restore");
            if (restarted) {
                restart();
                EXPECT_FALSE(installerShown);
            }
            const Seen now = seen();
            EXPECT_EQ(now.version, kUnknownLine);
            EXPECT_TRUE(
                now.offer.startsWith(restoredText("Sürüm ") + restoredText(c.carried) + u'\n' + restoredText(c.came)))
                << now.offer.toStdString();
            EXPECT_TRUE(now.extra.startsWith(restoredText(c.extra))) << now.extra.toStdString();
            EXPECT_EQ(now.extraInstallButton, c.extraInstall);
            EXPECT_TRUE(packs().restoredVersionUnknown());
            EXPECT_FALSE(packs().recordedVersion());
        }

        // A data file found damaged at a start is said, and does not make the
        // built-in pack replace the restored records either.
        stop();
        flipContentByte();
        start();
        EXPECT_FALSE(installerShown);
        const Seen damaged = seen();
        EXPECT_EQ(damaged.version, restoredText("Sürüm: — (bir veri dosyası bozuk bulundu; veriler eksik olabilir)"));
        EXPECT_TRUE(damaged.offer.startsWith(restoredText("Sürüm ") + restoredText(c.carried)));
        EXPECT_TRUE(packs().restoredVersionUnknown());

        // A later program carries a newer built-in pack: offered, not installed.
        carryBuiltIn("2030.01.01");
        restart();
        EXPECT_FALSE(installerShown);
        EXPECT_FALSE(test::runTask(packs().shouldAutoInstallBundled()));
        EXPECT_TRUE(seen().offer.startsWith(restoredText("Sürüm 2030.01.01\n")));
        EXPECT_TRUE(packs().restoredVersionUnknown());
    }
}
