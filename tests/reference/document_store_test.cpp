#include "common/forwarding_box.h"
#include "common/sync_recorder.h"
#include "common/test_support.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "personal/attachment_store.h"
#include "personal/personal_record_boxes.h"
#include "reference/document_store.h"
#include "reference/reference_boxes.h"
#include "storage/document_blob_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace rudo;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString text(const Record& v) { return QString::fromStdString(v.get<std::string>()); }

template <typename F>
QString argumentErrorOf(F&& f)
{
    try {
        f();
    } catch (const ArgumentError& e) {
        return e.message();
    }
    return QStringLiteral("(hata yok)");
}

class DocumentStoreTest : public ::testing::Test {
protected:
    void SetUp() override { BoxStore::init(AppPaths::documentsDir()); }
    void TearDown() override { BoxStore::closeAll(); }
    QString folder() const { return AppPaths::documentsDir() + QStringLiteral("/rudo_belgeler"); }
};

} // namespace

TEST_F(DocumentStoreTest, PutStoresUpTo25MiBAsAFileWithItsRecord)
{
    const QByteArray bytes(26214400, 'x');
    const QString id = DocumentStore::put(bytes, QStringLiteral("Genelge.pdf"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$")).match(id).hasMatch());
    EXPECT_EQ(readFile(folder() + QLatin1Char('/') + id), bytes);
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/.") + id));

    const auto stored = BoxStore::box(kContentFilesBox)->get(id);
    ASSERT_TRUE(stored.has_value());
    std::vector<std::string> keys;
    for (auto it = stored->begin(); it != stored->end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "size", "sha256", "addedAt", "file"}));
    EXPECT_EQ(text((*stored)["name"]), QStringLiteral("Genelge.pdf"));
    EXPECT_EQ((*stored)["size"].get<int64_t>(), 26214400);
    EXPECT_EQ(text((*stored)["sha256"]),
              QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(text((*stored)["file"]), id);
    EXPECT_TRUE(QDateTime::fromString(text((*stored)["addedAt"]), Qt::ISODateWithMs).isValid());
    EXPECT_EQ(DocumentStore::bytes(id), bytes);
    EXPECT_EQ(DocumentStore::name(id), QStringLiteral("Genelge.pdf"));

    const int before = BoxStore::box(kContentFilesBox)->length();
    EXPECT_EQ(argumentErrorOf([] { DocumentStore::put(QByteArray(26214401, 'x'), QStringLiteral("b.pdf")); }),
              QStringLiteral("Dosya çok büyük (25 MB); en fazla 25 MB yüklenebilir."));
    EXPECT_EQ(argumentErrorOf([] { DocumentStore::put(QByteArray(), QStringLiteral("b.pdf")); }),
              QStringLiteral("Dosya boş."));
    EXPECT_EQ(BoxStore::box(kContentFilesBox)->length(), before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(DocumentStoreTest, MaterializeWritesASafelyNamedCopy)
{
    const QString id = DocumentStore::put("%PDF-1.4", QStringLiteral("Rapor.pdf"));
    const QString temp = AppPaths::tempDir();

    const QString given = DocumentStore::materialize(id, temp, QStringLiteral("  Ek 1: Liste/2024?.pdf "));
    EXPECT_EQ(given, temp + QStringLiteral("/rudo_open/") + id + QStringLiteral("/Ek 1_ Liste_2024_.pdf"));
    EXPECT_EQ(readFile(given), QByteArray("%PDF-1.4"));
    EXPECT_EQ(DocumentStore::materialize(id, temp),
              temp + QStringLiteral("/rudo_open/") + id + QStringLiteral("/Rapor.pdf"));

    // Without a given or stored name the id names the copy; a second call overwrites.
    Record unnamed = documentRecord("eski", QString());
    unnamed.erase("name");
    DocumentStore::blobs().write(QStringLiteral("belge-2"), unnamed);
    const QString byId = DocumentStore::materialize(QStringLiteral("belge-2"), temp);
    EXPECT_EQ(byId, temp + QStringLiteral("/rudo_open/belge-2/belge-2"));
    unnamed = documentRecord("yeni", QString());
    unnamed.erase("name");
    DocumentStore::blobs().write(QStringLiteral("belge-2"), unnamed);
    EXPECT_EQ(readFile(DocumentStore::materialize(QStringLiteral("belge-2"), temp)), QByteArray("yeni"));

    try {
        DocumentStore::materialize(QStringLiteral("yok"), temp);
        ADD_FAILURE();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Belge veritabanında bulunamadı."));
    }
}

TEST(SafeFileNameTest, ReplacesPathAndControlCharacters)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a/b:c?d.pdf"), QStringLiteral("a_b_c_d.pdf")},
        {QStringLiteral("///"), QStringLiteral("___")},
        {QStringLiteral("   "), QStringLiteral("belge")},
        {QString(), QStringLiteral("belge")},
        {QStringLiteral("  İlaç \"listesi\" <1>|*.xlsx  "), QStringLiteral("İlaç _listesi_ _1___.xlsx")},
        {QStringLiteral("a\\b\tc\x01"), QStringLiteral("a_b_c_")},
        {QStringLiteral(".."), QStringLiteral("belge")},
        {QStringLiteral("..."), QStringLiteral("...")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(safeFileName(in), out) << in.toStdString();
}

TEST_F(DocumentStoreTest, UnsafeIdsAreRefusedEverywhere)
{
    DocumentStore::put("içerik", QStringLiteral("a.pdf"));
    const QString outside = AppPaths::documentsDir() + QStringLiteral("/kacak");
    auto blobs = DocumentStore::blobs();
    const QString message = QStringLiteral("Geçersiz belge kimliği.");
    for (const char* raw : {"../kacak", "..", ".gizli", "a/b", "a..b", "", "ş", "a b", "/etc/passwd"}) {
        const QString id = QString::fromUtf8(raw);
        EXPECT_EQ(argumentErrorOf([&] { blobs.write(id, documentRecord("x", QStringLiteral("a"))); }), message) << raw;
        EXPECT_EQ(argumentErrorOf([&] { blobs.read(id); }), message) << raw;
        EXPECT_EQ(argumentErrorOf([&] { blobs.remove(id); }), message) << raw;
        EXPECT_EQ(argumentErrorOf([&] { DocumentStore::bytes(id); }), message) << raw;
        EXPECT_EQ(argumentErrorOf([&] { DocumentStore::remove(id); }), message) << raw;
        EXPECT_EQ(argumentErrorOf([&] { DocumentStore::materialize(id, AppPaths::tempDir()); }), message) << raw;
    }
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_EQ(blobs.keys().size(), 1u);
    EXPECT_TRUE(isSafeStoredId(QStringLiteral("3f2a-B_c.1")));
}

TEST_F(DocumentStoreTest, TheLongestIdWritesReadsAndDeletesAndOneMoreIsRefused)
{
    auto blobs = DocumentStore::blobs();
    const QString longest(kMaxStoredIdLength, QLatin1Char('a'));
    blobs.write(longest, documentRecord("uzun", QStringLiteral("u.pdf")));
    EXPECT_TRUE(QFile::exists(*blobs.file(longest)));
    EXPECT_EQ(DocumentStore::bytes(longest), QByteArray("uzun"));
    // Written again: the new version's file and its temporary file fit too.
    blobs.write(longest, documentRecord("daha uzun", QStringLiteral("u.pdf")));
    EXPECT_EQ(QFileInfo(*blobs.bytesFile(longest)).fileName(), longest + QStringLiteral("~1"));
    EXPECT_EQ(DocumentStore::bytes(longest), QByteArray("daha uzun"));
    DocumentStore::remove(longest);
    EXPECT_FALSE(blobs.raw(longest).has_value());
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    const QString tooLong = longest + QLatin1Char('a');
    EXPECT_EQ(argumentErrorOf([&] { blobs.write(tooLong, documentRecord("x", QStringLiteral("a"))); }),
              QStringLiteral("Geçersiz belge kimliği."));
    EXPECT_EQ(argumentErrorOf([&] { DocumentStore::bytes(tooLong); }), QStringLiteral("Geçersiz belge kimliği."));
}

TEST_F(DocumentStoreTest, BlobStoreWithAndWithoutFolder)
{
    auto box = BoxStore::openBox(QStringLiteral("blob_test"));
    DocumentBlobStore inBox(box, std::nullopt);
    inBox.write(QStringLiteral("a"), documentRecord("abc", QStringLiteral("a.txt")));
    EXPECT_EQ(bytesFromValue((*box->get(QStringLiteral("a")))["bytes"]), QByteArray("abc"));
    inBox.write(QStringLiteral("meta"), Record{{"name", "m"}});
    EXPECT_TRUE(inBox.hasBytes(QStringLiteral("a")));
    EXPECT_FALSE(inBox.hasBytes(QStringLiteral("meta")));
    EXPECT_FALSE(inBox.hasBytes(QStringLiteral("yok")));
    EXPECT_EQ(inBox.bytesFile(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(inBox.file(QStringLiteral("a")), std::nullopt);

    const QString dir = AppPaths::documentsDir() + QStringLiteral("/klasor");
    DocumentBlobStore withFolder(box, dir);
    // A plain list of integers is written to the file as bytes.
    withFolder.write(QStringLiteral("liste"), Record{{"name", "l"}, {"bytes", {104, 105}}});
    EXPECT_EQ(readFile(dir + QStringLiteral("/liste")), QByteArray("hi"));
    EXPECT_EQ(text((*withFolder.raw(QStringLiteral("liste")))["file"]), QStringLiteral("liste"));
    EXPECT_EQ(bytesFromValue((*withFolder.read(QStringLiteral("liste")))["bytes"]), QByteArray("hi"));

    // The file gone: read gives the metadata without bytes, not nothing.
    QFile::remove(dir + QStringLiteral("/liste"));
    const auto meta = withFolder.read(QStringLiteral("liste"));
    ASSERT_TRUE(meta.has_value());
    EXPECT_FALSE(meta->contains("bytes"));
    EXPECT_FALSE(withFolder.hasBytes(QStringLiteral("liste")));
    EXPECT_EQ(withFolder.read(QStringLiteral("yok")), std::nullopt);

    box->put(QStringLiteral("bozuk"), "metin");
    EXPECT_THROW(withFolder.raw(QStringLiteral("bozuk")), StorageError);
}

TEST_F(DocumentStoreTest, RecordFilesAndTheirFolderAreThisUsersAlone)
{
    const auto mode = [](const QString& path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
    };
    const QFileDevice::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QString dir = AppPaths::documentsDir() + QStringLiteral("/ozel");
    DocumentBlobStore store(BoxStore::openBox(QStringLiteral("blob_test")), dir);

    store.write(QStringLiteral("a"), documentRecord("abc", QStringLiteral("a.pdf")));
    EXPECT_EQ(mode(dir), 0700u);
    EXPECT_EQ(mode(dir + QStringLiteral("/a")), 0600u);

    // A temporary file left readable by an earlier attempt leaves no trace.
    QFile left(dir + QStringLiteral("/.b"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    left.setPermissions(shared);
    store.write(QStringLiteral("b"), documentRecord("def", QStringLiteral("b.pdf")));
    EXPECT_EQ(mode(dir + QStringLiteral("/b")), 0600u);

    // A file written elsewhere becomes private where it is placed.
    const QString outside = AppPaths::documentsDir() + QStringLiteral("/disarida");
    QFile written(outside);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("ghi");
    written.close();
    written.setPermissions(shared);
    store.writeFiles({{QStringLiteral("c"), outside, Record{{"name", "c.pdf"}}}});
    EXPECT_EQ(readFile(dir + QStringLiteral("/c")), QByteArray("ghi"));
    EXPECT_EQ(mode(dir + QStringLiteral("/c")), 0600u);
}

TEST_F(DocumentStoreTest, WriteRemoteMetaKeepsContentOnlyForTheSameDigest)
{
    auto blobs = DocumentStore::blobs();
    blobs.write(QStringLiteral("d1"), documentRecord("v1", QStringLiteral("a.pdf")));
    const QString sha = text((*blobs.raw(QStringLiteral("d1")))["sha256"]);

    blobs.writeRemoteMeta(QStringLiteral("d1"),
                          Record{{"name", "yeni ad.pdf"}, {"sha256", sha.toStdString()}, {"remote", true}});
    auto stored = *blobs.raw(QStringLiteral("d1"));
    EXPECT_EQ(text(stored["name"]), QStringLiteral("yeni ad.pdf"));
    EXPECT_EQ(text(stored["file"]), QStringLiteral("d1"));
    EXPECT_EQ(stored["remote"], true);
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("d1")), QByteArray("v1"));

    blobs.writeRemoteMeta(QStringLiteral("d1"), Record{{"name", "v2.pdf"}, {"sha256", "farkli"}});
    stored = *blobs.raw(QStringLiteral("d1"));
    EXPECT_FALSE(stored.contains("file"));
    EXPECT_FALSE(blobs.hasBytes(QStringLiteral("d1")));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/d1")));
}

TEST_F(DocumentStoreTest, BytesKeptInTheBoxMoveOutToFiles)
{
    {
        auto box = BoxStore::openBox(kContentFilesBox);
        box->put(QStringLiteral("eski-1"), documentRecord("bir", QStringLiteral("1.pdf")));
        box->put(QStringLiteral("eski-2"), documentRecord("iki", QStringLiteral("2.pdf")));
        box->put(QStringLiteral("meta"), Record{{"name", "m"}});
        BoxStore::closeAll();
    }
    auto blobs = DocumentStore::blobs();
    EXPECT_TRUE(blobs.raw(QStringLiteral("eski-1"))->contains("bytes")); // opening alone moves nothing
    EXPECT_EQ(test::runTask(moveBytesToFiles(blobs)), 2);
    EXPECT_EQ(readFile(folder() + QStringLiteral("/eski-1")), QByteArray("bir"));
    EXPECT_FALSE(blobs.raw(QStringLiteral("eski-2"))->contains("bytes"));
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("eski-2")), QByteArray("iki"));
    EXPECT_EQ(blobs.box()->deletedEntries(), 0); // compacted
    // A second run moves nothing.
    EXPECT_EQ(test::runTask(moveBytesToFiles(blobs)), 0);

    // One record that cannot be moved: the others still move, no compaction.
    blobs.box()->put(QStringLiteral("eski-3"), documentRecord("üç", QStringLiteral("3.pdf")));
    blobs.box()->put(QStringLiteral("bozuk"), Record{{"name", "b"}, {"bytes", {1, 999}}});
    EXPECT_EQ(test::runTask(moveBytesToFiles(blobs)), 1);
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("eski-3")), QByteArray("üç"));
    EXPECT_TRUE(blobs.raw(QStringLiteral("bozuk"))->contains("bytes"));
    EXPECT_GT(blobs.box()->deletedEntries(), 0);
}

// A record names its file only once the file and its name are on the disk:
// the file, then its folder, are synced before the record is written, also
// when the record's bytes move out of the box. A move cut off before the new
// name lasted (only the temporary file is left) is made again at the next
// start from the bytes the record still holds.
TEST_F(DocumentStoreTest, AFileAndItsNameAreOnTheDiskBeforeTheRecordNamesIt)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    DocumentStore::ensureOpen();
    test::SyncRecorder recorder;
    QString id;
    const QStringList syncs = recorder.during([&] { id = DocumentStore::put("veri", QStringLiteral("v.pdf")); });
    // (The box file is new: its first write makes its name durable too.)
    EXPECT_EQ(syncs, (QStringList{QStringLiteral(".") + id, QStringLiteral("klasör:rudo_belgeler"),
                                  QStringLiteral("content_files.hive"), QStringLiteral("klasör:documents")}));
    BoxStore::closeAll();

    {
        auto box = BoxStore::openBox(kContentFilesBox);
        box->put(QStringLiteral("eski-1"), documentRecord("bir", QStringLiteral("1.pdf")));
        BoxStore::closeAll();
    }
    QFile left(folder() + QStringLiteral("/.eski-1"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("b");
    left.close();
    const QStringList moving = recorder.during([] { test::runTask(moveBytesToFiles(DocumentStore::blobs())); });
    EXPECT_EQ(moving.mid(0, 3), (QStringList{QStringLiteral(".eski-1"), QStringLiteral("klasör:rudo_belgeler"),
                                             QStringLiteral("content_files.hive")}));
    EXPECT_FALSE(recorder.callerSyncs.contains(QStringLiteral(".eski-1"))) << "the file is synced on a worker";
    EXPECT_EQ(readFile(folder() + QStringLiteral("/eski-1")), QByteArray("bir"));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/.eski-1")));
    EXPECT_FALSE(DocumentStore::blobs().raw(QStringLiteral("eski-1"))->contains("bytes"));
}

// Moving 200 records' bytes out syncs each file on a worker; the window
// thread syncs the folder and the box a fixed number of times.
TEST_F(DocumentStoreTest, MovingBytesOutSyncsFilesOffTheWindowThread)
{
    {
        auto box = BoxStore::openBox(kContentFilesBox);
        std::vector<std::pair<BoxKey, Record>> records;
        for (int i = 0; i < 200; ++i)
            records.emplace_back(QStringLiteral("eski-%1").arg(i),
                                 documentRecord(QByteArray(1000 + i, 'a' + char(i % 26)), QStringLiteral("b.pdf")));
        box->putAll(records);
        BoxStore::closeAll();
    }
    test::SyncRecorder recorder;
    int moved = 0;
    const QStringList syncs = recorder.during([&] { moved = test::runTask(moveBytesToFiles(DocumentStore::blobs())); });
    EXPECT_EQ(moved, 200);
    EXPECT_EQ(syncs.filter(QRegularExpression(QStringLiteral("^\\.eski-"))).size(), 200);
    EXPECT_TRUE(recorder.callerSyncs.filter(QRegularExpression(QStringLiteral("^\\.eski-"))).isEmpty());
    EXPECT_LE(recorder.callerSyncs.size(), 6) << recorder.callerSyncs.join(u' ').toStdString();
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("eski-199")), QByteArray(1199, 'a' + char(199 % 26)));
}

