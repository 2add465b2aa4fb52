// Starts of the application over data that a damaged box file or a refused
// data pack left behind: no document file is lost, the installed data is shown
// as it stands, and a full install brings every document back.
#include "startup_test_support.h"

#include "backup/backup_restore.h"
#include "backup/backup_writer.h"
#include "central/legal_case.h"
#include "central/legal_case_service.h"
#include "common/local_http_server.h"
#include "common/sync_recorder.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/mask_home_dir.h"
#include "core/secure_store.h"
#include "core/tr_date.h"
#include "datapacks/data_pack_auto_update.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/ui/data_pack_install_app.h"
#include "datapacks/ui/data_pack_screen.h"
#include "drugs/drug_boxes.h"
#include "drugs/paid_drug_repository.h"
#include "reference/content_item.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_node.h"
#include "reference/menu_repository.h"
#include "reference/reference_boxes.h"
#include "shell/root_view.h"
#include "widgets/app_shell.h"

#include "pack_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include <functional>

using namespace rudo;

namespace {

using Json = PackWriter::Json;

constexpr int kDocuments = 100;
const char* const kBuiltIn = "2026.10.01-deneme";

// The text and the number (built through QString: GCC 12 sees a false
// overflow in std::string's operator+ here).
std::string numbered(const char* prefix, int i)
{
    return (QString::fromUtf8(prefix) + QString::number(i)).toStdString();
}

QByteArray documentBytes(const std::string& version, int i)
{
    return QStringLiteral("%PDF-1.4 %1 belge %2").arg(QString::fromStdString(version)).arg(i).toUtf8();
}

// The menu "kok" and its 100 document items "c<i>", each naming "b<i>".
void writeDocumentItems(PackWriter& w)
{
    w.record("m",
             {{"id", "kok"}, {"title", "Belgeler"}, {"parentId", nullptr}, {"sortOrder", 0}, {"isPublished", true}});
    for (int i = 0; i < kDocuments; ++i)
        w.record("c", {{"id", numbered("c", i)},
                       {"menuNodeId", "kok"},
                       {"type", "document"},
                       {"title", numbered("Belge ", i)},
                       {"fileId", numbered("b", i)}});
}

// The text of the pack's note "not": long enough for its earlier text to be
// kept as a version when it is edited.
std::string packNoteText(const std::string& version) { return "Paket notu " + version + ": " + std::string(260, 'x'); }

// A full pack: a menu with 100 document items, each with a document of its
// own, "b<i>" of the item "c<i>", a note "not", a code list, a drug and the
// drug list's meta. Its documents' bytes name the version. The first
// document line may be replaced by one of another id; the roots of extra
// packs may be added under the menu.
QByteArray fullPack(const std::string& version, std::optional<std::string> firstDocumentId = std::nullopt,
                    const std::vector<std::string>& extraRoots = {})
{
    PackWriter w;
    const int menus = 1 + int(extraRoots.size());
    w.header({{"format", "rudo-data-pack"},
              {"version", version},
              {"counts",
               {{"menus", menus}, {"contents", kDocuments + 1}, {"drugs", 1}, {"codes", 1}, {"files", kDocuments}}}});
    for (int i = 0; i < kDocuments; ++i) {
        const std::string id = i == 0 && firstDocumentId ? *firstDocumentId : numbered("b", i);
        w.record(
            "f",
            {{"id", id}, {"name", numbered("belge-", i)}, {"b64", documentBytes(version, i).toBase64().toStdString()}});
    }
    writeDocumentItems(w);
    for (const std::string& root : extraRoots)
        w.record("m", {{"id", root}, {"title", root}, {"parentId", "kok"}, {"sortOrder", 1}, {"isPublished", true}});
    w.record("c", {{"id", "not"},
                   {"menuNodeId", "kok"},
                   {"type", "note"},
                   {"title", "Not"},
                   {"noteText", packNoteText(version)}});
    w.record("x", {{"m", "kok"}, {"e", {"k1", "Kod bir", "k2", "Kod iki"}}});
    w.record("d", {{"barcode", "8690000000001"}, {"name", "Deneme İlacı"}});
    w.record("dm", {{"updatedAt", version}});
    return w.finish();
}

std::string packSha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

QByteArray manifestOf(const std::string& version, const char* file, const QByteArray& pack)
{
    const Json m = {{"format", "rudo-data-pack-manifest"},
                    {"version", version},
                    {"file", file},
                    {"bytes", pack.size()},
                    {"sha256", packSha(pack)}};
    return QByteArray::fromStdString(m.dump());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString documentsFolder() { return test::documentsDir() + QStringLiteral("/rudo_belgeler"); }
QString boxFile(const QString& name) { return test::documentsDir() + u'/' + name + QStringLiteral(".hive"); }

QStringList damagedCopies(const QString& name)
{
    return QDir(test::documentsDir()).entryList({name + QStringLiteral(".hive.corrupt-*")}, QDir::Files);
}

// The installed version line of the data-pack screen.
QString installedVersionLine()
{
    DataPackScreen screen;
    const QLabel* version = screen.findChild<QLabel*>(QStringLiteral("installed-version"));
    return version ? version->text() : QString();
}

// The data server: the manifest and the packs, answered while `online`.
struct Site {
    bool online = true;
    QHash<QByteArray, QByteArray> files;
    test::LocalHttpServer server{[this](const test::HttpRequestSeen& r) {
        test::HttpAnswer answer;
        if (!online || !files.contains(r.target)) {
            answer.status = 404;
            answer.chunks = {"yok"};
            return answer;
        }
        answer.chunks = {files.value(r.target)};
        return answer;
    }};
    QString manifestUrl() const { return server.url(QStringLiteral("/manifest.json")); }
    void publish(const std::string& version, const char* file, const QByteArray& pack)
    {
        files.insert(QByteArray("/") + file, pack);
        files.insert("/manifest.json", manifestOf(version, file, pack));
    }
};

class DamagedDataStartTest : public test::StartupTest {
protected:
    void SetUp() override
    {
        const QString root = test::tempDir() + QStringLiteral("/assets");
        const QByteArray pack = fullPack(kBuiltIn);
        writeFile(root + QStringLiteral("/data/rudo_data_pack.ndjson.gz"), pack);
        writeFile(root + QStringLiteral("/data/manifest.json"), manifestOf(kBuiltIn, "rudo_data_pack.ndjson.gz", pack));
        AssetStore::setRootOverride(root);
    }

    // A new device: empty data folders and keychain.
    static void newDevice(const QString& name)
    {
        const QString root = test::tempDir() + QLatin1Char('/') + name;
        test::useDevice(root);
    }

    // A start until it ended (a built-in pack it installs included), then the
    // document migration it started: a legacy item kept in a draft menu (which
    // no full install touches) moves at its end, after the sweep. A device's
    // first start holds no item (or it would not install the built-in pack),
    // and damage done `whileClosed` may cut the item away: their migration is
    // given a while.
    void start(bool first = false, const std::function<void()>& whileClosed = {}, bool itemCut = false)
    {
        installerShown = false;
        if (!first)
            addLegacyItem();
        if (whileClosed)
            whileClosed();
        installerTexts.clear();
        const ShowScreen show = [this](QWidget* screen) {
            installerShown = installerShown || qobject_cast<DataPackInstallApp*>(screen);
            if (qobject_cast<DataPackInstallApp*>(screen)) {
                for (const char* name : {"repairHeading", "note"})
                    if (const auto* label = screen->findChild<QLabel*>(QLatin1String(name)))
                        installerTexts << label->text();
            }
            m_screen.reset(screen);
            screen->resize(1000, 720);
            screen->show();
        };
        const int migrated = Startup::documentMigrationsFinished();
        m_runs.begin(show);
        ASSERT_TRUE(test::waitFor([&] { return m_runs.ended(); }, 20000));
        ASSERT_TRUE(test::waitFor([&] { return Startup::documentMigrationsFinished() > migrated; }, 20000));
        if (first || itemCut)
            return;
        ASSERT_TRUE(test::waitFor(
            [&] {
                const ContentItem* item = ContentRepository::storedItem(m_legacyId);
                return item && item->fileId;
            },
            20000));
    }
    // The process ends.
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

    // One byte of the box file turned into another while the program is closed.
    static void flipByte(const QString& name, double at)
    {
        SCOPED_TRACE(name.toStdString());
        QFile f(boxFile(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype offset = at == 0 ? 8 : qsizetype(double(bytes.size()) * at);
        ASSERT_LT(offset, bytes.size());
        bytes[offset] = char(~bytes[offset]);
        ASSERT_TRUE(f.seek(0));
        f.write(bytes);
    }

    // Every document item of the pack opens the bytes of `version`.
    static void everyDocumentOpens(const std::string& version)
    {
        for (int i = 0; i < kDocuments; ++i) {
            const ContentItem* item = ContentRepository::storedItem(QStringLiteral("c%1").arg(i));
            ASSERT_NE(item, nullptr) << i;
            ASSERT_TRUE(item->fileId) << i;
            EXPECT_EQ(DocumentStore::bytes(*item->fileId), documentBytes(version, i)) << i;
        }
        EXPECT_EQ(readFile(DocumentStore::materialize(QStringLiteral("b7"), AppPaths::tempDir())),
                  documentBytes(version, 7));
    }

    // The files of the documents folder with the bytes of `version`'s documents.
    static int filesOf(const std::string& version)
    {
        QSet<QByteArray> wanted;
        for (int i = 0; i < kDocuments; ++i)
            wanted.insert(documentBytes(version, i));
        int found = 0;
        const QDir folder(documentsFolder());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            found += wanted.contains(readFile(folder.filePath(name))) ? 1 : 0;
        return found;
    }

    static DataPackService& packs() { return DataPackService::instance(); }

    // A record of the pharmacist's: its box and key.
    struct Own {
        QString box;
        QString key;
    };
    using Snapshot = QHash<QString, std::optional<Record>>; // "box/key" → value

    // The pharmacist's own records, made through the program while it runs:
    // two court cases with their decision documents, a draft menu with two
    // notes and a document, two notes under a pack menu, and the pack's note
    // edited (its earlier text kept as a version).
    static std::vector<Own> makePharmacistRecords()
    {
        std::vector<Own> own;
        const auto ownItem = [&own](const ContentItem& item) {
            own.push_back({kContentBox, item.id});
            if (item.fileId)
                own.push_back({kContentFilesBox, *item.fileId});
        };
        for (int i = 1; i <= 2; ++i) {
            LegalCase legal;
            legal.court = QStringLiteral("Asliye Ceza %1").arg(i);
            legal.caseNo = QStringLiteral("2025/%1").arg(i);
            legal.subject = QStringLiteral("Reçetesiz ilaç satışı");
            const QByteArray decision = QStringLiteral("%PDF-1.4 karar %1").arg(i).toUtf8();
            const QString name = QStringLiteral("karar-%1.pdf").arg(i);
            const ContentItem item = test::runTask(LegalCaseService::save(legal, decision, name, std::nullopt, false));
            ownItem(item);
            for (std::optional<QString> menu = item.menuNodeId; menu;) {
                if (std::none_of(own.begin(), own.end(), [&](const Own& o) { return o.key == *menu; }))
                    own.push_back({kMenuBox, *menu});
                const std::optional<MenuNode> node = MenuRepository::findById(*menu);
                menu = node ? node->parentId : std::nullopt;
            }
        }
        const MenuNode draft = test::runTask(MenuRepository::addNode(std::nullopt, QStringLiteral("Taslağım")));
        test::runTask(MenuRepository::setPublished(draft.id, false));
        own.push_back({kMenuBox, draft.id});
        for (int i = 1; i <= 2; ++i)
            ownItem(test::runTask(ContentRepository::addNote(draft.id, QStringLiteral("Taslak not %1").arg(i),
                                                             QStringLiteral("taslak metin"))));
        const QString document = DocumentStore::put("%PDF-1.4 taslak belge", QStringLiteral("taslak.pdf"));
        ownItem(test::runTask(ContentRepository::addDocument(draft.id, QStringLiteral("Taslak belge"), document,
                                                             QStringLiteral("taslak.pdf"))));
        for (int i = 1; i <= 2; ++i)
            ownItem(test::runTask(ContentRepository::addNote(QStringLiteral("kok"), QStringLiteral("Notum %1").arg(i),
                                                             QStringLiteral("kendi notum"))));
        ContentItem edited = *ContentRepository::storedItem(QStringLiteral("not"));
        edited.noteText = QStringLiteral("Düzelttiğim not: ") + QString(260, QLatin1Char('y'));
        test::runTask(ContentRepository::update(edited));
        own.push_back({kContentBox, edited.id});
        own.push_back({kContentVersionsBox, edited.id});
        return own;
    }

    // The records as the boxes in `folder` hold them, read while the program
    // is closed; a box opened here is cut at its damage as a start would cut
    // it (no hook records it).
    static Snapshot snapshot(const std::vector<Own>& own, const QString& folder)
    {
        BoxStore::setDamageHook({});
        BoxStore::init(folder);
        Snapshot out;
        for (const Own& o : own)
            out.insert(o.box + u'/' + o.key, BoxStore::openBox(o.box)->get(o.key));
        BoxStore::closeAll();
        BoxStore::init(test::documentsDir());
        return out;
    }

    // What the damage alone leaves of the box: a copy of its file opened
    // elsewhere (cut there, as the start will cut it).
    static Snapshot cutByDamage(const std::vector<Own>& own, const QString& box)
    {
        const QString folder = test::tempDir() + QStringLiteral("/nur-hasar-") + box;
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        EXPECT_TRUE(QFile::copy(boxFile(box), folder + u'/' + box + QStringLiteral(".hive")));
        std::vector<Own> inBox;
        for (const Own& o : own)
            if (o.box == box)
                inBox.push_back(o);
        return snapshot(inBox, folder);
    }

    // Every record of the pharmacist's that `expected` names is as it says (a
    // value, or gone); read while the program is closed.
    static void pharmacistRecordsAre(const std::vector<Own>& own, const Snapshot& expected)
    {
        const Snapshot now = snapshot(own, test::documentsDir());
        for (const Own& o : own) {
            const QString key = o.box + u'/' + o.key;
            if (expected.contains(key)) {
                EXPECT_EQ(now.value(key), expected.value(key)) << key.toStdString();
            }
        }
    }

    // Every document of the pharmacist's whose record is kept opens its bytes
    // (while the program runs).
    static void pharmacistDocumentsOpen(const std::vector<Own>& own, const QHash<QString, QByteArray>& documents)
    {
        for (const Own& o : own) {
            if (o.box == kContentFilesBox && documents.contains(o.key)) {
                EXPECT_EQ(DocumentStore::bytes(o.key), documents.value(o.key)) << o.key.toStdString();
            }
        }
    }

    // Waits until the drug list was read (its boxes open after the first screen).
    static void drugsRead()
    {
        ASSERT_TRUE(test::waitFor([] { return PaidDrugRepository::instance().isLoaded(); }, 20000));
    }

    bool installerShown = false;
    // The heading (when shown) and the note of the installer the last start showed.
    QStringList installerTexts;

private:
    // A legacy item whose file lies outside the documents folder, in a draft
    // menu, added while the program is closed.
    void addLegacyItem()
    {
        ++m_starts;
        m_legacyId = QStringLiteral("eski-%1").arg(m_starts);
        const QString path = test::documentsDir() + QStringLiteral("/eski/") + m_legacyId + QStringLiteral(".pdf");
        writeFile(path, "eski belge");
        BoxStore::init(test::documentsDir());
        MenuNode draft;
        draft.id = QStringLiteral("taslak");
        draft.title = QStringLiteral("Taslak");
        draft.isPublished = false;
        BoxStore::openBox(kMenuBox)->put(draft.id, draft.toMap());
        ContentItem item;
        item.id = m_legacyId;
        item.menuNodeId = draft.id;
        item.type = ContentType::document;
        item.title = m_legacyId;
        item.createdAt = QDateTime(QDate(2024, 1, 2), QTime(8, 0));
        item.filePath = path;
        BoxStore::openBox(kContentBox)->put(item.id, item.toMap());
        BoxStore::closeAll();
    }

    std::unique_ptr<QWidget> m_screen;
    test::StartRuns m_runs;
    int m_starts = 0;
    QString m_legacyId;
};

} // namespace

// One byte of the document box flipped (in its first frame, at a quarter, at
// half of the file), or of the content box, on a device on the built-in pack:
// the start cuts the box and keeps the damaged copy, sweeps no document file,
// and installs the built-in pack again at once; every document opens its own
// bytes, and the files of the lost document records stay beside the new ones
// while the damaged copy names them. A torn last write (never confirmed, so
// nothing committed is lost) asks for no install and leaves no copy.
TEST_F(DamagedDataStartTest, ADamagedReferenceBoxLosesNoFileAndTheBuiltInPackBringsEveryDocumentBack)
{
    const auto flip = [](const QString& box, double at) { return [box, at] { flipByte(box, at); }; };
    const auto tear = [] {
        QFile f(boxFile(kContentFilesBox));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\x05\x00", 2); // a last write that ends inside its length
    };
    const struct {
        const char* name;
        QString box;
        std::function<void()> damage;
        bool installs;
        int files;
        bool legacyItemCut = false; // it lay after the damage
    } cases[] = {
        {"documents, first frame", kContentFilesBox, flip(kContentFilesBox, 0), true, 2 * kDocuments},
        {"documents, a quarter in", kContentFilesBox, flip(kContentFilesBox, 0.25), true, 2 * kDocuments},
        {"documents, half way", kContentFilesBox, flip(kContentFilesBox, 0.5), true, 2 * kDocuments},
        {"content items, half way", kContentBox, flip(kContentBox, 0.5), true, kDocuments, true},
        {"documents, a torn last write", kContentFilesBox, tear, false, kDocuments},
    };
    int device = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newDevice(QStringLiteral("hasar-%1").arg(++device));
        start(true);
        ASSERT_TRUE(installerShown);
        ASSERT_EQ(packs().installedVersion(), QString::fromLatin1(kBuiltIn));
        ASSERT_EQ(filesOf(kBuiltIn), kDocuments);
        stop();

        start(false, c.damage, c.legacyItemCut);
        ASSERT_EQ(damagedCopies(c.box).size(), c.installs ? 1 : 0);
        EXPECT_EQ(installerShown, c.installs);
        EXPECT_FALSE(packs().installIncomplete());
        EXPECT_EQ(packs().installedVersion(), QString::fromLatin1(kBuiltIn));
        everyDocumentOpens(kBuiltIn);
        EXPECT_EQ(filesOf(kBuiltIn), c.files);

        // The next start installs nothing and sweeps nothing.
        restart();
        EXPECT_FALSE(installerShown);
        everyDocumentOpens(kBuiltIn);
        EXPECT_EQ(filesOf(kBuiltIn), c.files);
        stop();
    }
}

// The same damage on a device whose installed pack is newer than the built-in
// one, alone or with the drug list's meta damaged too (found after the first
// screen, when the drug list is read): the start does not go back to the
// built-in pack; the installed data shows no version (a full pack is due),
// offline too, and the automatic update installs the full pack again as soon
// as the data server answers. The home screen tells once, at the first start
// after the damage was recorded, which file was damaged, where its copy is,
// that personal records, şerhs and favourites were not touched, and that the
// data may be incomplete until a full pack at least as new as the installed
// one is installed (and where); a file found damaged later is told at the
// next start. Once the full pack is installed the repair is told once.
TEST_F(DamagedDataStartTest, ADamagedBoxOfANewerPackWaitsForThatPackAndLosesNothingMeanwhile)
{
    const std::string version = "2027.01.01";
    const auto fileLines = [](const QStringList& boxes) {
        QString lines;
        for (const QString& box : boxes) {
            const QStringList copies = damagedCopies(box);
            EXPECT_EQ(copies.size(), 1) << box.toStdString();
            lines += QStringLiteral("\nBozuk dosya: ") + dataBoxTitle(box).value_or(box) + QStringLiteral(" (") + box
                     + QStringLiteral(".hive). Bozuk hâli silinmedi, kopyası saklanıyor: ")
                     + maskHomeDir(test::documentsDir() + u'/' + copies.value(0)) + u'.';
        }
        return lines;
    };
    const auto found = [](const QStringList& boxes) {
        return boxes.size() == 1 ? QStringLiteral("Bozuk bir referans veri dosyası bulundu")
                                 : QStringLiteral("Bozuk referans veri dosyaları bulundu");
    };
    const QString untouched = QStringLiteral(" Kişisel kayıtlarınıza, şerhlerinize ve favorilerinize dokunulmadı.");
    const auto waitText = [&](const QStringList& boxes) {
        return found(boxes)
               + QStringLiteral(". Son kurulan sürümün (2027.01.01) ya da daha yeni bir sürümün tam veri paketi "
                                "kurulana kadar veriler eksik olabilir.")
               + untouched + fileLines(boxes)
               + QStringLiteral("\nİnternet bağlantısı olduğunda otomatik güncelleme tam paketi kurar; Ayarlar ve "
                                "Yetkilendirme > Veri Paketi ekranından da kurabilirsiniz.");
    };
    const auto repairedText = [&](const QStringList& boxes) {
        return found(boxes) + QStringLiteral("; veriler yeniden kuruldu.") + untouched + fileLines(boxes);
    };
    // The notice the home screen of this start shows (taken once).
    const auto homeNotice = [](const QString& screenshot = {}) {
        std::unique_ptr<QWidget> root(buildRootView());
        auto* shell = qobject_cast<AppShell*>(root.get());
        EXPECT_NE(shell, nullptr);
        if (!shell)
            return QString();
        if (!screenshot.isEmpty()) {
            root->resize(1280, 800);
            root->show();
            test::saveScreenshot(root.get(), screenshot);
        }
        return shell->persistentNotice();
    };

    const struct {
        const char* name;
        QStringList boxes;
    } cases[] = {
        {"the documents", {kContentFilesBox}},
        {"the documents and the drug list's meta", {kContentFilesBox, kPaidDrugMetaBox}},
    };
    int device = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        site.publish(version, "tam.gz", fullPack(version));
        newDevice(QStringLiteral("yeni-paket-%1").arg(++device));
        start(true);
        test::runTask(packs().downloadAndInstall(
            site.manifestUrl(), DataPackManifest::parse(QString::fromUtf8(site.files["/manifest.json"]))));
        packs().setRemoteManifestUrl(site.manifestUrl());
        ASSERT_EQ(packs().installedVersion(), QString::fromStdString(version));
        drugsRead();
        stop();

        site.online = false;
        start(false, [&] {
            flipByte(kContentFilesBox, 0.5);
            if (c.boxes.contains(kPaidDrugMetaBox))
                flipByte(kPaidDrugMetaBox, 0);
        });
        drugsRead();
        EXPECT_FALSE(installerShown);
        EXPECT_TRUE(packs().installIncomplete());
        EXPECT_EQ(packs().damagedBoxes(), c.boxes);
        EXPECT_FALSE(packs().installedVersion());
        // The items of the installed pack are still there, and every file.
        EXPECT_NE(ContentRepository::storedItem(QStringLiteral("c99")), nullptr);
        EXPECT_EQ(filesOf(version), kDocuments);
        // The drug list's meta, found damaged after the first screen (before
        // the home screen here), is told with the documents.
        EXPECT_EQ(homeNotice(QStringLiteral("damaged_start_wait_notice_%1").arg(device)), waitText(c.boxes));

        // Told once.
        restart();
        EXPECT_FALSE(installerShown);
        EXPECT_EQ(homeNotice(), QString());
        EXPECT_EQ(installedVersionLine(),
                  c.boxes.size() == 1
                      ? QStringLiteral("Sürüm: — (bir veri dosyası bozuk bulundu; veriler eksik olabilir)")
                      : QStringLiteral("Sürüm: — (2 veri dosyası bozuk bulundu; veriler eksik olabilir)"));

        site.online = true;
        restart();
        EXPECT_FALSE(installerShown);
        ASSERT_TRUE(test::waitFor([&] { return packs().installedVersion().has_value(); }, 20000));
        EXPECT_EQ(packs().installedVersion(), QString::fromStdString(version));
        EXPECT_FALSE(packs().installDamaged());
        everyDocumentOpens(version);
        ASSERT_TRUE(test::waitFor([] { return !packs().isBusy(); }, 20000));

        // The next start tells the repair, once.
        restart();
        EXPECT_EQ(homeNotice(QStringLiteral("damaged_start_repaired_notice_%1").arg(device)), repairedText(c.boxes));
        restart();
        EXPECT_EQ(homeNotice(), QString());
        stop();
    }
}

// A pack refused before it writes anything (a document id the store refuses):
// the installed version and its data stay as they were, and neither the next
// start nor the automatic update's retry of the same pack changes them.
TEST_F(DamagedDataStartTest, APackRefusedBeforeItsFirstWriteLeavesTheInstalledDataAsItWas)
{
    const std::string v1 = "2027.01.01";
    const std::string v2 = "2027.02.01";
    for (const char* badId : {"a~1", ".a"}) {
        SCOPED_TRACE(badId);
        Site site;
        site.publish(v1, "v1.gz", fullPack(v1));
        newDevice(QStringLiteral("reddedilen-%1").arg(QLatin1String(badId) == QLatin1String(".a") ? 2 : 1));
        start(true);
        test::runTask(packs().downloadAndInstall(
            site.manifestUrl(), DataPackManifest::parse(QString::fromUtf8(site.files["/manifest.json"]))));
        ASSERT_EQ(packs().installedVersion(), QString::fromStdString(v1));

        site.publish(v2, "v2.gz", fullPack(v2, badId));
        const DataPackManifest refused = DataPackManifest::parse(QString::fromUtf8(site.files["/manifest.json"]));
        try {
            test::runTask(packs().downloadAndInstall(site.manifestUrl(), refused));
            ADD_FAILURE() << "installed";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Veri paketi bozuk: geçersiz belge kimliği."));
        }
        EXPECT_FALSE(packs().installIncomplete());
        EXPECT_EQ(packs().installedVersion(), QString::fromStdString(v1));
        packs().setRemoteManifestUrl(site.manifestUrl());

        // The next start keeps v1; its automatic update tries v2 again, which
        // is refused again; and the start after it keeps v1 too.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            restart();
            EXPECT_FALSE(installerShown);
            ASSERT_TRUE(test::waitFor(
                [] {
                    return BoxStore::box(kDataPackMetaBox)->containsKey(DataPackAutoUpdate::kAttemptAtKey)
                           && !DataPackAutoUpdate::instance().installing() && !packs().isBusy();
                },
                20000));
            EXPECT_FALSE(packs().installIncomplete());
            EXPECT_EQ(packs().installedVersion(), QString::fromStdString(v1));
            everyDocumentOpens(v1);
            EXPECT_EQ(filesOf(v1), kDocuments);
        }
        stop();
    }
}

