#include "common/forwarding_box.h"
#include "common/sync_recorder.h"
#include "reference/document_migration.h"
#include "reference/document_store.h"
#include "reference/document_sweep.h"
#include "reference/reference_boxes.h"
#include "tree_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>
#include <QUuid>

using namespace rudo;
using rudo::test::runTask;

namespace {

const char* kOldTime = "2020-01-01T09:00:00.000";

QString dataPath(const QString& relative) { return AppPaths::documentsDir() + QLatin1Char('/') + relative; }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

ContentItem documentItem(const char* id, std::optional<QString> filePath, std::optional<QString> fileId = {},
                         std::optional<QString> fileName = {})
{
    ContentItem c;
    c.id = QString::fromUtf8(id);
    c.menuNodeId = QStringLiteral("m1");
    c.type = ContentType::document;
    c.title = QString::fromUtf8(id);
    c.createdAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    c.filePath = std::move(filePath);
    c.fileId = std::move(fileId);
    c.fileName = std::move(fileName);
    return c;
}

// A document stored well before any migration of the test.
void storeOldDocument(const QString& id, const QByteArray& bytes)
{
    Record r = documentRecord(bytes, id + QStringLiteral(".pdf"));
    r["addedAt"] = kOldTime;
    DocumentStore::blobs().write(id, r);
}

QStringList storedIds()
{
    QStringList ids;
    for (const QString& id : DocumentStore::blobs().keys())
        ids << id;
    ids.sort();
    return ids;
}

Record storedItem(const char* id) { return runTask(ContentStore::read(QString::fromUtf8(id))).value_or(Record()); }

class DocumentMigrationTest : public test::TreeTest {
protected:
    void SetUp() override
    {
        test::TreeTest::SetUp();
        openReferenceBoxes();
    }
};

// What a concurrent part of the program does while the migration writes back:
// a content record naming an existing document, and a freshly stored document.
QString g_addedDuringRun;
QCoro::Task<> writeBackWithConcurrentChanges(QHash<QString, Record> records)
{
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        co_await ContentStore::write(it.key(), it.value());
    co_await ContentStore::write(QStringLiteral("later"),
                                 documentItem("later", std::nullopt, QStringLiteral("named-later")).toMap());
    g_addedDuringRun = DocumentStore::put("yeni belge", QStringLiteral("Yeni.pdf"));
}

} // namespace