// A record rewritten while its bytes were being staged keeps the new value,
// and the file of the new value is not replaced by the staged old bytes.
TEST_F(DocumentStoreTest, ARecordWrittenDuringTheMoveKeepsItsNewValue)
{
    {
        auto box = BoxStore::openBox(kContentFilesBox);
        box->put(QStringLiteral("eski-1"), documentRecord("eski", QStringLiteral("1.pdf")));
        box->put(QStringLiteral("eski-2"), documentRecord("iki", QStringLiteral("2.pdf")));
        BoxStore::closeAll();
    }
    auto blobs = DocumentStore::blobs();
    QCoro::Task<int> move = moveBytesToFiles(blobs); // suspended while a worker stages the files
    blobs.write(QStringLiteral("eski-1"), documentRecord("yeni", QStringLiteral("1.pdf")));
    EXPECT_EQ(test::runTask(std::move(move)), 1);
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("eski-1")), QByteArray("yeni"));
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("eski-2")), QByteArray("iki"));
    // Only the named files are left: the staged copy of the old value is gone.
    QStringList named;
    for (const char* id : {"eski-1", "eski-2"})
        named << QFileInfo(*blobs.bytesFile(QString::fromLatin1(id))).fileName();
    QStringList present = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    present.sort();
    named.sort();
    EXPECT_EQ(present, named);
}