// A byte flipped in the middle of one reference or drug box of a device on
// the built-in pack that holds the pharmacist's own records: the start (the
// second one for the drug boxes, which are read after the first screen)
// installs the built-in pack again. It brings back what the pack holds and
// changes no record of the pharmacist's that the damage left: court cases and
// their decision documents, a draft menu with its notes and document, own
// notes under a pack menu, an edited pack note and its versions.
TEST_F(DamagedDataStartTest, AReinstallAfterDamageKeepsThePharmacistsRecords)
{
    const struct {
        QString box;
        bool readAfterFirstScreen;
    } cases[] = {{kMenuBox, false},         {kContentBox, false},         {kCodeListBox, false},
                 {kContentFilesBox, false}, {kContentVersionsBox, false}, {kPaidDrugsBox, true},
                 {kPaidDrugMetaBox, true}};
    int device = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        newDevice(QStringLiteral("eczaci-%1").arg(++device));
        start(true);
        ASSERT_TRUE(installerShown);
        const std::vector<Own> own = makePharmacistRecords();
        QHash<QString, QByteArray> documents;
        for (const Own& o : own)
            if (o.box == kContentFilesBox)
                documents.insert(o.key, DocumentStore::bytes(o.key).value_or(QByteArray()));
        drugsRead();
        stop();

        Snapshot expected = snapshot(own, test::documentsDir());
        const QString packNote = kContentBox + QStringLiteral("/not");
        start(
            false,
            [&] {
                flipByte(c.box, 0.5);
                const Snapshot left = cutByDamage(own, c.box);
                for (auto it = left.begin(); it != left.end(); ++it)
                    expected[it.key()] = it.value();
                // The pack's note, when the damage took it, comes back from the pack.
                if (left.contains(packNote) && !left.value(packNote))
                    expected.remove(packNote);
            },
            c.box == kContentBox);
        if (c.readAfterFirstScreen) {
            drugsRead();
            EXPECT_TRUE(packs().installIncomplete());
            restart();
        }
        EXPECT_TRUE(installerShown);
        EXPECT_FALSE(packs().installIncomplete());
        EXPECT_EQ(packs().installedVersion(), QString::fromLatin1(kBuiltIn));
        everyDocumentOpens(kBuiltIn);
        for (const Own& o : own)
            if (o.box == kContentFilesBox && !expected.value(kContentFilesBox + u'/' + o.key))
                documents.remove(o.key); // the damage took its record
        pharmacistDocumentsOpen(own, documents);
        stop();
        pharmacistRecordsAre(own, expected);
    }
}