TEST_F(DocumentMigrationTest, MovesOwnedLegacyFilesAndLeavesEverythingElseAsItWas)
{
    const QByteArray report("%PDF-1.4 rapor");
    writeFile(dataPath(QStringLiteral("eski/Rapor.pdf")), report);
    writeFile(dataPath(QStringLiteral("eski/bos.pdf")), QByteArray());
    writeFile(dataPath(QStringLiteral("eski/buyuk.pdf")), QByteArray("x"));
    ASSERT_TRUE(QFile(dataPath(QStringLiteral("eski/buyuk.pdf"))).resize(DocumentStore::kMaxBytes + 1));
    const QString outside = test::tempDir() + QStringLiteral("/disarida.pdf");
    writeFile(outside, "dışarıdaki dosya");
    ASSERT_TRUE(QFile::link(outside, dataPath(QStringLiteral("eski/baglanti.pdf"))));
    storeOldDocument(QStringLiteral("kept-doc"), "kayıtlı");
    storeOldDocument(QStringLiteral("orphan-doc"), "sahipsiz");

    const std::vector<ContentItem> items = {
        documentItem("a-owned", dataPath(QStringLiteral("eski/Rapor.pdf"))),
        documentItem("b-passwd", QStringLiteral("/etc/passwd")),
        documentItem("c-outside", outside),
        documentItem("d-escape", dataPath(QStringLiteral("eski/../../tmp/disarida.pdf"))),
        documentItem("e-link", dataPath(QStringLiteral("eski/baglanti.pdf"))),
        documentItem("f-gone", dataPath(QStringLiteral("eski/yok.pdf"))),
        documentItem("g-both", dataPath(QStringLiteral("eski/Rapor.pdf")), QStringLiteral("kept-doc")),
        documentItem("h-empty", dataPath(QStringLiteral("eski/bos.pdf"))),
        documentItem("i-large", dataPath(QStringLiteral("eski/buyuk.pdf"))),
        documentItem("j-named", dataPath(QStringLiteral("eski/Rapor.pdf")), std::nullopt,
                     QStringLiteral("Özel ad.pdf")),
    };
    ContentItem noteWithPath = note("k-note", "m1");
    noteWithPath.filePath = dataPath(QStringLiteral("eski/Rapor.pdf"));
    for (const ContentItem& c : items)
        putItem(c);
    putItem(noteWithPath);

    const auto result = runTask(migrateContentDocuments(DocumentStore::blobs()));
    EXPECT_EQ(result.moved, 2);
    EXPECT_EQ(result.missing, 5); // /etc/passwd, outside, "..", a link leading outside, a vanished file
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(result.orphans, 1);

    // The owned file is now a stored document named by the record.
    const Record moved = storedItem("a-owned");
    ASSERT_TRUE(moved["fileId"].is_string());
    const QString newId = QString::fromStdString(moved["fileId"].get<std::string>());
    EXPECT_TRUE(moved["filePath"].is_null());
    EXPECT_EQ(moved["fileName"], Record("Rapor.pdf"));
    EXPECT_EQ(DocumentStore::bytes(newId), report);
    EXPECT_EQ(DocumentStore::name(newId), QStringLiteral("Rapor.pdf"));
    const Record named = storedItem("j-named");
    EXPECT_EQ(named["fileName"], Record("Özel ad.pdf"));
    EXPECT_EQ(DocumentStore::name(QString::fromStdString(named["fileId"].get<std::string>())),
              QStringLiteral("Özel ad.pdf"));
    EXPECT_TRUE(QFile::exists(dataPath(QStringLiteral("eski/Rapor.pdf")))); // old files stay

    // Everything else is unchanged, and nothing of theirs was stored.
    for (const ContentItem& c : items) {
        if (c.id != QStringLiteral("a-owned") && c.id != QStringLiteral("j-named")) {
            EXPECT_EQ(storedItem(c.id.toUtf8().constData()), c.toMap()) << c.id.toStdString();
        }
    }
    EXPECT_EQ(storedItem("k-note"), noteWithPath.toMap());
    const QStringList ids = storedIds();
    EXPECT_EQ(ids.size(), 3);
    EXPECT_TRUE(ids.contains(QStringLiteral("kept-doc")));
    EXPECT_FALSE(ids.contains(QStringLiteral("orphan-doc")));
    EXPECT_FALSE(QFile::exists(DocumentStore::documentsFolder() + QStringLiteral("/orphan-doc")));

    // A second run moves nothing more and deletes what is no longer named.
    putItem(documentItem("g-both", std::nullopt)); // the record lets go of "kept-doc"
    const auto again = runTask(migrateContentDocuments(DocumentStore::blobs()));
    EXPECT_EQ(again.moved, 0);
    EXPECT_EQ(again.missing, 5);
    EXPECT_EQ(again.skipped, 2);
    EXPECT_EQ(again.orphans, 1);
    EXPECT_FALSE(storedIds().contains(QStringLiteral("kept-doc")));
    EXPECT_EQ(storedIds().size(), 2);
}

TEST_F(DocumentMigrationTest, KeepsDocumentsNamedOrAddedWhileItRuns)
{
    writeFile(dataPath(QStringLiteral("eski/Rapor.pdf")), "rapor");
    putItem(documentItem("a-owned", dataPath(QStringLiteral("eski/Rapor.pdf"))));
    storeOldDocument(QStringLiteral("named-later"), "sonradan bağlanan");
    storeOldDocument(QStringLiteral("orphan-doc"), "sahipsiz");
    releaseAll(); // writes now go through the serial queue into the cache

    std::vector<Record> snapshot;
    for (const ContentItem& item : ContentRepository::boxItems())
        snapshot.push_back(item.toMap());
    g_addedDuringRun.clear();
    const auto result = runTask(migrateLegacyDocuments(snapshot, DocumentStore::blobs(), writeBackWithConcurrentChanges,
                                                       contentDocumentReferences));

    EXPECT_EQ(result.moved, 1);
    EXPECT_EQ(result.orphans, 1);
    const QStringList ids = storedIds();
    EXPECT_TRUE(ids.contains(QStringLiteral("named-later")));
    ASSERT_FALSE(g_addedDuringRun.isEmpty());
    EXPECT_TRUE(ids.contains(g_addedDuringRun));
    EXPECT_FALSE(ids.contains(QStringLiteral("orphan-doc")));
    EXPECT_TRUE(ContentRepository::storedItem(QStringLiteral("a-owned"))->fileId.has_value());
}