// A file that its record does not name (left by a deletion cut short) is not
// taken for the record's content.
TEST_F(DocumentStoreTest, OnlyTheFileARecordNamesIsItsContent)
{
    auto blobs = DocumentStore::blobs();
    blobs.write(QStringLiteral("d1"), documentRecord("eski", QStringLiteral("a.pdf")));
    blobs.box()->put(QStringLiteral("d1"), Record{{"name", "a.pdf"}, {"sha256", "yeni"}, {"url", "u"}});
    ASSERT_TRUE(QFile::exists(folder() + QStringLiteral("/d1")));
    EXPECT_FALSE(blobs.hasBytes(QStringLiteral("d1")));
    EXPECT_FALSE(blobs.read(QStringLiteral("d1"))->contains("bytes"));
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("d1")), std::nullopt);
}

TEST_F(DocumentStoreTest, SearchTextsAreReadOnceUntilInvalidated)
{
    auto blobs = DocumentStore::blobs();
    Record withText = documentRecord("a", QStringLiteral("a.pdf"));
    withText["text"] = "aranacak metin";
    blobs.write(QStringLiteral("t1"), withText);
    blobs.write(QStringLiteral("t0"), documentRecord("b", QStringLiteral("b.pdf")));
    EXPECT_EQ(DocumentStore::loadSearchTexts().size(), 1);

    withText["text"] = "ikinci";
    blobs.write(QStringLiteral("t2"), withText);
    EXPECT_EQ(DocumentStore::loadSearchTexts().size(), 1); // not read again
    DocumentStore::invalidateSearchTexts();
    EXPECT_EQ(DocumentStore::loadSearchTexts().size(), 2);
    DocumentStore::remove(QStringLiteral("t2"));
    EXPECT_EQ(DocumentStore::loadSearchTexts().size(), 1);
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("t2")), std::nullopt);
    DocumentStore::remove(QStringLiteral("t2")); // absent: nothing happens
}