namespace {

// An extra pack for `root`: a menu under it with the notes "<id>-not-1" and "<id>-not-2".
QByteArray extraPack(const std::string& id, const std::string& root)
{
    PackWriter w;
    w.header({{"format", "rudo-data-pack"},
              {"version", "e1"},
              {"extra", {{"id", id}, {"root", root}}},
              {"counts", {{"menus", 1}, {"contents", 2}, {"drugs", 0}, {"codes", 0}}}});
    w.record("m", {{"id", id + "-alt"}, {"title", "Alt"}, {"parentId", root}, {"sortOrder", 0}, {"isPublished", true}});
    for (const char* n : {"-not-1", "-not-2"})
        w.record("c", {{"id", id + n}, {"menuNodeId", id + "-alt"}, {"type", "note"}, {"title", "Ek not"}});
    return w.finish();
}

Json extraEntry(const char* id, const char* title, const char* root, const QByteArray& pack, bool bundled)
{
    return {{"id", id},
            {"title", title},
            {"file", std::string(id) + ".gz"},
            {"bytes", pack.size()},
            {"sha256", packSha(pack)},
            {"root", root},
            {"version", "e1"},
            {"bundled", bundled}};
}

} // namespace

// A byte flipped in the middle of content_items, of menu_nodes or of both, on
// a device on the built-in pack with an extra the application carries and one
// downloaded from the data server, whose records the damage took. The start
// says on its installer that a damaged reference file was found and is
// installed again, brings the carried extra back with the main pack, and then
// tells once which file was damaged, where its copy is, that personal records,
// şerhs and favourites were not touched, and that the downloaded extra must
// be installed again. The next start tells nothing.
TEST_F(DamagedDataStartTest, ARepairBringsTheCarriedExtraBackAndIsToldOnce)
{
    const QString assets = test::tempDir() + QStringLiteral("/assets/data/");
    const QByteArray main = fullPack(kBuiltIn, std::nullopt, {"ek-kok", "indir-kok"});
    const QByteArray carried = extraPack("ek", "ek-kok");
    const QByteArray downloaded = extraPack("indir", "indir-kok");
    Json manifest = Json::parse(manifestOf(kBuiltIn, "rudo_data_pack.ndjson.gz", main).toStdString());
    manifest["extras"] = Json::array({extraEntry("ek", "Eczane Ek Paketi", "ek-kok", carried, true),
                                      extraEntry("indir", "İndirilen Ek Paket", "indir-kok", downloaded, false)});
    writeFile(assets + QStringLiteral("rudo_data_pack.ndjson.gz"), main);
    writeFile(assets + QStringLiteral("manifest.json"), QByteArray::fromStdString(manifest.dump()));
    writeFile(assets + QStringLiteral("ek.gz"), carried);
    Site site;
    site.files.insert("/manifest.json", QByteArray::fromStdString(manifest.dump()));
    site.files.insert("/indir.gz", downloaded);

    const struct {
        const char* name;
        QStringList boxes;
    } cases[] = {
        {"content items", {kContentBox}},
        {"menus", {kMenuBox}},
        {"both", {kMenuBox, kContentBox}},
    };
    int device = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newDevice(QStringLiteral("onarim-%1").arg(++device));
        start(true);
        ASSERT_TRUE(installerShown);
        const auto extra = [](const char* id) {
            for (const DataPackExtra& e : packs().bundledExtras())
                if (e.id == QLatin1String(id))
                    return e;
            ADD_FAILURE() << id;
            return DataPackExtra{};
        };
        test::runTask(packs().installExtraBundled(extra("ek")));
        test::runTask(packs().installExtraRemote(site.manifestUrl(), extra("indir")));
        ASSERT_TRUE(packs().isExtraInstalled(extra("ek")));
        ASSERT_TRUE(packs().isExtraInstalled(extra("indir")));
        stop();

        start(
            false,
            [&] {
                for (const QString& box : c.boxes) {
                    flipByte(box, 0.5);
                    // The damage takes the extras' records.
                    const std::vector<Own> extraRecords{{kMenuBox, QStringLiteral("ek-alt")},
                                                        {kContentBox, QStringLiteral("ek-not-2")}};
                    for (const auto& [key, value] : cutByDamage(extraRecords, box).asKeyValueRange())
                        EXPECT_FALSE(value) << key.toStdString();
                }
            },
            c.boxes.contains(kContentBox));
        ASSERT_TRUE(installerShown);
        ASSERT_EQ(installerTexts.size(), 2);
        EXPECT_EQ(installerTexts[0], c.boxes.size() == 1
                                         ? QStringLiteral("Bozuk bir referans veri dosyası bulundu; veriler yeniden "
                                                          "kuruluyor.")
                                         : QStringLiteral("Bozuk referans veri dosyaları bulundu; veriler yeniden "
                                                          "kuruluyor."));
        for (const QString& box : c.boxes)
            EXPECT_TRUE(installerTexts[1].contains(box + QStringLiteral(".hive"))) << installerTexts[1].toStdString();
        EXPECT_FALSE(packs().installIncomplete());
        everyDocumentOpens(kBuiltIn);
        // The carried extra is back with its notes; the downloaded one waits.
        EXPECT_TRUE(packs().isExtraInstalled(extra("ek")));
        for (const char* id : {"ek-not-1", "ek-not-2"})
            EXPECT_NE(ContentRepository::storedItem(QLatin1String(id)), nullptr) << id;
        EXPECT_TRUE(packs().extraInstallIncomplete(extra("indir")));

        {
            std::unique_ptr<QWidget> root(buildRootView());
            auto* shell = qobject_cast<AppShell*>(root.get());
            ASSERT_NE(shell, nullptr);
            const QString notice = shell->persistentNotice();
            for (const QString& box : c.boxes) {
                const QStringList copies = damagedCopies(box);
                ASSERT_EQ(copies.size(), 1);
                const QString file = box + QStringLiteral(".hive");
                EXPECT_TRUE(notice.contains(QStringLiteral("Bozuk dosya: ") + *dataBoxTitle(box) + QStringLiteral(" (")
                                            + file + QStringLiteral("). Bozuk hâli silinmedi, kopyası saklanıyor: ")
                                            + maskHomeDir(test::documentsDir() + u'/' + copies[0]) + u'.'))
                    << notice.toStdString();
            }
            for (const char* sentence :
                 {"Kişisel kayıtlarınıza, şerhlerinize ve favorilerinize dokunulmadı.",
                  "«Eczane Ek Paketi» ek paketi de yeniden kuruldu.",
                  "«İndirilen Ek Paket» ek paketi internetten indirildiği için yeniden kurulamadı; kayıtları eksik "
                  "olabilir. Ayarlar ve Yetkilendirme > Veri Paketi ekranında «Kur» ile yeniden indirip kurun."})
                EXPECT_TRUE(notice.contains(QString::fromUtf8(sentence))) << sentence;
            root->resize(1000, 720);
            root->show();
            test::saveScreenshot(root.get(), QStringLiteral("damaged_start_repair_notice_%1").arg(device));
        }

        // Told once: the next start installs nothing and says nothing of it.
        restart();
        EXPECT_FALSE(installerShown);
        {
            std::unique_ptr<QWidget> root(buildRootView());
            EXPECT_EQ(qobject_cast<AppShell*>(root.get())->persistentNotice(), QString());
        }
        stop();
    }
}