TEST_F(DocumentMigrationTest, DamagedContentRecordsStopEveryDeletion)
{
    storeOldDocument(QStringLiteral("orphan-doc"), "belki bozuk kayıtta");
    open(kContentBox)->put("bozuk", Record{{"id", "bozuk"}, {"type", "document"}, {"fileId", 7}});
    for (const bool released : {false, true}) {
        if (released)
            releaseAll();
        const auto result = runTask(migrateContentDocuments(DocumentStore::blobs()));
        EXPECT_EQ(result.orphans, 0) << released;
        EXPECT_TRUE(storedIds().contains(QStringLiteral("orphan-doc"))) << released;
    }
    // Without current references nothing is deleted either.
    const auto result = runTask(migrateLegacyDocuments({}, DocumentStore::blobs(), {}, {}));
    EXPECT_EQ(result.orphans, 0);
    EXPECT_TRUE(storedIds().contains(QStringLiteral("orphan-doc")));
}

// After start-up, 200 legacy documents move and 50 orphans go: each file is
// synced on a worker; the window thread syncs the folder, the document box and
// the content box a fixed number of times. (The content records sit among a
// reference base of some thousand items, as on a device: in a box of only the
// 200 the rewritten records would also bring about compactions.)
TEST_F(DocumentMigrationTest, ManyDocumentsSyncTheirFilesOffTheWindowThread)
{
    constexpr int kLegacy = 200;
    constexpr int kOrphans = 50;
    std::vector<std::pair<BoxKey, Record>> base;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray id = "not-" + QByteArray::number(i);
        base.emplace_back(QString::fromLatin1(id), note(id.constData(), "m1").toMap());
    }
    open(kContentBox)->putAll(base);
    for (int i = 0; i < kLegacy; ++i) {
        const QString path = dataPath(QStringLiteral("eski/belge-%1.pdf").arg(i));
        writeFile(path, QByteArray("belge ") + QByteArray::number(i));
        putItem(documentItem(QStringLiteral("c-%1").arg(i).toUtf8().constData(), path));
    }
    for (int i = 0; i < kOrphans; ++i)
        storeOldDocument(QStringLiteral("sahipsiz-%1").arg(i), "sahipsiz");
    releaseAll(); // the content records are written through the store's queue

    test::SyncRecorder recorder;
    DocumentMigrationResult result;
    const QStringList syncs = recorder.during(
        [&] { result = runTask(migrateContentDocuments(DocumentStore::blobs())); });
    EXPECT_EQ(result.moved, kLegacy);
    EXPECT_EQ(result.orphans, kOrphans);
    const QRegularExpression staged(QStringLiteral("^\\.[0-9a-f-]{36}$"));
    EXPECT_EQ(syncs.filter(staged).size(), kLegacy);
    EXPECT_TRUE(recorder.callerSyncs.filter(staged).isEmpty());
    EXPECT_EQ(recorder.callerSyncs.count(QStringLiteral("content_items.hive")), 1);
    EXPECT_LE(recorder.callerSyncs.size(), 6) << recorder.callerSyncs.join(u' ').toStdString();

    const Record moved = storedItem("c-199");
    ASSERT_TRUE(moved["fileId"].is_string());
    EXPECT_EQ(DocumentStore::bytes(QString::fromStdString(moved["fileId"].get<std::string>())),
              QByteArray("belge 199"));
    EXPECT_EQ(storedIds().size(), kLegacy);
    EXPECT_EQ(QDir(DocumentStore::documentsFolder()).entryList(QDir::Files | QDir::Hidden).size(), kLegacy);
}