TEST_F(DocumentStoreTest, ReopensAfterTheBoxWasClosed)
{
    const QString id = DocumentStore::put("veri", QStringLiteral("v.txt"));
    BoxStore::closeAll();
    EXPECT_FALSE(DocumentStore::isOpen());
    EXPECT_EQ(DocumentStore::bytes(id), QByteArray("veri"));
    EXPECT_TRUE(DocumentStore::isOpen());
    EXPECT_TRUE(BoxStore::box(kContentFilesBox)->isLazy());
}

TEST_F(DocumentStoreTest, AttachmentsKeepTheirBytesInTheBox)
{
    auto box = BoxStore::openBox(kAttachmentsBox);
    const QString id = AttachmentStore::put("ek", QStringLiteral("ek.pdf"));
    EXPECT_EQ(bytesFromValue((*box->get(id))["bytes"]), QByteArray("ek"));
    EXPECT_FALSE(box->get(id)->contains("file"));
    EXPECT_EQ(
        argumentErrorOf([] { AttachmentStore::put(QByteArray(26214401 + 1024 * 1024, 'x'), QStringLiteral("b")); }),
        QStringLiteral("Dosya çok büyük (26 MB); en fazla 25 MB eklenebilir."));
    EXPECT_EQ(argumentErrorOf([] { AttachmentStore::put(QByteArray(), QStringLiteral("b")); }),
              QStringLiteral("Dosya boş."));
    EXPECT_EQ(box->length(), 1);
}