// The damage of a box of the installed data is on the disk before the box is
// cut short: a start killed between the cut and its record would otherwise
// leave the data cut and shown as whole. The mark reaches the disk after the
// damaged copy and before the cut box file (and the extras' marks with it).
TEST_F(DamagedDataStartTest, TheDamageIsRecordedOnTheDiskBeforeTheBoxIsCut)
{
    for (const QString& box : {kMenuBox, kContentBox, kContentFilesBox}) {
        SCOPED_TRACE(box.toStdString());
        newDevice(QStringLiteral("kesik-") + box);
        start(true);
        stop();
        test::SyncRecorder recorder;
        start(
            false,
            [&] {
                flipByte(box, 0.5);
                recorder.syncs.clear();
            },
            box == kContentBox);
        const QString file = box + QStringLiteral(".hive");
        const qsizetype copy = recorder.syncs.indexOf(
            QRegularExpression(QRegularExpression::escape(file) + QStringLiteral("\\.corrupt-.*")));
        const qsizetype mark = recorder.syncs.indexOf(QStringLiteral("data_pack_meta.hive"), copy);
        const qsizetype cut = recorder.syncs.indexOf(file, copy);
        ASSERT_GE(copy, 0) << recorder.syncs.join(u' ').toStdString();
        ASSERT_GE(mark, 0) << recorder.syncs.join(u' ').toStdString();
        EXPECT_LT(mark, cut) << recorder.syncs.join(u' ').toStdString();
        stop();
    }
}