// What killed migrations leave in the documents folder (copies staged and
// never placed, copies placed whose records never reached the disk, and the
// staged copies of earlier versions under "<uuid>.yazilan") goes at the next
// start, before anything is staged; the files that records name stay, and
// nothing piles up from run to run.
TEST_F(DocumentMigrationTest, CopiesLeftByKilledMigrationsGoAtTheNextStart)
{
    writeFile(dataPath(QStringLiteral("eski/Rapor.pdf")), "rapor");
    putItem(documentItem("a-owned", dataPath(QStringLiteral("eski/Rapor.pdf"))));
    storeOldDocument(QStringLiteral("kept-doc"), "kayıtlı");
    putItem(documentItem("b-kept", std::nullopt, QStringLiteral("kept-doc")));
    const QString folder = DocumentStore::documentsFolder();
    const auto namedFiles = [] {
        QStringList names;
        const DocumentBlobStore blobs = DocumentStore::blobs();
        for (const QString& id : blobs.keys())
            if (const auto file = blobs.bytesFile(id))
                names << QFileInfo(*file).fileName();
        names.sort();
        return names;
    };
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // A killed run: its staged copies stay, the names it held do not.
        for (int i = 0; i < 3; ++i) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const auto staged = DocumentBlobStore::stageNewFile(folder, id, QByteArray(1000, 'k'));
            DocumentBlobStore::releaseFileName(folder, staged.name);
            if (i == 1) {
                ASSERT_TRUE(QFile::rename(staged.path, folder + u'/' + staged.name));
            } else if (i == 2) {
                ASSERT_TRUE(QFile::rename(staged.path, folder + u'/' + id + QStringLiteral(".yazilan")));
            }
        }
        const auto result = runTask(migrateContentDocuments(DocumentStore::blobs()));
        EXPECT_EQ(result.unnamedFiles, 3);
        EXPECT_EQ(result.moved, run == 0 ? 1 : 0);
        QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        present.sort();
        EXPECT_EQ(present, namedFiles());
        EXPECT_EQ(present.size(), 2);
    }
    const Record moved = storedItem("a-owned");
    ASSERT_TRUE(moved["fileId"].is_string());
    EXPECT_EQ(DocumentStore::bytes(QString::fromStdString(moved["fileId"].get<std::string>())), QByteArray("rapor"));
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("kept-doc")), QByteArray("kayıtlı"));
}

// Legacy items whose files lie in the documents folder itself: the sweep
// before the migration leaves those files alone, every one of them moves, and
// they stay where they are at the later starts too, when no item names them
// any more (a link under the name its item gave). A file that nothing names
// still goes.
TEST_F(DocumentMigrationTest, LegacyFilesInTheDocumentsFolderMoveAndStayWhereTheyAre)
{
    const QString folder = DocumentStore::documentsFolder();
    constexpr int kLegacy = 100;
    std::vector<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < kLegacy; ++i)
        files.emplace_back(QStringLiteral("eski-%1.pdf").arg(i), QByteArray("eski belge ") + QByteArray::number(i));
    files.emplace_back(QStringLiteral("ilaç raporu.pdf"), QByteArray("rapor"));
    for (const auto& [name, bytes] : files)
        writeFile(folder + u'/' + name, bytes);
    // A link in the folder to a file elsewhere in the data folder.
    files.emplace_back(QStringLiteral("baglanti.pdf"), QByteArray("bağlı belge"));
    writeFile(dataPath(QStringLiteral("eski/hedef.pdf")), files.back().second);
    ASSERT_TRUE(QFile::link(dataPath(QStringLiteral("eski/hedef.pdf")), folder + QStringLiteral("/baglanti.pdf")));
    for (size_t i = 0; i < files.size(); ++i)
        putItem(documentItem(QStringLiteral("c-%1").arg(i).toUtf8().constData(), folder + u'/' + files[i].first));
    const auto filesStay = [&] {
        for (const auto& [name, bytes] : files) {
            QFile f(folder + u'/' + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(f.readAll(), bytes) << name.toStdString();
        }
    };

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        writeFile(folder + QStringLiteral("/artik"), "kesilen bir yazmadan kalan"); // no record names it
        const auto result = runTask(migrateContentDocuments(DocumentStore::blobs()));
        EXPECT_EQ(result.moved, run == 0 ? int(files.size()) : 0);
        EXPECT_EQ(result.missing, 0);
        EXPECT_EQ(result.unnamedFiles, 1);
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/artik")));
        filesStay();
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const Record moved = storedItem(QStringLiteral("c-%1").arg(i).toUtf8().constData());
        ASSERT_TRUE(moved["fileId"].is_string());
        EXPECT_TRUE(moved["filePath"].is_null());
        EXPECT_EQ(DocumentStore::bytes(QString::fromStdString(moved["fileId"].get<std::string>())), files[i].second);
    }
}