// A record names "<id>" or a version "<id>~<n>" of it; records written before
// versions existed name "<id>" by any value of "file".
TEST(DocumentFileNameTest, ARecordNamesItsIdOrAVersionOfIt)
{
    const std::pair<Record, const char*> cases[] = {
        {"d1", "d1"},         {"d1~2", "d1~2"}, {"d1~999999", "d1~999999"},
        {true, "d1"},         {"d1~0", "d1"},   {"d1~01", "d1"},
        {"d1~1000000", "d1"}, {"d1~", "d1"},    {"d1~2a", "d1"},
        {"d2~1", "d1"},       {"../x", "d1"},   {"d1~1~2", "d1"},
    };
    for (const auto& [file, name] : cases)
        EXPECT_EQ(DocumentBlobStore::namedFileName(QStringLiteral("d1"), Record{{"file", file}}),
                  QString::fromUtf8(name))
            << file.dump();
    EXPECT_EQ(DocumentBlobStore::namedFileName(QStringLiteral("d1"), Record{{"name", "a.pdf"}}), std::nullopt);
    EXPECT_EQ(DocumentBlobStore::namedFileName(QStringLiteral("d1"), Record("d1")), std::nullopt);
    EXPECT_EQ(DocumentBlobStore::namedFileName(QStringLiteral("../d1"), Record{{"file", "../d1"}}), std::nullopt);
}

