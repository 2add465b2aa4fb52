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
#include <QRegularExpression>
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
    EXPECT_FALSE(QFile::exists(folder() + QLatin1Char('/') + id + QStringLiteral(".yazilan")));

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
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 1);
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
    unnamed["bytes"] = bytesValue("yeni");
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
    DocumentStore::remove(longest);
    EXPECT_FALSE(blobs.raw(longest).has_value());
    EXPECT_FALSE(QFile::exists(*blobs.file(longest)));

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

    // A temporary file left readable by an earlier attempt is narrowed too.
    QFile left(dir + QStringLiteral("/b.yazilan"));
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

TEST_F(DocumentStoreTest, OpeningMovesBytesOutOfTheBox)
{
    {
        auto box = BoxStore::openBox(kContentFilesBox);
        box->put(QStringLiteral("eski-1"), documentRecord("bir", QStringLiteral("1.pdf")));
        box->put(QStringLiteral("eski-2"), documentRecord("iki", QStringLiteral("2.pdf")));
        box->put(QStringLiteral("meta"), Record{{"name", "m"}});
        BoxStore::closeAll();
    }
    DocumentStore::ensureOpen();
    auto blobs = DocumentStore::blobs();
    EXPECT_EQ(readFile(folder() + QStringLiteral("/eski-1")), QByteArray("bir"));
    EXPECT_FALSE(blobs.raw(QStringLiteral("eski-2"))->contains("bytes"));
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("eski-2")), QByteArray("iki"));
    EXPECT_EQ(blobs.box()->deletedEntries(), 0); // compacted
    // A second run moves nothing.
    EXPECT_EQ(blobs.migrateBytesToFiles(), 0);

    // One record that cannot be moved: the others still move, no compaction.
    blobs.box()->put(QStringLiteral("eski-3"), documentRecord("üç", QStringLiteral("3.pdf")));
    blobs.box()->put(QStringLiteral("bozuk"), Record{{"name", "b"}, {"bytes", {1, 999}}});
    EXPECT_EQ(blobs.migrateBytesToFiles(), 1);
    EXPECT_EQ(DocumentStore::bytes(QStringLiteral("eski-3")), QByteArray("üç"));
    EXPECT_TRUE(blobs.raw(QStringLiteral("bozuk"))->contains("bytes"));
    EXPECT_GT(blobs.box()->deletedEntries(), 0);
}

// A record names its file only once the file and its name are on the disk:
// the file, then its folder, are synced before the record is written, also
// when the record's bytes move out of the box. A move cut off before the new
// name lasted (only the temporary file is left) is made again at the next
// opening from the bytes the record still holds.
TEST_F(DocumentStoreTest, AFileAndItsNameAreOnTheDiskBeforeTheRecordNamesIt)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    DocumentStore::ensureOpen();
    test::SyncRecorder recorder;
    QString id;
    const QStringList syncs = recorder.during([&] { id = DocumentStore::put("veri", QStringLiteral("v.pdf")); });
    // (The box file is new: its first write makes its name durable too.)
    EXPECT_EQ(syncs, (QStringList{id + QStringLiteral(".yazilan"), QStringLiteral("klasör:rudo_belgeler"),
                                  QStringLiteral("content_files.hive"), QStringLiteral("klasör:documents")}));
    BoxStore::closeAll();

    {
        auto box = BoxStore::openBox(kContentFilesBox);
        box->put(QStringLiteral("eski-1"), documentRecord("bir", QStringLiteral("1.pdf")));
        BoxStore::closeAll();
    }
    QFile left(folder() + QStringLiteral("/eski-1.yazilan"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("b");
    left.close();
    const QStringList opening = recorder.during([] { DocumentStore::ensureOpen(); });
    EXPECT_EQ(opening.mid(0, 3), (QStringList{QStringLiteral("eski-1.yazilan"), QStringLiteral("klasör:rudo_belgeler"),
                                              QStringLiteral("content_files.hive")}));
    EXPECT_EQ(readFile(folder() + QStringLiteral("/eski-1")), QByteArray("bir"));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/eski-1.yazilan")));
    EXPECT_FALSE(DocumentStore::blobs().raw(QStringLiteral("eski-1"))->contains("bytes"));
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