namespace {

// A pack of `version` that fails after its first write: 500 more items than
// the pack of the same version, so that batches are written before the
// failure; without the note "not".
QByteArray failingPack(const std::string& version, const std::string& from, const char* how)
{
    const std::string kind = how;
    PackWriter::Options options;
    options.cutShort = kind == "gzip";
    PackWriter w(options);
    const int extra = 500;
    const int contents = kDocuments + extra + (kind == "sayilar" ? 1 : 0);
    if (kind == "fark") {
        w.header({{"format", "rudo-data-pack-delta"},
                  {"from", from},
                  {"version", version},
                  {"deletes", 0},
                  {"result", {{"menus", 999}}},
                  {"counts", {{"menus", 0}, {"contents", extra}, {"drugs", 0}, {"codes", 0}, {"files", 0}}}});
    } else {
        w.header({{"format", "rudo-data-pack"},
                  {"version", version},
                  {"counts", {{"menus", 1}, {"contents", contents}, {"drugs", 0}, {"codes", 0}}}});
        writeDocumentItems(w);
    }
    for (int i = 0; i < extra; ++i) {
        w.record("c",
                 {{"id", numbered("y", i)}, {"menuNodeId", "kok"}, {"type", "note"}, {"title", numbered("Y ", i)}});
        if (kind == "satir" && i == extra - 50)
            w.line("{bozuk");
    }
    return w.finish();
}

} // namespace