// Ids may end as the temporary files of earlier versions did (".yazilan" for
// a written file, ".tasinan" for bytes moved out of the box, ".gelen" for a
// pack's file): writing or moving the document without that ending leaves
// their files alone.
TEST_F(DocumentStoreTest, NoDocumentsTemporaryFileIsAnotherDocumentsFile)
{
    auto blobs = DocumentStore::blobs();
    const QStringList endings = {QStringLiteral(".yazilan"), QStringLiteral(".tasinan"), QStringLiteral(".gelen")};
    for (const QString& ending : endings)
        for (const char* id : {"yazilan", "tasinan"})
            blobs.write(QString::fromLatin1(id) + ending,
                        documentRecord(id + ending.toUtf8(), QStringLiteral("a.pdf")));
    blobs.write(QStringLiteral("yazilan"), documentRecord("yazılan belge", QStringLiteral("a.pdf")));
    blobs.box()->put(QStringLiteral("tasinan"), documentRecord("taşınan belge", QStringLiteral("b.pdf")));
    EXPECT_EQ(test::runTask(moveBytesToFiles(blobs)), 1);

    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("yazilan")), QByteArray("yazılan belge"));
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("tasinan")), QByteArray("taşınan belge"));
    for (const QString& ending : endings)
        for (const char* id : {"yazilan", "tasinan"})
            EXPECT_EQ(DocumentStore::bytes(QString::fromLatin1(id) + ending), id + ending.toUtf8())
                << id << ending.toStdString();
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 8) << "no temporary file is left";
}

// A document written again under its id gets a file of a new name: the file
// its stored record names stays as it was until the new record is stored (a
// failed store leaves the old document whole), and goes then.
TEST_F(DocumentStoreTest, ARewrittenDocumentKeepsItsFileUntilTheNewRecordIsStored)
{
    class FailingPuts : public test::ForwardingBox {
    public:
        using ForwardingBox::ForwardingBox;
        bool fail = true;
        void put(const BoxKey& key, const Record& value) override
        {
            if (fail)
                throw StorageError(QStringLiteral("Kutu yazılamadı."));
            ForwardingBox::put(key, value);
        }
    };
    auto box = std::make_shared<FailingPuts>(DocumentStore::blobs().box());
    DocumentBlobStore blobs(box, folder());
    box->fail = false;
    blobs.write(QStringLiteral("d1"), documentRecord(QByteArray(5000, 'e'), QStringLiteral("a.pdf")));
    const Record before = *blobs.raw(QStringLiteral("d1"));

    box->fail = true;
    EXPECT_THROW(blobs.write(QStringLiteral("d1"), documentRecord(QByteArray(7000, 'y'), QStringLiteral("a.pdf"))),
                 StorageError);
    EXPECT_EQ(*blobs.raw(QStringLiteral("d1")), before);
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("d1")), QByteArray(5000, 'e'));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("d1")});

    // Written twice more: the versions take turns, the replaced file goes.
    box->fail = false;
    for (const char c : {'y', 'z'}) {
        blobs.write(QStringLiteral("d1"), documentRecord(QByteArray(7000, c), QStringLiteral("a.pdf")));
        EXPECT_EQ(DocumentStore::bytes(QStringLiteral("d1")), QByteArray(7000, c));
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(*blobs.bytesFile(QStringLiteral("d1"))).fileName()});
    }
    EXPECT_EQ(QFileInfo(*blobs.bytesFile(QStringLiteral("d1"))).fileName(), QStringLiteral("d1"));
}

