// Restoring archives: round trips of both scopes, the personal merge rules,
// password outcomes, refusals of unsafe or oversized archives (nothing changes),
// undoing a half-done restore, locking the vault and the patient section.
#include "backup/backup_errors.h"
#include "backup/backup_restore.h"
#include "backup/backup_writer.h"
#include "backup/backup_zip_writer.h"
#include "backup_test_support.h"
#include "patients/patient_session.h"
#include "patients/vault_session.h"
#include "storage/document_blob_store.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// Fails exactly the n-th write call (put, putAll, remove, clear) of the box
// it wraps; every other call goes through.
class NthWriteFailingBox : public Box {
public:
    // failOn 0 with failFlush: every write goes through, forcing to disk fails.
    NthWriteFailingBox(std::shared_ptr<Box> inner, int failOn, bool failFlush = false)
        : m_inner(std::move(inner)), m_failOn(failOn), m_failFlush(failFlush)
    {
    }
    QString name() const override { return m_inner->name(); }
    QString path() const override { return m_inner->path(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    bool isLazy() const override { return m_inner->isLazy(); }
    std::optional<Record> get(const BoxKey& key) const override { return m_inner->get(key); }
    bool containsKey(const BoxKey& key) const override { return m_inner->containsKey(key); }
    std::vector<BoxKey> keys() const override { return m_inner->keys(); }
    std::vector<Record> values() const override { return m_inner->values(); }
    int length() const override { return m_inner->length(); }
    int deletedEntries() const override { return m_inner->deletedEntries(); }
    void put(const BoxKey& k, const Record& v) override { count(), m_inner->put(k, v); }
    void putAll(const std::vector<std::pair<BoxKey, Record>>& e) override { count(), m_inner->putAll(e); }
    void remove(const BoxKey& k) override { count(), m_inner->remove(k); }
    void removeAll(const std::vector<BoxKey>& k) override { count(), m_inner->removeAll(k); }
    int clear() override { return count(), m_inner->clear(); }
    void flush() override
    {
        if (m_failFlush)
            throw StorageError(QStringLiteral("Disk dolu."));
        m_inner->flush();
    }
    void compact() override { m_inner->compact(); }
    void close() override { m_inner->close(); }
    void deleteFromDisk() override { m_inner->deleteFromDisk(); }

private:
    void count()
    {
        if (++m_writes == m_failOn)
            throw StorageError(QStringLiteral("Disk dolu."));
    }
    std::shared_ptr<Box> m_inner;
    int m_failOn;
    bool m_failFlush;
    int m_writes = 0;
};

// Byte arrays as lists of numbers, so that a stored record and its restored
// copy compare equal.
Record plain(const Record& value)
{
    if (value.is_binary()) {
        Record list = Record::array();
        for (const std::uint8_t b : value.get_binary())
            list.push_back(b);
        return list;
    }
    if (value.is_object()) {
        Record out = Record::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = plain(it.value());
        return out;
    }
    if (value.is_array()) {
        Record out = Record::array();
        for (const Record& e : value)
            out.push_back(plain(e));
        return out;
    }
    return value;
}

class BackupRestoreTest : public ::testing::Test {
protected:
    void SetUp() override { openBackupTestBoxes(); }
    void TearDown() override { closeBackupTestBoxes(); }

    QString archive(const QString& name = QStringLiteral("yedek.zip")) const
    {
        return tempDir() + QStringLiteral("/") + name;
    }
    QString build(std::optional<QString> password, BackupScope scope)
    {
        return runTask(buildBackupFile(archive(), password, scope));
    }
    BackupRestoreSummary restore(const QString& path, std::optional<QString> password = std::nullopt)
    {
        return runTask(restoreFromBackupFile(path, password));
    }
    QString refusal(const QString& path, std::optional<QString> password = std::nullopt)
    {
        return errorOfTask(restoreFromBackupFile(path, password));
    }

    // An archive of our writer with a hand-made data file and entries.
    QString handMade(const Record& data, const std::vector<std::pair<QString, QByteArray>>& entries = {},
                     const QString& name = QStringLiteral("el.zip"))
    {
        const QString dir = tempDir() + QStringLiteral("/el_") + name;
        QDir().mkpath(dir);
        BackupZipJob job;
        job.zipPath = archive(name);
        int n = 0;
        const auto add = [&](const QString& entry, const QByteArray& bytes) {
            const QString file = dir + QStringLiteral("/") + QString::number(n++);
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            job.entries.emplace_back(entry, file);
        };
        add(QStringLiteral("data.json"), QByteArray::fromStdString(data.dump()));
        for (const auto& [entry, bytes] : entries)
            add(entry, bytes);
        writeBackupZip(job);
        return job.zipPath;
    }

    // Every box a restore may write, documents and picked files.
    static std::string snapshot()
    {
        Record all = Record::object();
        QStringList names = backupAllowedBoxNames();
        names << kMenuBox << kContentBox << kCodeListBox << kFeedbackBox << kCannedRepliesBox;
        for (const QString& name : names)
            if (BoxStore::isBoxOpen(name))
                all[name.toStdString()] = plain(dumpBox(name));
        const DocumentBlobStore blobs = DocumentStore::blobs();
        for (const QString& id : blobs.keys()) {
            const auto doc = blobs.read(id);
            all["docs"][id.toStdString()] = (*doc)["name"];
            all["docBytes"][id.toStdString()] =
                QCryptographicHash::hash(*bytesFromValue((*doc)["bytes"]), QCryptographicHash::Sha256)
                    .toHex()
                    .toStdString();
        }
        for (auto [path, bytes] : pickedFiles().asKeyValueRange())
            all["files"][path.toStdString()] =
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
        return all.dump();
    }

    // A device holding something in every kind of store.
    static void fillDevice()
    {
        putRecord(kMenuBox, menuNode("m1"));
        putRecord(kMenuBox, menuNode("m2", "m1", false));
        putRecord(kContentBox, contentItem("c1", "m2"));
        box(kCodeListBox)->put(QStringLiteral("m1"), Record::array({"A01", "Bir", "A02", "İki", "tek"}));
        putRecord(kFeedbackBox, Record{{"id", "f1"}, {"text", "öneri"}});
        box(kCannedRepliesBox)->put(QStringLiteral("r1"), "Teşekkürler");
        box(QStringLiteral("be_banks"))->put(QStringLiteral("b1"), Record{{"id", "b1"}, {"ad", "Ziraat"}, {"n", 2.5}});
        box(QStringLiteral("be_attachments"))
            ->put(QStringLiteral("a1"), Record{{"id", "a1"}, {"bytes", Record::binary({0, 7, 255})}, {"size", 3}});
        box(kSettingsBox)->put(QStringLiteral("themeMode"), "dark");
        box(QStringLiteral("be_access"))->put(QStringLiteral("market"), true);
        box(kSavedPasswordsBox)->put(QStringLiteral("s1"), Record{{"id", "s1"}, {"value", "enc1:xyz"}});
        box(kPatientsBox)->put(QStringLiteral("p1"), Record{{"id", "p1"}, {"ad", "enc1:abc"}});
        putRecord(kContentVersionsBox, Record{{"id", "v1"}, {"text", "eski"}});
        box(kUserActivityBox)->put(QStringLiteral("2026-03-01"), Record{{"sec", 30}});
        DocumentStore::put(QByteArray("belge-içeriği"), QStringLiteral("ruhsat.pdf"));
        writePickedFile(QStringLiteral("x/resim.png"), QByteArray("png"));
    }

    static void wipeDevice()
    {
        QStringList names = backupAllowedBoxNames();
        names << kMenuBox << kContentBox << kCodeListBox << kFeedbackBox << kCannedRepliesBox;
        for (const QString& name : names)
            if (BoxStore::isBoxOpen(name))
                box(name)->clear();
        const DocumentBlobStore blobs = DocumentStore::blobs();
        for (const QString& id : blobs.keys())
            DocumentStore::remove(id);
        QDir(AppPaths::documentsDir() + QStringLiteral("/rudo_files")).removeRecursively();
        writePickedFile(QStringLiteral("sonradan.txt"), QByteArray("yeni"));
    }
};

} // namespace

TEST(BackupRelativePath, OnlyPlainRelativePathsAreSafe)
{
    for (const char* safe : {"a/b.png", "a", "x/y/z.txt", "ş/ğ.pdf"})
        EXPECT_TRUE(isSafeBackupRelativePath(QString::fromUtf8(safe))) << safe;
    for (const char* unsafe : {"", "/a", "\\a", "a//b", "a/", "./a", "a/../b", "..", ".", "c:x", "a\\b"})
        EXPECT_FALSE(isSafeBackupRelativePath(QString::fromUtf8(unsafe))) << unsafe;
}

TEST_F(BackupRestoreTest, AFullBackupComesBackAsItWasAfterTheDeviceWasWiped)
{
    fillDevice();
    const std::string before = snapshot();
    build(QStringLiteral("Parola123"), BackupScope::full);
    wipeDevice();
    putRecord(kMenuBox, menuNode("sonradan"));
    ASSERT_NE(snapshot(), before);

    const BackupRestoreSummary summary = restore(archive(), QStringLiteral("Parola123"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(summary.scope, BackupScope::full);
    EXPECT_EQ(summary.menus, 2);
    EXPECT_EQ(summary.contents, 1 + 2);
    EXPECT_EQ(summary.feedback, 1);
    EXPECT_EQ(summary.files, 1);
    EXPECT_EQ(summary.keptPublishedMenus, 0);
    int boxes = 0;
    int records = 0;
    for (const QString& name : backupAllowedBoxNames())
        if (BoxStore::isBoxOpen(name)) {
            ++boxes;
            records += box(name)->length();
        }
    EXPECT_EQ(summary.boxes, boxes);
    EXPECT_EQ(summary.records, records);
    EXPECT_EQ(*bytesFromValue((*box(QStringLiteral("be_attachments"))->get(QStringLiteral("a1")))["bytes"]),
              QByteArray("\x00\x07\xff", 3));
    // A restored document's record describes its file as a stored one does.
    const DocumentBlobStore blobs = DocumentStore::blobs();
    ASSERT_EQ(blobs.keys().size(), 1u);
    const QString id = blobs.keys().front();
    const Record meta = *blobs.raw(id);
    const QByteArray bytes("belge-içeriği");
    EXPECT_EQ(meta["name"], "ruhsat.pdf");
    EXPECT_EQ(meta["size"], bytes.size());
    EXPECT_EQ(meta["sha256"], QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString());
    EXPECT_EQ(meta["file"], id.toStdString());
    EXPECT_TRUE(meta["addedAt"].is_string());
    EXPECT_TRUE(noWorkFolderLeft());
    EXPECT_FALSE(QFileInfo::exists(AppPaths::documentsDir() + QStringLiteral("/rudo_files_restore_staging")));
}

TEST_F(BackupRestoreTest, APersonalBackupMergesTheTreeAndClearsNoReferenceStore)
{
    fillDevice();
    box(kTestDataPackMetaBox)->put(QStringLiteral("installedVersion"), "1");
    build(QStringLiteral("Parola123"), BackupScope::personal);
    wipeDevice();
    putRecord(kMenuBox, menuNode("pack"));
    box(kCodeListBox)->put(QStringLiteral("pack"), Record::array({"K", "T"}));
    putRecord(kFeedbackBox, Record{{"id", "f9"}});
    box(kCannedRepliesBox)->put(QStringLiteral("r9"), "Merhaba");

    const BackupRestoreSummary summary = restore(archive(), QStringLiteral("Parola123"));
    EXPECT_EQ(summary.scope, BackupScope::personal);
    EXPECT_EQ(summary.menus, 1); // m2 only: m1 is published
    EXPECT_EQ(summary.contents, 1);
    EXPECT_TRUE(box(kMenuBox)->containsKey(QStringLiteral("pack")));
    EXPECT_TRUE(box(kMenuBox)->containsKey(QStringLiteral("m2")));
    EXPECT_FALSE(box(kMenuBox)->containsKey(QStringLiteral("m1")));
    EXPECT_TRUE(box(kContentBox)->containsKey(QStringLiteral("c1")));
    EXPECT_TRUE(box(kCodeListBox)->containsKey(QStringLiteral("pack")));
    EXPECT_TRUE(box(kFeedbackBox)->containsKey(QStringLiteral("f9")));
    EXPECT_TRUE(box(kCannedRepliesBox)->containsKey(QStringLiteral("r9")));
    EXPECT_FALSE(box(kContentVersionsBox)->containsKey(QStringLiteral("v1")));
    EXPECT_EQ(box(QStringLiteral("be_banks"))->length(), 1);
    EXPECT_EQ(pickedFiles().keys(), QStringList{"x/resim.png"});
}

TEST_F(BackupRestoreTest, APersonalArchiveLeavesPublishedDeviceNodesAlone)
{
    const Record data{{"formatVersion", 2},
                      {"scope", "personal"},
                      {"menuNodes", Record::array({menuNode("pub", nullptr, Record(Record::value_t::null)),
                                                   menuNode("off"), menuNode("new")})}};
    Record devicePub = menuNode("pub");
    devicePub["title"] = "Cihazdaki";
    putRecord(kMenuBox, devicePub);
    putRecord(kMenuBox, menuNode("off", nullptr, false));
    const BackupRestoreSummary summary = restore(handMade(data));
    EXPECT_EQ(summary.menus, 3);
    EXPECT_EQ(summary.keptPublishedMenus, 1);
    EXPECT_EQ((*box(kMenuBox)->get(QStringLiteral("pub")))["title"], "Cihazdaki");
    EXPECT_FALSE((*box(kMenuBox)->get(QStringLiteral("off"))).contains("isPublished"));
    EXPECT_TRUE(box(kMenuBox)->containsKey(QStringLiteral("new")));
}

TEST_F(BackupRestoreTest, AnEmptyFullArchiveIsRefusedOnlyOverExistingMenus)
{
    const QString empty = handMade(Record{{"scope", "full"}, {"menuNodes", Record::array()}});
    putRecord(kMenuBox, menuNode("m1"));
    EXPECT_EQ(refusal(empty), QStringLiteral("FormatException: Bu yedek BOŞ görünüyor (hiç menü içermiyor) ama cihazda "
                                             "veri var; geri yükleme yapılmadı. Yanlış dosyayı seçtiyseniz başka bir "
                                             "yedek deneyin."));
    EXPECT_TRUE(box(kMenuBox)->containsKey(QStringLiteral("m1")));
    box(kMenuBox)->clear();
    EXPECT_EQ(restore(empty).menus, 0);
}

TEST_F(BackupRestoreTest, PasswordOutcomes)
{
    putRecord(kMenuBox, menuNode("m"));
    build(QStringLiteral("Parola123"), BackupScope::full);
    const QString encrypted = archive();
    const QString plainArchive = handMade(Record{{"menuNodes", Record::array({menuNode("m")})}});
    const QString notZip = tempDir() + QStringLiteral("/not.zip");
    QFile f(notZip);
    f.open(QIODevice::WriteOnly);
    f.write("bu bir zip değil");
    f.close();

    struct Case {
        QString path;
        std::optional<QString> password;
        QString message; // empty: restored
    };
    const QString wrong = QStringLiteral("Yedek açılamadı: parola yanlış olabilir.");
    const std::vector<Case> cases{
        {encrypted, std::nullopt, QStringLiteral("Bu yedek parolalı; yedek parolasını girin.")},
        {encrypted, QString(), QStringLiteral("Bu yedek parolalı; yedek parolasını girin.")},
        {encrypted, QStringLiteral("Yanlis123"), wrong},
        {notZip, std::nullopt, QStringLiteral("Bu yedek parolalı görünüyor; yedek parolasını girin.")},
        {notZip, QStringLiteral("Parola123"), wrong},
        {plainArchive, QStringLiteral("Parola123"), {}},
        {encrypted, QStringLiteral("Parola123"), {}},
    };
    for (const Case& c : cases) {
        try {
            restore(c.path, c.password);
            EXPECT_TRUE(c.message.isEmpty()) << c.path.toStdString();
        } catch (const BackupPasswordException& e) {
            EXPECT_EQ(e.message(), c.message) << c.path.toStdString();
        }
    }
}

TEST_F(BackupRestoreTest, UnsafeOrDamagedContentIsRefusedAndNothingChanges)
{
    fillDevice();
    const std::string before = snapshot();
    const QByteArray pdf("pdf");
    const std::string sha = QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex().toStdString();
    const Record menus{{"menuNodes", Record::array({menuNode("z")})}};
    const auto withDocs = [&](const Record& docs) {
        Record d = menus;
        d["documentFiles"] = docs;
        return d;
    };
    struct Case {
        Record data;
        std::vector<std::pair<QString, QByteArray>> entries;
        QString message;
    };
    const std::vector<Case> cases{
        {menus, {{"files/ok.txt", "1"}, {"files/../x", "2"}},
         "Geçersiz yedek: güvenli olmayan dosya yolu (\"../x\")."},
        {menus, {{"files/a\\b", "2"}}, "Geçersiz yedek: güvenli olmayan dosya yolu (\"a\\b\")."},
        {withDocs({{"..", {{"name", "x"}}}}), {{"docdb/..", pdf}}, "Geçersiz yedek: güvenli olmayan belge kimliği."},
        {withDocs({{"a/b", {{"name", "x"}}}}), {{"docdb/a/b", pdf}}, "Geçersiz yedek: güvenli olmayan belge kimliği."},
        {withDocs({{"d1", {{"name", "fatura.pdf"}, {"sha256", std::string(64, '0')}}}}), {{"docdb/d1", pdf}},
         "Geçersiz yedek: \"fatura.pdf\" belgesi bozuk (sağlama toplamı tutmuyor)."},
        {withDocs({{"d1", {{"name", "fatura.pdf"}, {"sha256", sha}}}}), {},
         "Geçersiz yedek: \"docdb/d1\" belgesi zip içinde yok."},
        {Record{{"formatVersion", 3}}, {}, "Bu yedek daha yeni bir uygulama sürümüyle alınmış (biçim 3). Lütfen uygulamayı güncelleyin."},
        {Record{{"menuNodes", Record::array({Record{{"id", ""}}})}}, {},
         "Geçersiz yedek: \"menuNodes\" içinde kimliği (id) olmayan kayıt var."},
        {Record{{"contentItems", Record::array({"metin"})}}, {}, "Geçersiz yedek: \"contentItems\" içinde kayıt nesnesi değil."},
        {Record{{"codeLists", {{"m", Record::array({1})}}}}, {},
         "Geçersiz yedek: \"codeLists[m]\" metin olmayan değer içeriyor."},
        {Record{{"codeLists", {{"m", "x"}}}}, {}, "Geçersiz yedek: \"codeLists[m]\" bir liste değil."},
        {Record{{"boxes", {{"be_banks", Record::array()}}}}, {}, "Geçersiz yedek: \"boxes.be_banks\" beklenen türde değil."},
        {Record{{"formatVersion", "2"}}, {}, "Geçersiz yedek: \"formatVersion\" beklenen türde değil."},
        {Record::array(), {}, "Geçersiz yedek: \"data.json\" beklenen türde değil."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = handMade(c.data, c.entries, QStringLiteral("c%1.zip").arg(n++));
        EXPECT_EQ(refusal(path), QStringLiteral("FormatException: ") + c.message) << c.message.toStdString();
        EXPECT_EQ(snapshot(), before) << c.message.toStdString();
    }
    // Not JSON at all, and no data file.
    BackupZipJob job;
    job.zipPath = archive(QStringLiteral("nodata.zip"));
    const QString loose = tempDir() + QStringLiteral("/tek.txt");
    QFile looseFile(loose);
    looseFile.open(QIODevice::WriteOnly);
    looseFile.write("x");
    looseFile.close();
    job.entries.emplace_back(QStringLiteral("files/tek.txt"), loose);
    writeBackupZip(job);
    EXPECT_EQ(refusal(job.zipPath), QStringLiteral("FormatException: Geçersiz yedek dosyası: data.json bulunamadı."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BackupRestoreTest, AnEntryNamedFilesAloneIsPassedOverAndAFormatOneArchiveIsRestored)
{
    const Record data{{"menuNodes", Record::array({menuNode("m")})}};
    const QString path = handMade(data, {{"files/", "x"}, {"files/a/b.txt", "b"}, {"diger.txt", "d"}});
    const BackupRestoreSummary summary = restore(path);
    EXPECT_EQ(summary.files, 1);
    EXPECT_EQ(pickedFiles().keys(), QStringList{"a/b.txt"});
}

// The extracted file of a document is moved into the store, so a document
// listed twice must still be placed once.
TEST_F(BackupRestoreTest, ADocumentListedTwiceIsRestoredOnceUnderItsLastName)
{
    const QString dir = tempDir() + QStringLiteral("/iki");
    QDir().mkpath(dir);
    const auto file = [&dir](const QString& name, const QByteArray& bytes) {
        QFile f(dir + QStringLiteral("/") + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    BackupZipJob job;
    job.zipPath = archive(QStringLiteral("iki.zip"));
    job.entries.emplace_back(QStringLiteral("data.json"),
                             file(QStringLiteral("data.json"),
                                  QByteArray("{\"menuNodes\":[") + QByteArray::fromStdString(menuNode("m").dump())
                                      + "],\"documentFiles\":{\"d1\":{\"name\":\"a.pdf\"},\"d1\":{\"name\":\"b.pdf\"}}}"));
    job.entries.emplace_back(QStringLiteral("docdb/d1"), file(QStringLiteral("d1"), QByteArray("pdf")));
    writeBackupZip(job);

    restore(job.zipPath);
    const auto doc = DocumentStore::blobs().read(QStringLiteral("d1"));
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["name"], "b.pdf");
    EXPECT_EQ(*bytesFromValue((*doc)["bytes"]), QByteArray("pdf"));
}

TEST_F(BackupRestoreTest, EntrySizesAreLimitedByWhatReallyDecompresses)
{
    const Record data{{"menuNodes", Record::array({menuNode("m")})}};
    const QString exact = handMade(data, {{"files/tam.bin", QByteArray(26214400, '\0')}}, QStringLiteral("tam.zip"));
    EXPECT_EQ(restore(exact).files, 1);
    const QString over = handMade(data, {{"files/fazla.bin", QByteArray(26214401, '\0')}}, QStringLiteral("fazla.zip"));
    EXPECT_EQ(refusal(over), QStringLiteral("FormatException: Yedekteki bir dosya 25 MB'tan büyük: files/fazla.bin"));

    // A directory that claims 100 bytes for an entry that inflates to 30 MB.
    fillDevice();
    const std::string before = snapshot();
    const QString bomb = handMade(data, {{"files/bomba.bin", QByteArray(30 * 1048576, '\0')}}, QStringLiteral("bomba.zip"));
    QFile f(bomb);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const QByteArray size30(QByteArray::fromHex("0000e001")); // 30 MiB, little-endian
    const QByteArray size100(QByteArray::fromHex("64000000"));
    ASSERT_EQ(bytes.count(size30), 2) << "local header and central directory";
    bytes.replace(size30, size100);
    f.seek(0);
    f.write(bytes);
    f.close();
    EXPECT_EQ(refusal(bomb), QStringLiteral("FormatException: Yedekteki bir dosya 25 MB'tan büyük: files/bomba.bin"));
    EXPECT_EQ(snapshot(), before);

    BackupRestoreLimits limits;
    limits.maxTotalBytes = 1000;
    setBackupRestoreLimits(limits);
    const QString total = handMade(data, {{"files/a", QByteArray(600, 'a')}, {"files/b", QByteArray(600, 'b')}},
                                   QStringLiteral("toplam.zip"));
    EXPECT_EQ(refusal(total), QStringLiteral("FormatException: Yedeğin açılmış boyutu 0 GB'ı aşıyor."));
}

TEST_F(BackupRestoreTest, AWriteFailingHalfWayLeavesEveryStoreAsItWas)
{
    fillDevice();
    build(QStringLiteral("Parola123"), BackupScope::full);
    putRecord(kMenuBox, menuNode("sonradan"));
    box(QStringLiteral("be_banks"))->put(QStringLiteral("b2"), Record{{"id", "b2"}});
    DocumentStore::put(QByteArray("yeni belge"), QStringLiteral("yeni.pdf"));
    writePickedFile(QStringLiteral("sonradan.txt"), QByteArray("yeni"));
    const std::string before = snapshot();

    const auto real = box(QStringLiteral("be_patients"));
    BoxStore::registerBox(QStringLiteral("be_patients"), std::make_shared<NthWriteFailingBox>(real, 2));
    EXPECT_EQ(refusal(archive(), QStringLiteral("Parola123")), QStringLiteral("Disk dolu."));
    BoxStore::registerBox(QStringLiteral("be_patients"), real);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(QFileInfo::exists(AppPaths::documentsDir() + QStringLiteral("/rudo_files_restore_staging")));
    EXPECT_TRUE(noWorkFolderLeft());
}

// Everything is written first and forced to disk at the end: a failure there
// still undoes the whole restore, overwritten documents and picked files too.
TEST_F(BackupRestoreTest, AFailureForcingTheRestoreToDiskLeavesEveryStoreAsItWas)
{
    fillDevice();
    build(QStringLiteral("Parola123"), BackupScope::full);
    const DocumentBlobStore blobs = DocumentStore::blobs();
    for (const QString& id : blobs.keys()) {
        Record doc = *blobs.read(id);
        doc["bytes"] = bytesValue(QByteArray("sonra değişen içerik"));
        DocumentStore::blobs().write(id, doc);
    }
    writePickedFile(QStringLiteral("sonradan.txt"), QByteArray("yeni"));
    const std::string before = snapshot();

    const auto real = box(QStringLiteral("be_patients"));
    BoxStore::registerBox(QStringLiteral("be_patients"), std::make_shared<NthWriteFailingBox>(real, 0, true));
    EXPECT_EQ(refusal(archive(), QStringLiteral("Parola123")), QStringLiteral("Disk dolu."));
    BoxStore::registerBox(QStringLiteral("be_patients"), real);
    EXPECT_EQ(snapshot(), before);
    EXPECT_NE(before.find("sonradan.txt"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(AppPaths::documentsDir() + QStringLiteral("/rudo_files_restore_staging")));
    EXPECT_TRUE(noWorkFolderLeft());

    restore(archive(), QStringLiteral("Parola123")); // and the archive still restores
    EXPECT_NE(snapshot(), before);
}

TEST_F(BackupRestoreTest, ARestoreIntoAPersonalBoxThatFailedToOpenIsRefused)
{
    fillDevice();
    build(QStringLiteral("Parola123"), BackupScope::full);
    closeBackupTestBoxes();
    QFile f(AppPaths::documentsDir() + QStringLiteral("/be_banks.hive"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    bytes[bytes.size() - 6] = static_cast<char>(bytes[bytes.size() - 6] ^ 0x5A);
    f.seek(0);
    f.write(bytes);
    f.close();
    openBackupTestBoxes();
    ASSERT_EQ(PersonalBoxes::last().locked, QStringList{"be_banks"});
    putRecord(kMenuBox, menuNode("sonradan"));
    const std::string before = snapshot();
    EXPECT_TRUE(refusal(archive(), QStringLiteral("Parola123"))
                    .startsWith(QStringLiteral("Kişisel veriler açılamadı (1 kutu), bu yüzden geri yükleme yapılmadı")));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BackupRestoreTest, RestoredVaultAndPatientBoxesLockTheirSections)
{
    const unsigned char k1[VaultKey::kSize] = {1};
    const unsigned char k2[VaultKey::kSize] = {2};
    VaultSession::setKey(VaultKey::fromBytes(k1, VaultKey::kSize));
    PatientSession::setKey(VaultKey::fromBytes(k2, VaultKey::kSize));
    const Record banksOnly{{"menuNodes", Record::array({menuNode("m")})},
                           {"boxes", {{"be_banks", {{"b", 1}}}, {"app_users", {{"u", 1}}}}}};
    BoxStore::closeBox(QStringLiteral("be_loans"));
    Record withClosed = banksOnly;
    withClosed["boxes"]["be_loans"] = {{"l", 1}};
    const BackupRestoreSummary summary = restore(handMade(withClosed));
    EXPECT_EQ(summary.boxes, 1);
    EXPECT_EQ(summary.records, 1);
    EXPECT_TRUE(VaultSession::isOpen());
    EXPECT_TRUE(PatientSession::isOpen());
    ASSERT_TRUE(BoxStore::isBoxOpen(QStringLiteral("app_users")));
    EXPECT_FALSE(box(QStringLiteral("app_users"))->containsKey(QStringLiteral("u")));

    Record patients = banksOnly;
    patients["boxes"]["be_patients"] = {{"p", 1}};
    restore(handMade(patients, {}, QStringLiteral("p.zip")));
    EXPECT_TRUE(VaultSession::isOpen());
    EXPECT_FALSE(PatientSession::isOpen());
    Record vault = banksOnly;
    vault["boxes"]["be_password_lock"] = {{"pin", 1}};
    restore(handMade(vault, {}, QStringLiteral("v.zip")));
    EXPECT_FALSE(VaultSession::isOpen());
}