// A newer pack installed from the data server and the pharmacist's records,
// then a newer pack that fails after its first write (its numbers do not
// agree at its end, a bad line in its middle, its gzip stream cut short, a
// delta failing its result check with no full pack to fall back on). Its
// failure says what is true: the next start, offline, installs no older pack
// and offers none as newer, keeps every item and every record of the
// pharmacist's, and says the data may be incomplete; once the data server
// answers, the automatic update installs the full pack and keeps the
// pharmacist's records, its edit of a pack note too.
TEST_F(DamagedDataStartTest, AFailedInstallIsNeverRedoneFromAnOlderPackAndKeepsThePharmacistsRecords)
{
    const std::string v1 = "2027.01.01";
    const std::string v2 = "2027.02.01";
    const struct {
        const char* how;
        const char* message;
    } cases[] = {
        {"sayilar", "Veri paketi eksik: kayıt sayıları başlıkla uyuşmuyor; hiçbir kayıt silinmedi."},
        {"satir", "Veri paketi bozuk: geçersiz satır."},
        {"gzip", nullptr},
        {"fark", nullptr},
    };
    int device = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Site site;
        site.publish(v1, "v1.gz", fullPack(v1));
        newDevice(QStringLiteral("yarim-%1").arg(++device));
        start(true);
        test::runTask(packs().downloadAndInstall(
            site.manifestUrl(), DataPackManifest::parse(QString::fromUtf8(site.files["/manifest.json"]))));
        packs().setRemoteManifestUrl(site.manifestUrl());
        ASSERT_EQ(packs().installedVersion(), QString::fromStdString(v1));
        const std::vector<Own> own = makePharmacistRecords();
        drugsRead();
        stop();
        const Snapshot before = snapshot(own, test::documentsDir());

        // The failing pack, installed as the pharmacist would from the screen.
        restart();
        const QByteArray bad = failingPack(v2, v1, c.how);
        DataPackManifest manifest;
        if (QLatin1String(c.how) == QLatin1String("fark")) {
            site.files.insert("/fark.gz", bad);
            const Json m = {
                {"format", "rudo-data-pack-manifest"},
                {"version", v2},
                {"file", "yok.gz"},
                {"bytes", 100 * bad.size()},
                {"sha256", packSha(bad)},
                {"deltas", {{{"from", v1}, {"file", "fark.gz"}, {"bytes", bad.size()}, {"sha256", packSha(bad)}}}}};
            manifest = DataPackManifest::parse(QString::fromStdString(m.dump()));
        } else {
            site.publish(v2, "v2.gz", bad);
            manifest = DataPackManifest::parse(QString::fromUtf8(site.files["/manifest.json"]));
        }
        QString failure;
        try {
            test::runTask(packs().downloadAndInstall(site.manifestUrl(), manifest));
        } catch (const AppError& e) {
            failure = e.message();
        }
        ASSERT_FALSE(failure.isEmpty());
        if (c.message) {
            EXPECT_EQ(failure, QString::fromUtf8(c.message));
        }
        EXPECT_TRUE(packs().installIncomplete());
        stop();

        // Offline: nothing older replaces the data, and nothing is lost.
        site.online = false;
        start();
        EXPECT_FALSE(installerShown);
        EXPECT_TRUE(packs().installIncomplete());
        EXPECT_FALSE(packs().newerBundledManifest());
        EXPECT_EQ(packs().recordedVersion(), QString::fromStdString(v1));
        for (int i = 0; i < kDocuments; ++i)
            EXPECT_NE(ContentRepository::storedItem(QStringLiteral("c%1").arg(i)), nullptr) << i;
        {
            DataPackScreen screen;
            const QLabel* version = screen.findChild<QLabel*>(QStringLiteral("installed-version"));
            ASSERT_NE(version, nullptr);
            EXPECT_EQ(version->text(), QStringLiteral("Sürüm: — (kurulum yarım kaldı; veriler eksik olabilir)"));
        }
        stop();
        pharmacistRecordsAre(own, before);

        // The data server answers with a good full pack of that version.
        site.online = true;
        site.publish(v2, "v2-tam.gz", fullPack(v2));
        start();
        ASSERT_TRUE(test::waitFor([&] { return packs().installedVersion().has_value(); }, 20000));
        EXPECT_EQ(packs().installedVersion(), QString::fromStdString(v2));
        everyDocumentOpens(v2);
        EXPECT_EQ(ContentRepository::storedItem(QStringLiteral("y0")), nullptr);
        stop();
        pharmacistRecordsAre(own, before);
    }
}