// While a record that might name a file cannot be read (lost by a box cut
// short at this opening or kept in a damaged copy beside it, or a content
// record that does not decode), nothing of the documents folder is swept; no
// stored document is deleted as unnamed while content records are missing.
TEST_F(DocumentMigrationTest, NothingIsSweptWhileARecordThatMightNameAFileCannotBeRead)
{
    const QString folder = DocumentStore::documentsFolder();
    const QString documentsCopy = dataPath(QStringLiteral("content_files.hive.corrupt-20260101090000"));
    const QString contentsCopy = dataPath(QStringLiteral("content_items.hive.corrupt-20260101090000-2"));
    const struct {
        const char* name;
        std::function<void()> damage;
        bool orphansKept;
    } cases[] = {
        {"a damaged copy of the document box", [&] { writeFile(documentsCopy, "kopya"); }, false},
        {"the document box cut at this opening", [] { noteReferenceBoxCut(kContentFilesBox); }, false},
        {"a damaged copy of the content box", [&] { writeFile(contentsCopy, "kopya"); }, true},
        {"the content box cut at this opening", [] { noteReferenceBoxCut(kContentBox); }, true},
        {"a content record whose path is not text",
         [] {
             open(kContentBox)->put("bozuk-yol", Record{{"id", "bozuk-yol"}, {"type", "document"}, {"filePath", 7}});
         },
         true},
    };
    const auto undoDamage = [&] {
        QFile::remove(documentsCopy);
        QFile::remove(contentsCopy);
        ServiceRegistry::reset(QStringLiteral("ReferenceBoxCuts"));
        open(kContentBox)->remove("bozuk-yol");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeOldDocument(QStringLiteral("sahipsiz"), "bir kayıp içeriğin belgesi");
        writeFile(folder + QStringLiteral("/artik"), "kaybolan bir kaydın dosyası");
        c.damage();
        const auto result = runTask(migrateContentDocuments(DocumentStore::blobs()));
        EXPECT_EQ(result.unnamedFiles, 0);
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/artik")));
        EXPECT_EQ(result.orphans, c.orphansKept ? 0 : 1);
        EXPECT_EQ(storedIds().contains(QStringLiteral("sahipsiz")), c.orphansKept);
        undoDamage();
    }
    // Whole again: both go.
    storeOldDocument(QStringLiteral("sahipsiz"), "sahipsiz");
    const auto result = runTask(migrateContentDocuments(DocumentStore::blobs()));
    EXPECT_EQ(result.unnamedFiles, 1);
    EXPECT_EQ(result.orphans, 1);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/artik")));
}

namespace {

// The documents folder as a damage leaves it: the document "var" names its
// second file, the item "c-kayip" names the document "kayip" whose record the
// document box lost, "eski-1.pdf" is a moved legacy file, "artik" and
// "ilaç raporu.pdf" are named by nothing. Yields what each file's name is.
QStringList damagedFolderFixture()
{
    const QString folder = DocumentStore::documentsFolder();
    const QStringList names = {
        QStringLiteral("var"),        QStringLiteral("var~1"),   QStringLiteral(".var~2"),
        QStringLiteral("kayip"),      QStringLiteral("kayip~2"), QStringLiteral(".kayip~3"),
        QStringLiteral("eski-1.pdf"), QStringLiteral("artik"),   QStringLiteral("ilaç raporu.pdf")};
    for (const QString& name : names)
        writeFile(folder + u'/' + name, name.toUtf8());
    DocumentStore::blobs().box()->put("var", Record{{"name", "var.pdf"}, {"file", "var~1"}});
    BoxStore::box(kContentBox)->put("c-var", documentItem("c-var", std::nullopt, QStringLiteral("var")).toMap());
    BoxStore::box(kContentBox)->put("c-kayip", documentItem("c-kayip", std::nullopt, QStringLiteral("kayip")).toMap());
    return names;
}

} // namespace