// Bytes read from a document's file that its record does not describe (the
// file of another version, a damaged file) are not shown as the document.
TEST_F(DocumentStoreTest, OpeningAFileItsRecordDoesNotDescribeSaysTheDocumentIsDamaged)
{
    auto blobs = DocumentStore::blobs();
    const QByteArray bytes("asıl içerik");
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    struct Case {
        const char* name;
        Record record; // stored over the file of `bytes`
        bool damaged;
    };
    const Case cases[] = {
        {"its digest", {{"sha256", sha.toStdString()}, {"size", 1}}, false},
        {"its digest in capitals", {{"sha256", sha.toUpper().toStdString()}}, false},
        {"its size, no digest", {{"size", bytes.size()}}, false},
        {"neither", Record::object(), false},
        {"another digest", {{"sha256", std::string(64, 'a')}, {"size", bytes.size()}}, true},
        {"another size, no digest", {{"size", bytes.size() + 2000}}, true},
    };
    const QString damaged = QStringLiteral("Belge dosyası bozuk: içeriği kaydıyla uyuşmuyor.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blobs.write(QStringLiteral("d1"), documentRecord(bytes, QStringLiteral("a.pdf")));
        Record record = c.record;
        record["name"] = "a.pdf";
        record["file"] =
            DocumentBlobStore::namedFileName(QStringLiteral("d1"), *blobs.raw(QStringLiteral("d1")))->toStdString();
        blobs.box()->put(QStringLiteral("d1"), record);
        if (!c.damaged) {
            EXPECT_EQ(DocumentStore::bytes(QStringLiteral("d1")), bytes);
            continue;
        }
        for (const auto& open : std::initializer_list<std::function<void()>>{
                 [] { DocumentStore::bytes(QStringLiteral("d1")); },
                 [] { DocumentStore::materialize(QStringLiteral("d1"), AppPaths::tempDir()); }}) {
            try {
                open();
                ADD_FAILURE() << "opened";
            } catch (const StorageError& e) {
                EXPECT_EQ(e.message(), damaged);
            }
        }
        EXPECT_FALSE(QFile::exists(AppPaths::tempDir() + QStringLiteral("/rudo_open/d1/a.pdf")));
    }
}

// The sweep deletes every file of the folder that no record names and keeps
// every one a record names, one whose record cannot be read, one a writer of
// this process holds (with its temporary file) and the folders in it. It
// forces the box to disk before it deletes, off the window thread, and makes
// no sync at all when nothing is to go.
TEST_F(DocumentStoreTest, TheSweepDeletesEveryFileNoRecordNamesAndNothingElse)
{
    auto blobs = DocumentStore::blobs();
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/alt")));
    const auto touch = [&](const QString& name) {
        QFile f(folder() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    const std::pair<const char*, Record> records[] = {
        {"a", {{"file", "a"}}},
        {"b", {{"file", "b~2"}}},
        {"eski", {{"file", true}}},         // written before versions: names "eski"
        {"x.gelen", {{"file", "x.gelen"}}}, // an id ending as an old temporary file did
        {"uzak", {{"url", "u.pdf"}}},       // names no file
        {"bozuk", "bir metin"},             // damaged: it might have named its file
    };
    for (const auto& [id, record] : records)
        blobs.box()->put(QString::fromLatin1(id), record);
    const QStringList kept = {QStringLiteral("a"),       QStringLiteral("b~2"),   QStringLiteral("eski"),
                              QStringLiteral("x.gelen"), QStringLiteral("bozuk"), QStringLiteral("tutulan"),
                              QStringLiteral(".tutulan")};
    const QStringList swept = {QStringLiteral("b"),       QStringLiteral("b~1"),       QStringLiteral("b~02"),
                               QStringLiteral("uzak"),    QStringLiteral(".a"),        QStringLiteral(".b~3"),
                               QStringLiteral("gone"),    QStringLiteral("gone~1"),    QStringLiteral("a.yazilan"),
                               QStringLiteral("a.gelen"), QStringLiteral("a.tasinan"), QStringLiteral("ad soyad.pdf")};
    for (const QStringList& names : {kept, swept})
        for (const QString& name : names)
            if (name != QStringLiteral("tutulan"))
                touch(name);
    touch(QStringLiteral("alt/icinde"));
    // A writer holding "tutulan" has staged it and not placed it yet.
    ASSERT_EQ(DocumentBlobStore::claimFileName(folder(), QStringLiteral("tutulan")), QStringLiteral("tutulan"));

    test::SyncRecorder recorder;
    int removed = 0;
    recorder.during([&] { removed = test::runTask(removeUnnamedFiles(blobs)); });
    EXPECT_EQ(removed, swept.size());
    QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = kept;
    expected.removeOne(QStringLiteral("tutulan"));
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/alt/icinde")));
    EXPECT_EQ(recorder.syncs, QStringList{QStringLiteral("content_files.hive")});
    EXPECT_TRUE(recorder.callerSyncs.isEmpty());

    // Nothing to go: no sync. Once the writer lets go, its file goes too.
    recorder.during([&] { removed = test::runTask(removeUnnamedFiles(blobs)); });
    EXPECT_EQ(removed, 0);
    EXPECT_TRUE(recorder.syncs.isEmpty());
    DocumentBlobStore::releaseFileName(folder(), QStringLiteral("tutulan"));
    EXPECT_EQ(test::runTask(removeUnnamedFiles(blobs)), 1);
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/.tutulan")));

    // Documents written while the sweep runs (a new one, one written again
    // over the file it named) keep their files.
    QCoro::Task<int> sweeping = removeUnnamedFiles(blobs); // suspended while a worker lists the folder
    const QString added = DocumentStore::put("yeni", QStringLiteral("y.pdf"));
    blobs.write(QStringLiteral("a"), documentRecord("a yeniden", QStringLiteral("a.pdf")));
    EXPECT_EQ(test::runTask(std::move(sweeping)), 0);
    EXPECT_EQ(DocumentStore::bytes(added), QByteArray("yeni"));
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("a")), QByteArray("a yeniden"));
}