// Legacy items whose files lie in the documents folder itself: the start
// moves every one into the document store and leaves the files where they
// are, at that start and at the next ones, also once be_settings lost the
// names of those files.
TEST_F(DamagedDataStartTest, LegacyFilesInTheDocumentsFolderAllMoveAndStay)
{
    newDevice(QStringLiteral("eski-belgeler"));
    BoxStore::init(test::documentsDir());
    const auto contents = BoxStore::openBox(kContentBox);
    const auto menus = BoxStore::openBox(kMenuBox);
    MenuNode menu;
    menu.id = QStringLiteral("eski-menu");
    menu.title = QStringLiteral("Eski belgeler");
    menu.isPublished = false;
    menus->put(menu.id, menu.toMap());
    for (int i = 0; i < kDocuments; ++i) {
        const QString path = documentsFolder() + QStringLiteral("/eski-belge-%1.pdf").arg(i);
        writeFile(path, documentBytes("eski", i));
        ContentItem item;
        item.id = QStringLiteral("e%1").arg(i);
        item.menuNodeId = menu.id;
        item.type = ContentType::document;
        item.title = item.id;
        item.createdAt = QDateTime(QDate(2024, 1, 2), QTime(8, 0));
        item.filePath = path;
        contents->put(item.id, item.toMap());
    }
    BoxStore::closeAll();

    // The third start finds be_settings damaged from its first frame on: the
    // names of the moved files it kept are gone, and the files still stay.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        if (run == 0) {
            start();
        } else if (run == 1) {
            restart();
        } else {
            stop();
            start(false, [] { flipByte(kSettingsBox, 0); });
            EXPECT_EQ(damagedCopies(kSettingsBox).size(), 1);
        }
        for (int i = 0; i < kDocuments; ++i) {
            const ContentItem* item = ContentRepository::storedItem(QStringLiteral("e%1").arg(i));
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->fileId) << i;
            EXPECT_FALSE(item->filePath) << i;
            EXPECT_EQ(DocumentStore::bytes(*item->fileId), documentBytes("eski", i)) << i;
            EXPECT_EQ(readFile(documentsFolder() + QStringLiteral("/eski-belge-%1.pdf").arg(i)),
                      documentBytes("eski", i));
        }
    }
    stop();
}

namespace {

// A delta from `from` adding the note "yeni" under "kok", with the numbers the
// data of a full pack of `from` (and the legacy items of the starts, in their
// draft menu) gives after it.
QByteArray noteDelta(const std::string& from, const std::string& version)
{
    PackWriter w;
    w.header({{"format", "rudo-data-pack-delta"},
              {"from", from},
              {"version", version},
              {"deletes", 0},
              {"result", {{"menus", 1}, {"contents", kDocuments + 2}, {"codes", 1}, {"drugs", 1}}},
              {"counts", {{"menus", 0}, {"contents", 1}, {"drugs", 0}, {"codes", 0}, {"files", 0}}}});
    w.record("c", {{"id", "yeni"}, {"menuNodeId", "kok"}, {"type", "note"}, {"title", "Yeni"}});
    return w.finish();
}

// The manifest of a full pack of `version` (which may be missing) with a
// delta from `from`.
QByteArray manifestWithDelta(const std::string& version, const QByteArray& full, const std::string& from,
                             const QByteArray& delta)
{
    const Json m = {
        {"format", "rudo-data-pack-manifest"},
        {"version", version},
        {"file", "tam.gz"},
        {"bytes", full.size()},
        {"sha256", packSha(full)},
        {"deltas", {{{"from", from}, {"file", "fark.gz"}, {"bytes", delta.size()}, {"sha256", packSha(delta)}}}}};
    return QByteArray::fromStdString(m.dump());
}

} // namespace