// A file that a readable record names stays: a document's current file, the
// files of a document an item names whose record the document box lost (not
// their temporary ones), the remembered legacy files. While the remembered
// names cannot be read (be_settings damaged, or a value that is not a list of
// texts), every file no document record owns stays too: a legacy file may
// have any name. The start-up and the install (the content box read off the
// window thread) sweep alike.
TEST_F(DocumentMigrationTest, EveryFileAReadableRecordNamesStaysAndLegacyFilesStayWhileTheirNamesAreLost)
{
    const QString folder = DocumentStore::documentsFolder();
    const QString settingsCopy = dataPath(QStringLiteral("be_settings.hive.corrupt-20260101090000"));
    const QString key = QStringLiteral("documentsFolderLegacyFiles");
    const auto remember = [key](const Record& value) { BoxStore::box(kSettingsBox)->put(key, value); };
    const QStringList sweptWhole = {QStringLiteral("var"), QStringLiteral(".var~2"), QStringLiteral(".kayip~3"),
                                    QStringLiteral("artik"), QStringLiteral("ilaç raporu.pdf")};
    const QStringList sweptLost = {QStringLiteral("var"), QStringLiteral(".var~2")};
    const struct {
        const char* name;
        std::function<void()> settings;
        QStringList swept;
    } cases[] = {
        {"the names remembered", [&] { remember(list({"eski-1.pdf"})); }, sweptWhole},
        {"a value that is not a list", [&] { remember("eski-1.pdf"); }, sweptLost},
        {"a list holding a number",
         [&] {
             remember(Record::array({"eski-1.pdf", 7}));
         },
         sweptLost},
        {"a damaged copy of be_settings kept", [&] { writeFile(settingsCopy, "kopya"); }, sweptLost},
        {"be_settings cut at this opening", [] { noteReferenceBoxCut(kSettingsBox); }, sweptLost},
    };
    for (const bool install : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(install ? "install: " : "start: ") + c.name);
            const QStringList names = damagedFolderFixture();
            c.settings();
            const int swept = install
                                  ? runTask(sweepDocumentsFolder(DocumentStore::blobs(), BoxStore::box(kContentBox)))
                                  : runTask(migrateContentDocuments(DocumentStore::blobs())).unnamedFiles;
            EXPECT_EQ(swept, c.swept.size());
            QStringList expected;
            for (const QString& name : names)
                if (!c.swept.contains(name))
                    expected << name;
            QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            present.sort();
            expected.sort();
            EXPECT_EQ(present, expected);
            // Undone for the next case.
            for (const QString& name : present)
                QFile::remove(folder + u'/' + name);
            QFile::remove(settingsCopy);
            ServiceRegistry::reset(QStringLiteral("ReferenceBoxCuts"));
            BoxStore::box(kSettingsBox)->remove(key);
        }
    }
}

namespace {

// A content box read off the window thread (it tells its revision) whose
// walk waits at the record "c-var" until the test let it go, `pauses` times.
class PausingContentBox : public test::ForwardingBox {
public:
    using ForwardingBox::ForwardingBox;
    uint64_t revision() const override { return m_inner->revision(); }
    std::optional<Record> get(const BoxKey& key) const override
    {
        if (key == BoxKey("c-var") && QThread::currentThread() != qApp->thread() && pauses.fetchAndSubOrdered(1) > 0) {
            reached.release();
            resume.acquire();
        }
        return m_inner->get(key);
    }
    mutable QAtomicInt pauses = 0;
    mutable QSemaphore reached;
    mutable QSemaphore resume;
};

} // namespace

// Items written while the install's sweep reads the content box: the box is
// read again, and what they name stays; when every reading sees a write,
// nothing is swept.
TEST_F(DocumentMigrationTest, ItemsWrittenWhileTheSweepReadsTheContentBoxKeepTheirFiles)
{
    const QString folder = DocumentStore::documentsFolder();
    damagedFolderFixture();
    BoxStore::box(kContentBox)->remove("c-kayip"); // named again while the box is read
    BoxStore::box(kSettingsBox)->put("documentsFolderLegacyFiles", list({"eski-1.pdf"}));
    const auto contents = std::make_shared<PausingContentBox>(BoxStore::box(kContentBox));
    for (const int writes : {3, 1}) {
        SCOPED_TRACE(writes);
        contents->pauses = writes;
        QCoro::Task<int> sweeping = sweepDocumentsFolder(DocumentStore::blobs(), contents);
        for (int i = 0; i < writes; ++i) {
            bool reached = false; // waitFor asks once more at its end
            ASSERT_TRUE(test::waitFor([&] { return reached = reached || contents->reached.tryAcquire(); }, 10000));
            const QString id = QStringLiteral("c-yeni-%1").arg(i);
            BoxStore::box(kContentBox)
                ->put(id, documentItem(id.toUtf8().constData(), std::nullopt, QStringLiteral("kayip")).toMap());
            contents->resume.release();
        }
        const int swept = runTask(std::move(sweeping));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/kayip")));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/kayip~2")));
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("/artik")), writes == 3);
        EXPECT_EQ(swept, writes == 3 ? 0 : 5);
    }
}