// A record whose id the store refuses today (written before the rule, or a
// name of "~") may name a file of its id: the sweep keeps it, and so the files
// the caller names as kept. Everything else goes as before.
TEST_F(DocumentStoreTest, TheSweepKeepsFilesOfRefusedIdsAndThoseTheCallerKeeps)
{
    auto blobs = DocumentStore::blobs();
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const char* id : {"ilaç-1", "a~1", "a"})
        blobs.box()->put(QString::fromUtf8(id), Record{{"file", id}});
    const QStringList kept = {QStringLiteral("ilaç-1"), QStringLiteral("ilaç-1~2"), QStringLiteral("a~1"),
                              QStringLiteral("a"), QStringLiteral("rapor.pdf")};
    const QStringList swept = {QStringLiteral("a~2"), QStringLiteral("ilaç-2"), QStringLiteral(".ilaç-1"),
                               QStringLiteral("rapor2.pdf")};
    for (const QStringList& names : {kept, swept}) {
        for (const QString& name : names) {
            QFile f(folder() + u'/' + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
    }
    UnnamedFileKeeps keeps;
    keeps.names = {QStringLiteral("rapor.pdf")};
    EXPECT_EQ(test::runTask(removeUnnamedFiles(blobs, keeps)), swept.size());
    QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = kept;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

// What the caller keeps besides names: the files of ids named elsewhere while
// the box has no record of them (a record there alone says which file is
// current; temporary files are no record's), or every file no record owns;
// and nothing goes when what the keeps came from changed before the deletion.
TEST_F(DocumentStoreTest, TheSweepKeepsFilesOfLostRecordsAndUnownedFilesWhenAsked)
{
    auto blobs = DocumentStore::blobs();
    ASSERT_TRUE(QDir().mkpath(folder()));
    blobs.box()->put(QStringLiteral("a"), Record{{"file", "a~1"}});
    const QStringList names = {QStringLiteral("a"),    QStringLiteral("a~1"),         QStringLiteral(".a~2"),
                               QStringLiteral("b"),    QStringLiteral("b~1"),         QStringLiteral(".b"),
                               QStringLiteral("b~01"), QStringLiteral("ad soyad.pdf")};
    UnnamedFileKeeps ids;
    ids.ids = {QStringLiteral("a"), QStringLiteral("b")};
    UnnamedFileKeeps unowned;
    unowned.unowned = true;
    UnnamedFileKeeps changed;
    changed.current = [] { return false; };
    const struct {
        const char* name;
        UnnamedFileKeeps keeps;
        QStringList kept;
    } cases[] = {
        {"nothing more", {}, {QStringLiteral("a~1")}},
        {"ids named elsewhere", ids, {QStringLiteral("a~1"), QStringLiteral("b"), QStringLiteral("b~1")}},
        {"every unowned file",
         unowned,
         {QStringLiteral("a~1"), QStringLiteral("b"), QStringLiteral("b~1"), QStringLiteral(".b"),
          QStringLiteral("b~01"), QStringLiteral("ad soyad.pdf")}},
        {"changed before the deletion", changed, names},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : names) {
            QFile f(folder() + u'/' + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        EXPECT_EQ(test::runTask(removeUnnamedFiles(blobs, c.keeps)), names.size() - c.kept.size());
        QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        QStringList expected = c.kept;
        left.sort();
        expected.sort();
        EXPECT_EQ(left, expected);
    }
}