// One byte of the drug list's meta flipped on a device on a pack of the data
// server, which now offers a delta to its next version. Whether the start or
// the delta's install finds the damage, the delta is not put over what the
// damage left and no version is shown over it: the update installs the full
// pack, keeping the pharmacist's note, and the meta comes back. Without the
// full pack the damage stays known over the offline start, and the next
// update (a day later) is the full pack.
TEST_F(DamagedDataStartTest, DamageFoundDuringTheAutomaticUpdateStaysKnownUntilTheFullPackIsInstalled)
{
    const std::string v1 = "2027.01.01";
    const std::string v2 = "2027.02.01";
    const QByteArray full = fullPack(v2);
    const QByteArray delta = noteDelta(v1, v2);
    const auto updateEnded = [] {
        return BoxStore::box(kDataPackMetaBox)->containsKey(DataPackAutoUpdate::kAttemptAtKey)
               && !DataPackAutoUpdate::instance().installing() && !packs().isBusy();
    };
    for (const bool fullServed : {true, false}) {
        SCOPED_TRACE(fullServed ? "the full pack served" : "the full pack missing at first");
        Site site;
        site.publish(v1, "v1.gz", fullPack(v1));
        newDevice(QStringLiteral("fark-%1").arg(fullServed ? 1 : 2));
        start(true);
        test::runTask(packs().downloadAndInstall(
            site.manifestUrl(), DataPackManifest::parse(QString::fromUtf8(site.files["/manifest.json"]))));
        packs().setRemoteManifestUrl(site.manifestUrl());
        const QString own = test::runTask(ContentRepository::addNote(QStringLiteral("kok"), QStringLiteral("Notum"),
                                                                     QStringLiteral("x")))
                                .id;
        drugsRead();
        stop();

        site.files.insert("/fark.gz", delta);
        if (fullServed)
            site.files.insert("/tam.gz", full);
        site.files.insert("/manifest.json", manifestWithDelta(v2, full, v1, delta));
        start(false, [] { flipByte(kPaidDrugMetaBox, 0); });
        ASSERT_TRUE(test::waitFor(updateEnded, 20000));
        EXPECT_EQ(damagedCopies(kPaidDrugMetaBox).size(), 1);
        EXPECT_EQ(ContentRepository::storedItem(QStringLiteral("yeni")), nullptr); // no delta over the damage
        if (!fullServed) {
            EXPECT_TRUE(packs().installIncomplete());
            EXPECT_EQ(packs().installDamaged(), kPaidDrugMetaBox);
            EXPECT_EQ(packs().recordedVersion(), QString::fromStdString(v1));
            EXPECT_EQ(installedVersionLine(),
                      QStringLiteral("Sürüm: — (bir veri dosyası bozuk bulundu; veriler eksik olabilir)"));
            stop();

            // Offline: the damage stays known.
            site.online = false;
            start();
            EXPECT_FALSE(installerShown);
            EXPECT_EQ(packs().installDamaged(), kPaidDrugMetaBox);
            stop();

            // A day later the data server has the full pack.
            site.online = true;
            site.files.insert("/tam.gz", full);
            TrClock::setNow(QDateTime::currentDateTime().addDays(1).addSecs(3600));
            start();
            ASSERT_TRUE(test::waitFor([] { return packs().installedVersion().has_value(); }, 20000));
        }
        EXPECT_FALSE(packs().installIncomplete());
        EXPECT_FALSE(packs().installDamaged());
        EXPECT_EQ(packs().installedVersion(), QString::fromStdString(v2));
        EXPECT_EQ(installedVersionLine(), QStringLiteral("Sürüm: ") + QString::fromStdString(v2));
        EXPECT_EQ(BoxStore::box(kPaidDrugMetaBox)->get(QStringLiteral("meta")), (Json{{"updatedAt", v2}}));
        everyDocumentOpens(v2);
        EXPECT_NE(ContentRepository::storedItem(own), nullptr);
        stop();

        // The next start tells what happened, also when the update found the
        // damage and repaired it in one run.
        start();
        {
            std::unique_ptr<QWidget> root(buildRootView());
            const QString notice = qobject_cast<AppShell*>(root.get())->persistentNotice();
            EXPECT_TRUE(notice.startsWith(QStringLiteral("Bozuk bir referans veri dosyası bulundu; veriler yeniden "
                                                         "kuruldu. Kişisel kayıtlarınıza, şerhlerinize ve "
                                                         "favorilerinize dokunulmadı.")))
                << notice.toStdString();
            EXPECT_TRUE(notice.contains(QStringLiteral("Bozuk dosya: İlaç veritabanının sürüm bilgisi "
                                                       "(paid_drug_meta.hive). Bozuk hâli silinmedi")))
                << notice.toStdString();
        }
        stop();
        TrClock::setNow(QDateTime());
    }
}

// A full backup taken on a pack of the data server, restored on a device on
// the built-in pack (older than the restored records) or on a newer pack: no
// version is shown over the restored records, the built-in pack never
// installs itself over them (offline too), and once the data server answers
// the automatic update installs its full pack, the pharmacist's note kept and
// every document the pack's own.
TEST_F(DamagedDataStartTest, ARestoreOfAnotherPacksRecordsWaitsForAFullPackAtLeastAsNewAsThem)
{
    const std::string v1 = "2027.01.01";
    const std::string v3 = "2027.03.01";
    const QString restoredLine = QStringLiteral("Sürüm: — (yedekten geri yüklendi; veriler eksik olabilir)");
    for (const bool newerDevice : {false, true}) {
        SCOPED_TRACE(newerDevice ? "over a newer pack" : "over the built-in pack");
        const QString tag = QString::number(newerDevice ? 2 : 1);
        Site site;
        site.publish(v1, "v1.gz", fullPack(v1));
        newDevice(QStringLiteral("yedek-kaynak-") + tag);
        start(true);
        test::runTask(packs().downloadAndInstall(
            site.manifestUrl(), DataPackManifest::parse(QString::fromUtf8(site.files["/manifest.json"]))));
        const QString own = test::runTask(ContentRepository::addNote(QStringLiteral("kok"), QStringLiteral("Notum"),
                                                                     QStringLiteral("x")))
                                .id;
        const QString backup = test::tempDir() + QStringLiteral("/yedek-") + tag + QStringLiteral(".zip");
        test::runTask(buildBackupFile(backup, std::nullopt, BackupScope::full));
        stop();

        newDevice(QStringLiteral("yedek-hedef-") + tag);
        start(true);
        ASSERT_TRUE(installerShown);
        if (newerDevice) {
            site.publish(v3, "v3.gz", fullPack(v3));
            test::runTask(packs().downloadAndInstall(
                site.manifestUrl(), DataPackManifest::parse(QString::fromUtf8(site.files["/manifest.json"]))));
        }
        packs().setRemoteManifestUrl(site.manifestUrl());
        drugsRead();
        test::runTask(restoreFromBackupFile(backup, std::nullopt));
        EXPECT_EQ(installedVersionLine(), restoredLine);
        EXPECT_EQ(packs().recordedVersion(), QString::fromStdString(v1));
        EXPECT_NE(ContentRepository::storedItem(own), nullptr);
        stop();

        site.online = false;
        start();
        EXPECT_FALSE(installerShown);
        EXPECT_TRUE(packs().installRestored());
        EXPECT_FALSE(packs().newerBundledManifest());
        EXPECT_EQ(installedVersionLine(), restoredLine);
        stop();

        site.online = true;
        site.publish(v3, "v3.gz", fullPack(v3));
        start();
        ASSERT_TRUE(test::waitFor([] { return packs().installedVersion().has_value(); }, 20000));
        EXPECT_FALSE(installerShown);
        EXPECT_EQ(packs().installedVersion(), QString::fromStdString(v3));
        EXPECT_EQ(installedVersionLine(), QStringLiteral("Sürüm: ") + QString::fromStdString(v3));
        everyDocumentOpens(v3);
        EXPECT_NE(ContentRepository::storedItem(own), nullptr);
        stop();
    }
}
