// Restoring archives: round trips of both scopes, the personal merge rules,
// password outcomes, refusals of unsafe or oversized archives (nothing changes),
// undoing a half-done restore, locking the vault and the patient section.
#include "backup/backup_errors.h"
#include "backup/backup_restore.h"
#include "backup/backup_work_dir.h"
#include "backup/backup_writer.h"
#include "backup/backup_zip_writer.h"
#include "backup/restore_journal.h"
#include "backup_test_support.h"
#include "core/steady_clock.h"
#include "core/tr_date.h"
#include "patients/password_lock_repository.h"
#include "patients/patient_session.h"
#include "patients/saved_password_repository.h"
#include "patients/vault_session.h"
#include "reference/pack_mark.h"
#include "storage/document_blob_store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <iostream>

#include <sys/stat.h>

using namespace rudo;
using namespace rudo::test;

namespace {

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
        return handMadeText(QByteArray::fromStdString(data.dump()), entries, name);
    }
    QString handMadeText(const QByteArray& dataJson, const std::vector<std::pair<QString, QByteArray>>& entries = {},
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
        add(QStringLiteral("data.json"), dataJson);
        for (const auto& [entry, bytes] : entries)
            add(entry, bytes);
        writeBackupZip(job);
        return job.zipPath;
    }
};

// Every file below the folder (hidden ones too): relative path → SHA-256.
QMap<QString, QByteArray> folderDigest(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        out.insert(QDir(root).relativeFilePath(path),
                   QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return out;
}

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
    EXPECT_TRUE(noRestoreLeftovers());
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
    EXPECT_EQ(refusal(empty), QStringLiteral("Bu yedek BOŞ görünüyor (hiç menü içermiyor) ama cihazda "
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
        {menus, {{"files/ok.txt", "1"}, {"files/../x", "2"}}, "Geçersiz yedek: güvenli olmayan dosya yolu (\"../x\")."},
        {menus, {{"files/a\\b", "2"}}, "Geçersiz yedek: güvenli olmayan dosya yolu (\"a\\b\")."},
        {withDocs({{"..", {{"name", "x"}}}}), {{"docdb/..", pdf}}, "Geçersiz yedek: güvenli olmayan belge kimliği."},
        {withDocs({{"a/b", {{"name", "x"}}}}), {{"docdb/a/b", pdf}}, "Geçersiz yedek: güvenli olmayan belge kimliği."},
        {withDocs({{"d1", {{"name", "fatura.pdf"}, {"sha256", std::string(64, '0')}}}}),
         {{"docdb/d1", pdf}},
         "Geçersiz yedek: \"fatura.pdf\" belgesi bozuk (sağlama toplamı tutmuyor)."},
        {withDocs({{"d1", {{"name", "fatura.pdf"}, {"sha256", sha}}}}),
         {},
         "Geçersiz yedek: \"docdb/d1\" belgesi zip içinde yok."},
        {Record{{"formatVersion", 3}},
         {},
         "Bu yedek daha yeni bir uygulama sürümüyle alınmış (biçim 3). Lütfen uygulamayı güncelleyin."},
        {Record{{"menuNodes", Record::array({Record{{"id", ""}}})}},
         {},
         "Geçersiz yedek: \"menuNodes\" içinde kimliği (id) olmayan kayıt var."},
        {Record{{"contentItems", Record::array({"metin"})}},
         {},
         "Geçersiz yedek: \"contentItems\" içinde kayıt nesnesi değil."},
        {Record{{"codeLists", {{"m", Record::array({1})}}}},
         {},
         "Geçersiz yedek: \"codeLists[m]\" metin olmayan değer içeriyor."},
        {Record{{"codeLists", {{"m", "x"}}}}, {}, "Geçersiz yedek: \"codeLists[m]\" bir liste değil."},
        {Record{{"boxes", {{"be_banks", Record::array()}}}},
         {},
         "Geçersiz yedek: \"boxes.be_banks\" beklenen türde değil."},
        {Record{{"formatVersion", "2"}}, {}, "Geçersiz yedek: \"formatVersion\" beklenen türde değil."},
        {Record::array(), {}, "Geçersiz yedek: \"data.json\" beklenen türde değil."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = handMade(c.data, c.entries, QStringLiteral("c%1.zip").arg(n++));
        const QString got = refusal(path);
        EXPECT_EQ(got, c.message) << got.toStdString();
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
    EXPECT_EQ(refusal(job.zipPath), QStringLiteral("Geçersiz yedek dosyası: data.json bulunamadı."));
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
    job.entries.emplace_back(
        QStringLiteral("data.json"),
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
    EXPECT_EQ(refusal(over), QStringLiteral("Yedekteki bir dosya 25 MB'tan büyük: files/fazla.bin"));

    // A directory that claims 100 bytes for an entry that inflates to 30 MB.
    fillDevice();
    const std::string before = snapshot();
    const QString bomb = handMade(data, {{"files/bomba.bin", QByteArray(30 * 1048576, '\0')}},
                                  QStringLiteral("bomba.zip"));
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
    EXPECT_EQ(refusal(bomb), QStringLiteral("Yedekteki bir dosya 25 MB'tan büyük: files/bomba.bin"));
    EXPECT_EQ(snapshot(), before);

    BackupRestoreLimits limits;
    limits.maxTotalBytes = 1000;
    setBackupRestoreLimits(limits);
    const QString total = handMade(data, {{"files/a", QByteArray(600, 'a')}, {"files/b", QByteArray(600, 'b')}},
                                   QStringLiteral("toplam.zip"));
    EXPECT_EQ(refusal(total), QStringLiteral("Yedeğin açılmış boyutu 0 GB'ı aşıyor."));
}

// A failure at any step of the restore: while the new boxes are written (before
// the commit), right after the commit, half-way through putting the new files
// in place, and there again while the undoing runs (the next start then
// finishes the undoing). Every store, overwritten documents and picked files
// included, ends as it was.
TEST_F(BackupRestoreTest, AFailureAtAnyStepLeavesEveryStoreAsItWas)
{
    fillDevice();
    build(QStringLiteral("Parola123"), BackupScope::full);
    putRecord(kMenuBox, menuNode("sonradan"));
    box(QStringLiteral("be_banks"))->put(QStringLiteral("b2"), Record{{"id", "b2"}});
    const DocumentBlobStore blobs = DocumentStore::blobs();
    for (const QString& id : blobs.keys()) {
        Record doc = *blobs.read(id);
        doc["bytes"] = bytesValue(QByteArray("sonra değişen içerik"));
        DocumentStore::blobs().write(id, doc);
    }
    DocumentStore::put(QByteArray("yeni belge"), QStringLiteral("yeni.pdf"));
    writePickedFile(QStringLiteral("sonradan.txt"), QByteArray("yeni"));
    // A pack installed since: the restore would mark its data too.
    box(kTestDataPackMetaBox)->put(QStringLiteral("installedVersion"), "2025.05.01");
    const std::string before = snapshot();

    struct Case {
        const char* name;
        int beforeCommit; // fail at this step (0: not before the commit)
        int afterCommit;  // fail this many steps after the journal was written (-1: not)
        int again;        // and again this many steps later, while undoing (0: not)
    };
    const Case cases[] = {
        {"yeni kutular yazılırken", 3, -1, 0},
        {"kayıt yazılır yazılmaz", 0, 0, 0},
        {"dosyalar yerine konurken", 0, 9, 0},
        {"geri alma da kesilince", 0, 9, 4},
    };
    for (const Case& c : cases) {
        int journalStep = 0;
        int failedAt = 0;
        setRestoreStepHook([&](int n) {
            if (journalStep == 0 && QFileInfo::exists(restoreJournalPath()))
                journalStep = n;
            const bool first = failedAt == 0
                               && (n == c.beforeCommit
                                   || (c.afterCommit >= 0 && journalStep > 0 && n == journalStep + c.afterCommit));
            if (first || (failedAt > 0 && c.again > 0 && n == failedAt + c.again)) {
                if (first)
                    failedAt = n;
                throw StorageError(QStringLiteral("Disk dolu."));
            }
        });
        EXPECT_EQ(refusal(archive(), QStringLiteral("Parola123")), QStringLiteral("Disk dolu.")) << c.name;
        setRestoreStepHook({});
        EXPECT_EQ(QFileInfo::exists(restoreJournalPath()), c.again > 0) << c.name;
        if (c.again > 0) {
            closeBackupTestBoxes();
            recoverInterruptedRestore();
            openBackupTestBoxes();
        }
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_TRUE(noRestoreLeftovers()) << c.name;
        EXPECT_TRUE(noWorkFolderLeft()) << c.name;
    }

    restore(archive(), QStringLiteral("Parola123")); // and the archive still restores
    EXPECT_NE(snapshot(), before);
    EXPECT_EQ(box(kTestDataPackMetaBox)->get(QStringLiteral("dataPackRestored")), Record(true));
    EXPECT_TRUE(noRestoreLeftovers());
}

// A full restore brings the reference records of the pack its backup names.
// Where the device shows another pack, or the same one not whole, its drug
// list and documents do not agree with them: the data asks for a full pack at
// least as new as the restored one (recorded as the version), no install time
// or source is shown. A backup of an older program names no pack, nor does a
// member that does not read or a version that is no pack version: the
// records tell it (here no carried pack: it stays unknown, and what came is
// counted). The extras take the state the backup brings: held ones installed
// or unfinished, the others not installed; a backup that does not say leaves
// them unfinished. The same pack, whole on both sides, and a personal backup
// leave the state as it was; the device's other keys stay.
TEST_F(BackupRestoreTest, ARestoreSaysWhichPackItsReferenceRecordsCameFrom)
{
    const Record v1{{"installedVersion", "2025.02.15"}, {"dataPackFullRequired", false}};
    const Record marks{{"installedAt", nullptr},
                       {"installedSource", nullptr},
                       {"dataPackFullRequired", true},
                       {"dataPackRestored", true},
                       {"dataPackRestoredVersionUnknown", false}};
    const auto with = [](Record base, const Record& more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            base[it.key()] = it.value();
        return base;
    };
    const std::string sha(64, 'a');
    const Record extra{{"extra:ornek-ek", "2000.01.01-ornek"}, {"extra_sha:ornek-ek", sha}};
    const Record builtIn = with(Record{{"installedVersion", "2000.01.01-ornek"},
                                       {"installedAt", "2026-01-02T08:00:00.000"},
                                       {"installedSource", "bundled"},
                                       {"dataPackFullRequired", false}},
                                extra);
    const Record newer = with(builtIn, {{"installedVersion", "2025.05.01"}, {"installedSource", "remote"}});
    // The pack menu m1 of the backup, and the pharmacist's menu: unknown.
    const Record unknown = with(
        marks, {{"installedVersion", nullptr},
                {"dataPackRestoredVersionUnknown", true},
                {"dataPackRestoredRecords", {{"menus", 1}, {"contents", 0}, {"codeLists", 0}, {"own", 1}}}});
    const std::vector<std::string> extraGone{"extra:ornek-ek", "extra_sha:ornek-ek"};
    struct Case {
        const char* name;
        std::optional<Record> atBackup; // none: the box is closed, as for an older program
        Record device;
        BackupScope scope;
        std::optional<Record> after; // the keys set by the restore; none: nothing changes
        std::vector<std::string> gone = {};
        std::optional<Record> member = {}; // written in the archive in place of the backup's own
    };
    const Case cases[] = {
        {"the same pack", v1, with(v1, {{"installedSource", "remote"}}), BackupScope::full, std::nullopt},
        {"no pack on either side", Record::object(), Record::object(), BackupScope::full, std::nullopt},
        {"a device on the built-in pack", v1, builtIn, BackupScope::full,
         with(marks, {{"installedVersion", "2025.02.15"}}), extraGone},
        {"a device on a newer pack", v1, newer, BackupScope::full, with(marks, {{"installedVersion", "2025.02.15"}}),
         extraGone},
        {"records of no pack over a pack", Record::object(), builtIn, BackupScope::full,
         with(marks, {{"installedVersion", nullptr}}), extraGone},
        {"a backup taken over an unfinished install", with(v1, {{"dataPackFullRequired", true}}), v1, BackupScope::full,
         with(marks, {{"installedVersion", "2025.02.15"}})},
        {"a device whose drug list was damaged", v1,
         with(v1, {{"dataPackFullRequired", true}, {"dataPackDamagedBox", "paid_drugs"}}), BackupScope::full,
         with(marks, {{"installedVersion", "2025.02.15"}, {"dataPackDamagedBox", "paid_drugs"}})},
        {"a backup of an older program", std::nullopt, newer, BackupScope::full,
         with(unknown, {{"extra_incomplete:ornek-ek", true}})},
        {"a member that does not read",
         v1,
         newer,
         BackupScope::full,
         with(unknown, {{"extra_incomplete:ornek-ek", true}}),
         {},
         Record("bozuk")},
        {"a version that is no pack version", v1, newer, BackupScope::full, unknown, extraGone,
         Record{{"version", "zzz-tarih-degil" + std::string(1 << 20, 'z')},
                {"whole", true},
                {"extras", Record::object()}}},
        {"an extra the backup holds, over a device without it", with(v1, extra), v1, BackupScope::full, extra},
        {"an extra left unfinished in the backup", with(with(v1, extra), {{"extra_incomplete:ornek-ek", true}}),
         with(with(v1, extra), {{"extra_incomplete:ornek-ek", false}}), BackupScope::full,
         Record{{"extra_incomplete:ornek-ek", true}}},
        {"a personal backup", v1, newer, BackupScope::personal, std::nullopt},
    };
    const auto setMeta = [](const Record& values) {
        box(kTestDataPackMetaBox)->clear();
        for (auto it = values.begin(); it != values.end(); ++it)
            box(kTestDataPackMetaBox)->put(QString::fromStdString(it.key()), it.value());
    };
    Record packMenu = menuNode("m1");
    setPackMark(packMenu);
    putRecord(kMenuBox, packMenu);
    putRecord(kMenuBox, menuNode("kendi", "m1", false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.atBackup) {
            setMeta(*c.atBackup);
        } else {
            BoxStore::closeBox(kTestDataPackMetaBox);
        }
        build(std::nullopt, c.scope);
        if (!c.atBackup)
            openPlainBox(kTestDataPackMetaBox);
        QString path = archive();
        if (c.member) {
            Record data = readDataJson(path);
            data["dataPack"] = *c.member;
            path = handMade(data);
        }
        setMeta(with(c.device, {{"remoteManifestUrl", "http://127.0.0.1:9/manifest.json"}}));
        Record expected = c.after ? with(dumpBox(kTestDataPackMetaBox), *c.after) : dumpBox(kTestDataPackMetaBox);
        for (const std::string& key : c.gone)
            expected.erase(key);

        restore(path);
        // Compared whatever the order of the keys.
        const nlohmann::json now = nlohmann::json::parse(dumpBox(kTestDataPackMetaBox).dump());
        EXPECT_EQ(now, nlohmann::json::parse(expected.dump())) << now.dump();
        EXPECT_TRUE(box(kMenuBox)->containsKey(QStringLiteral("kendi")));
        EXPECT_TRUE(noRestoreLeftovers());
    }
}

TEST_F(BackupRestoreTest, ARestoreIntoAPersonalBoxThatFailedToOpenIsRefused)
{
    fillDevice();
    build(QStringLiteral("Parola123"), BackupScope::full);
    reopenWithDamagedFiles({QStringLiteral("be_banks")});
    ASSERT_EQ(PersonalBoxes::last().locked, QStringList{"be_banks"});
    putRecord(kMenuBox, menuNode("sonradan"));
    const std::string before = snapshot();
    // A damaged file: the notice's steps, not the keychain.
    EXPECT_EQ(refusal(archive(), QStringLiteral("Parola123")),
              QStringLiteral("Kişisel veriler açılamadı, bu yüzden geri yükleme yapılmadı: geri yüklenen kayıtlar "
                             "kaybolurdu. Kayıtları açılamayan bölüm: Banka Listesi (kayıt dosyası bozuk). Kayıtlar "
                             "silinmedi. Geri yüklemek için en üstteki uyarıdaki adımları izleyin: RUDO'yu kapatıp "
                             "uyarının Ayrıntı'sındaki bozuk dosyayı silmeden başka bir klasöre taşıyın, sonra RUDO'yu "
                             "açıp yedeği yeniden yükleyin."));
    EXPECT_EQ(snapshot(), before);
}

TEST(RestoreLockedBoxRefusal, SaysWhyEachBoxItWouldWriteDidNotOpen)
{
    PersonalBoxesReport report;
    const auto lock = [&report](const char* box, BoxLockReason reason) {
        report.locked << QString::fromLatin1(box);
        report.lockReasons.insert(QString::fromLatin1(box), reason);
    };
    lock("be_expense_categories", BoxLockReason::unreadableFile);
    lock("be_tax_deadlines", BoxLockReason::unreadableFile);
    lock("be_saved_passwords", BoxLockReason::noKey);
    lock("be_password_lock", BoxLockReason::noKey);
    const QString refused = QStringLiteral("Kişisel veriler açılamadı, bu yüzden geri yükleme yapılmadı: geri "
                                           "yüklenen kayıtlar kaybolurdu. ");
    const QString damaged = QStringLiteral("Kayıtları açılamayan bölümler: Masraf İşlemleri ve Vergi/SGK Resmi Takvimi "
                                           "(kayıt dosyaları bozuk). Kayıtlar silinmedi. Geri yüklemek için en "
                                           "üstteki uyarıdaki adımları izleyin: RUDO'yu kapatıp uyarının "
                                           "Ayrıntı'sındaki bozuk dosyaları silmeden başka bir klasöre taşıyın, sonra "
                                           "RUDO'yu açıp yedeği yeniden yükleyin.");
    const QString keyless = QStringLiteral("Kayıtları açılamayan bölüm: Şifrelerim (şifreleme anahtarı okunamadı). "
                                           "Sistem anahtarlığına erişimi düzeltip RUDO'yu yeniden başlatın.");
    // Only the boxes the archive would write into are spoken of.
    const struct {
        const char* name;
        QStringList boxes;
        QString message;
    } cases[] = {
        {"damaged only", {"be_banks", "be_expense_categories", "be_tax_deadlines"}, refused + damaged},
        {"the key missing", {"be_password_lock", "be_saved_passwords"}, refused + keyless},
        {"mixed",
         {"be_password_lock", "be_tax_deadlines", "be_expense_categories"},
         refused + damaged + QStringLiteral(" ") + keyless},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lockedBoxesRestoreRefusal(report, c.boxes), c.message) << c.name;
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

// Data files made to crash a restore or to exhaust memory: refused while
// data.json is read, with a Turkish message, before anything changes.
TEST_F(BackupRestoreTest, CraftedDataFilesAreRefusedAndNothingChanges)
{
    fillDevice();
    const std::string before = snapshot();
    const QByteArray node = QByteArray::fromStdString(menuNode("m").dump());
    const auto nested = [](int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); };
    const auto inBanks = [&node](const QByteArray& value) {
        return "{\"menuNodes\":[" + node + "],\"boxes\":{\"be_banks\":{\"b\":" + value + "}}}";
    };
    // 2,000,001 empty lists: a data file of 6 MB that would take hundreds of MB.
    QByteArray lists("[");
    lists.reserve(6000010);
    for (int i = 0; i < 2000000; ++i)
        lists += "[],";
    lists += "[]]";
    const QString tooDeep = QStringLiteral("Geçersiz yedek: data.json 512 düzeyden daha derin iç içe değer içeriyor.");
    struct Case {
        QByteArray data;
        QString message;
    };
    const Case cases[] = {
        {"{\"menuNodes\":[{\"id\":\"m\",\"x\":" + nested(120000) + "}]}", tooDeep},
        {inBanks(nested(510)), tooDeep},
        {inBanks(lists), QStringLiteral("Geçersiz yedek: data.json çok fazla değer içeriyor (en çok 2.000.000).")},
        {"{\"menuNodes\":[" + node + "],\"formatVersion\":18446744073709551615}",
         QStringLiteral("Bu yedek daha yeni bir uygulama sürümüyle alınmış (biçim 18446744073709551615). Lütfen "
                        "uygulamayı güncelleyin.")},
        {"{\"menuNodes\":[tru]}",
         QStringLiteral("Geçersiz yedek: data.json okunamadı (konum 18): JSON sözdizimi hatası.")},
        {"{\"menuNodes\":[",
         QStringLiteral("Geçersiz yedek: data.json okunamadı (konum 15): dosya beklenmedik yerde bitiyor.")},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = handMadeText(c.data, {}, QStringLiteral("k%1.zip").arg(n++));
        const QString got = refusal(path);
        EXPECT_EQ(got, c.message) << got.toStdString();
        EXPECT_EQ(snapshot(), before) << c.message.toStdString();
        EXPECT_TRUE(noRestoreLeftovers());
        EXPECT_TRUE(noWorkFolderLeft());
    }

    BackupRestoreLimits limits;
    limits.maxDataMemoryBytes = 1048576;
    setBackupRestoreLimits(limits);
    const QString bigText = handMadeText(inBanks("\"" + QByteArray(2 * 1048576, 'a') + "\""), {},
                                         QStringLiteral("m.zip"));
    EXPECT_EQ(refusal(bigText), QStringLiteral("Geçersiz yedek: data.json açıldığında 1 MB'tan fazla bellek tutardı."));
    EXPECT_EQ(snapshot(), before);

    // Nesting up to the limit is restored as it was.
    setBackupRestoreLimits(BackupRestoreLimits());
    restore(handMadeText(inBanks(nested(509)), {}, QStringLiteral("derin.zip")));
    Record value = *box(QStringLiteral("be_banks"))->get(QStringLiteral("b"));
    int depth = 0;
    for (; value.is_array() && !value.empty(); value = Record(value[0]))
        ++depth;
    EXPECT_EQ(depth, 508); // the innermost list is empty
}

// A long list of numbers 0-255 is how the writer stores a byte list: it comes
// back as one (a shorter list stays a list of numbers).
TEST_F(BackupRestoreTest, LongByteListsComeBackAsByteLists)
{
    const QByteArray bytes = QCryptographicHash::hash("ek", QCryptographicHash::Sha512).repeated(40);
    box(QStringLiteral("be_attachments"))
        ->put(QStringLiteral("a1"),
              Record{{"id", "a1"}, {"bytes", bytesValue(bytes)}, {"small", Record::array({1, 2, 300})}});
    build(QStringLiteral("Parola123"), BackupScope::full);
    box(QStringLiteral("be_attachments"))->clear();
    restore(archive(), QStringLiteral("Parola123"));
    const Record a1 = *box(QStringLiteral("be_attachments"))->get(QStringLiteral("a1"));
    ASSERT_TRUE(a1["bytes"].is_binary());
    EXPECT_EQ(*bytesFromValue(a1["bytes"]), bytes);
    EXPECT_EQ(a1["small"], Record::array({1, 2, 300}));
}

// Restoring a backup taken before wrong PINs must not reset the device's count
// and lockout; everything else of the lock boxes comes from the backup.
TEST_F(BackupRestoreTest, ARestoreKeepsTheDevicesWrongPinCountAndLockout)
{
    const std::string until = "2099-01-01T10:00:00.000";
    box(kPasswordLockBox)->put(QStringLiteral("check"), "cihaz");
    box(kPasswordLockBox)->put(QStringLiteral("failedAttempts"), 9);
    box(kPasswordLockBox)->put(QStringLiteral("lockoutUntil"), until);
    box(kPatientLockBox)->put(QStringLiteral("check"), "cihaz");
    const Record data{
        {"menuNodes", Record::array({menuNode("m")})},
        {"boxes",
         {{"be_password_lock", {{"check", "yedek"}, {"kdfSalt", "c2FsdA=="}, {"failedAttempts", 0}}},
          {"be_patient_lock", {{"check", "yedek"}, {"failedAttempts", 7}, {"lockoutUntil", "2098-01-01T10:00:00"}}}}}};
    restore(handMade(data));
    const Record expectedVault{
        {"check", "yedek"}, {"failedAttempts", 9}, {"kdfSalt", "c2FsdA=="}, {"lockoutUntil", until}};
    EXPECT_EQ(dumpBox(kPasswordLockBox), expectedVault);
    EXPECT_EQ(dumpBox(kPatientLockBox), (Record{{"check", "yedek"}}));
}

// The vault's wrong PINs survive a restore of an older backup: after nine,
// the tenth wipes. A restore after the wipe brings the backup's PIN back
// wiped, with the vault's entries gone as at the wipe, also over a new PIN;
// a backup of the new PIN restores as usual.
TEST_F(BackupRestoreTest, TheVaultsWrongPinsAndItsWipeSurviveARestore)
{
    TrClock::setNow(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    const QString pin = QStringLiteral("eczane2026");
    const QString password = QStringLiteral("Parola123");
    const PasswordLockRepository lock;
    runTask(lock.setPin(pin));
    box(kSavedPasswordsBox)->put(QStringLiteral("s1"), Record{{"id", "s1"}, {"label", "Banka"}, {"value", "enc1:xyz"}});
    const QString older = runTask(buildBackupFile(archive(QStringLiteral("eski.zip")), password, BackupScope::full));
    const auto waitOutLockout = [&lock] {
        if (const auto until = lock.lockoutUntil()) {
            const qint64 seconds = TrClock::now().secsTo(*until) + 1;
            TrClock::setNow(TrClock::now().addSecs(seconds));
            SteadyClock::advanceForTests(seconds * 1000);
        }
    };
    // A wrong PIN as the gate makes it; true when it wiped the vault.
    const auto wrongPin = [&] {
        waitOutLockout();
        EXPECT_FALSE(runTask(lock.tryUnlock(QStringLiteral("yanlisPIN1"))));
        const bool wiped = runTask(lock.recordFailureAndCheckWipe());
        if (wiped) {
            SavedPasswordRepository().clear();
            runTask(SavedPasswordRepository::seedDefaultsIfEmpty());
        }
        return wiped;
    };
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(wrongPin());
    restore(older, password);
    EXPECT_EQ(lock.failedAttempts(), 9);
    EXPECT_TRUE(lock.isLocked());
    EXPECT_TRUE(wrongPin());
    EXPECT_FALSE(lock.isPinSet());

    const auto expectWiped = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(lock.isPinSet());
        EXPECT_FALSE(runTask(lock.tryUnlock(pin)));
        for (const char* key : {"check", "kdfSalt"})
            EXPECT_FALSE(box(kPasswordLockBox)->containsKey(QString::fromLatin1(key))) << key;
        EXPECT_FALSE(box(kSavedPasswordsBox)->containsKey(QStringLiteral("s1")));
        EXPECT_EQ(box(kSavedPasswordsBox)->length(), 4); // the default entries, as after the wipe
        EXPECT_FALSE(VaultSession::isOpen());
    };
    restore(older, password);
    expectWiped("silindikten sonra geri yükleme");

    runTask(lock.setPin(QStringLiteral("yeniPIN1")));
    const QString newer = runTask(buildBackupFile(archive(QStringLiteral("yeni.zip")), password, BackupScope::full));
    restore(older, password);
    expectWiped("yeni şifrenin üstüne geri yükleme");
    restore(newer, password);
    EXPECT_TRUE(lock.isPinSet());
    EXPECT_TRUE(runTask(lock.tryUnlock(QStringLiteral("yeniPIN1"))));
    TrClock::setNow(QDateTime());
}

// A text, byte list or record larger than any genuine one is refused while
// data.json is read; the data folder stays byte for byte as it was. Values and
// records at the limits are restored.
TEST_F(BackupRestoreTest, OversizedValuesAndRecordsAreRefusedAndTheDataFolderStaysAsItWas)
{
    fillDevice();
    const QMap<QString, QByteArray> before = folderDigest(AppPaths::documentsDir());
    const QByteArray node = QByteArray::fromStdString(menuNode("m").dump());
    const auto text = [](qsizetype n) { return "\"" + QByteArray(n, 'a') + "\""; };
    const auto inBox = [&node](const char* name, const QByteArray& value) {
        return "{\"menuNodes\":[" + node + "],\"boxes\":{\"" + QByteArray(name) + "\":{\"k\":" + value + "}}}";
    };
    // Members of one text each, one record.
    const auto record = [&text](int members) {
        QByteArray out("{");
        for (int i = 0; i < members; ++i)
            out += "\"t" + QByteArray::number(i) + "\":" + text(1048576) + ",";
        return out + "\"n\":1}";
    };
    const QByteArray byteList = "[" + QByteArray("7,").repeated(1048576) + "7]";

    const QString huge = handMadeText(inBox("be_access", text(64 * 1048576 + 1)), {}, QStringLiteral("buyuk.zip"));
    EXPECT_EQ(refusal(huge),
              QStringLiteral("Geçersiz yedek: \"boxes.be_access\" içinde 64 MB'tan büyük bir değer var."));
    EXPECT_EQ(folderDigest(AppPaths::documentsDir()), before);

    BackupRestoreLimits limits;
    limits.maxValueBytes = 1048576;
    limits.maxRecordBytes = 4 * 1048576;
    setBackupRestoreLimits(limits);
    struct Case {
        QByteArray data;
        QString message;
    };
    const Case cases[] = {
        {inBox("be_access", text(1048577)), "Geçersiz yedek: \"boxes.be_access\" içinde 1 MB'tan büyük bir değer var."},
        {inBox("be_access", QByteArray(1048577, '7')),
         "Geçersiz yedek: \"boxes.be_access\" içinde 1 MB'tan büyük bir değer var."},
        {inBox("be_attachments", "{\"bytes\":" + byteList + "}"),
         "Geçersiz yedek: \"boxes.be_attachments\" içinde 1 MB'tan büyük bir değer var."},
        {inBox("be_banks", record(4)), "Geçersiz yedek: \"boxes.be_banks\" içinde 4 MB'tan büyük bir kayıt var."},
        {"{\"menuNodes\":[{\"id\":\"m\",\"title\":" + text(1048577) + "}]}",
         "Geçersiz yedek: \"menuNodes\" içinde 1 MB'tan büyük bir değer var."},
        {"{\"contentItems\":[" + record(4) + "]}",
         "Geçersiz yedek: \"contentItems\" içinde 4 MB'tan büyük bir kayıt var."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString got = refusal(handMadeText(c.data, {}, QStringLiteral("b%1.zip").arg(n++)));
        EXPECT_EQ(got, c.message);
        EXPECT_EQ(folderDigest(AppPaths::documentsDir()), before) << c.message.toStdString();
    }

    // A text is measured in what it decodes to, not in its escapes: this one
    // takes 2 MB in the file and decodes to exactly the limit.
    const QByteArray escaped = "\"" + QByteArray("\\n").repeated(1048574) + "\\u00e7\"";
    const QByteArray atLimits = "{\"menuNodes\":[" + node + "],\"boxes\":{\"be_access\":{\"k\":" + text(1048576)
                                + ",\"e\":" + escaped + "},\"be_banks\":{\"k\":" + record(3) + "}}}";
    restore(handMadeText(atLimits, {}, QStringLiteral("sinirda.zip")));
    EXPECT_EQ((*box(QStringLiteral("be_access"))->get(QStringLiteral("k"))).get_ref<const std::string&>().size(),
              1048576u);
    EXPECT_EQ((*box(QStringLiteral("be_access"))->get(QStringLiteral("e"))).get_ref<const std::string&>().size(),
              1048576u);
    EXPECT_EQ((*box(QStringLiteral("be_banks"))->get(QStringLiteral("k"))).size(), 4u);
}

// The early scan counts a text's escapes in the UTF-8 bytes they decode to:
// a text that decodes to more than the value limit is refused there, in an
// unfinished data file that the parser alone would refuse only at its end,
// and one that decodes to exactly the limit is not.
TEST_F(BackupRestoreTest, TheEarlyScanCountsAnEscapeInTheBytesItDecodesTo)
{
    BackupRestoreLimits limits;
    limits.maxValueBytes = 1048576;
    setBackupRestoreLimits(limits);
    const QByteArray start = "{\"menuNodes\":[" + QByteArray::fromStdString(menuNode("m").dump())
                             + "],\"boxes\":{\"be_access\":{\"k\":\"";
    struct Case {
        QByteArray escape;
        int bytes; // what it decodes to
    };
    const Case cases[] = {
        {"\\n", 1}, {"\\u0041", 1}, {"\\u00e7", 2}, {"\\u0800", 3}, {"\\uffff", 3}, {"\\ud83d\\ude00", 4},
    };
    const QString tooLarge = QStringLiteral("Geçersiz yedek: \"boxes.be_access\" içinde 1 MB'tan büyük bir değer var.");
    int n = 0;
    for (const Case& c : cases) {
        const int atLimit = static_cast<int>(limits.maxValueBytes / c.bytes);
        const QString over = refusal(
            handMadeText(start + c.escape.repeated(atLimit + 1), {}, QStringLiteral("u%1.zip").arg(n++)));
        EXPECT_EQ(over, tooLarge) << c.escape.toStdString();
        const QString within = refusal(
            handMadeText(start + c.escape.repeated(atLimit), {}, QStringLiteral("u%1.zip").arg(n++)));
        EXPECT_TRUE(within.endsWith(QStringLiteral("dosya beklenmedik yerde bitiyor.")))
            << c.escape.toStdString() << " " << within.toStdString();
    }
}

// However small the archive, data.json is read on a worker: a small archive
// may hold a data file of hundreds of megabytes.
TEST_F(BackupRestoreTest, TheDataFileIsReadOffTheWindowThreadWhateverTheArchivesSize)
{
    const QByteArray node = QByteArray::fromStdString(menuNode("m").dump());
    const QByteArray large = "{\"menuNodes\":[" + node + "],\"boxes\":{\"be_access\":{\"k\":\""
                             + QByteArray(16 * 1048576, 'a') + "\"}}}";
    const QString tiny = handMade(Record{{"menuNodes", Record::array({menuNode("m")})}}, {},
                                  QStringLiteral("kucuk.zip"));
    const QString small = handMadeText(large, {}, QStringLiteral("buyuk_veri.zip"));
    ASSERT_LT(QFileInfo(small).size(), 65536);
    for (const QString& path : {tiny, small}) {
        int reads = 0;
        int onWindow = 0;
        setBackupDataReadHook([&] {
            ++reads;
            onWindow += QThread::currentThread() == QCoreApplication::instance()->thread() ? 1 : 0;
        });
        restore(path);
        setBackupDataReadHook({});
        EXPECT_EQ(reads, 1) << path.toStdString();
        EXPECT_EQ(onWindow, 0) << path.toStdString();
    }
    EXPECT_EQ((*box(QStringLiteral("be_access"))->get(QStringLiteral("k"))).get_ref<const std::string&>().size(),
              16u * 1048576);
}

// The picked files and documents a restore writes, and the folders it makes
// for them, are this user's alone from the start (not only after the next
// start narrows the data folder): renamed from the work folder, or copied
// when the work folder (in the cache folder) is on another file system.
TEST_F(BackupRestoreTest, RestoredFilesAndTheirFoldersAreTheUsersAlone)
{
    const mode_t umaskBefore = ::umask(022);
    writePickedFile(QStringLiteral("a/b/resim.png"), QByteArray("png"));
    writePickedFile(QStringLiteral("not.txt"), QByteArray("not"));
    const QString id = DocumentStore::put(QByteArray("belge"), QStringLiteral("ruhsat.pdf"));
    build(std::nullopt, BackupScope::full);
    const QString files = AppPaths::documentsDir() + QStringLiteral("/rudo_files");
    const QString docs = *DocumentStore::blobs().folder();
    const auto mode = [](const QString& path) {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
    };
    const auto device = [](const QString& path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
    };
    const auto restoreAndCheck = [&] {
        QDir(files).removeRecursively();
        QDir(docs).removeRecursively();
        restore(archive());
        ASSERT_EQ(pickedFiles().size(), 2);
        for (const QString& folder : {files, files + QStringLiteral("/a"), files + QStringLiteral("/a/b"), docs})
            EXPECT_EQ(mode(folder), mode_t(0700)) << folder.toStdString();
        for (const QString& file : {files + QStringLiteral("/a/b/resim.png"), files + QStringLiteral("/not.txt"),
                                    *DocumentStore::blobs().file(id)})
            EXPECT_EQ(mode(file), mode_t(0600)) << file.toStdString();
    };
    {
        SCOPED_TRACE("work folder on the data folder's file system");
        restoreAndCheck();
    }

    // The cache folder on another file system (a memory file system when the
    // machine has one apart from the test's folder): the files are copied.
    const QString cacheBefore = AppPaths::cacheDir();
    QTemporaryDir otherCache(QStringLiteral("/dev/shm/rudo_onbellek_XXXXXX"));
    const bool crossing = otherCache.isValid() && device(otherCache.path()) != device(AppPaths::documentsDir());
    if (crossing) {
        SCOPED_TRACE("work folder on another file system");
        AppPaths::setCacheDir(otherCache.path());
        restoreAndCheck();
        AppPaths::setCacheDir(cacheBefore);
    }
    ::umask(umaskBefore);
    if (!crossing)
        GTEST_SKIP() << "no second file system for the cache folder: the copy was not tried";
}

// The new files are written and forced to disk on a worker, so that the
// window stays live; the swaps after the commit run on the window thread.
TEST_F(BackupRestoreTest, TheNewFilesAreWrittenOffTheWindowThread)
{
    fillDevice();
    build(QStringLiteral("Parola123"), BackupScope::full);
    int before = 0;
    int beforeOnWindow = 0;
    int after = 0;
    int afterOffWindow = 0;
    setRestoreStepHook([&](int) {
        const bool onWindow = QThread::currentThread() == QCoreApplication::instance()->thread();
        if (after == 0 && !QFileInfo::exists(restoreJournalPath())) {
            ++before;
            beforeOnWindow += onWindow ? 1 : 0;
        } else {
            ++after;
            afterOffWindow += onWindow ? 0 : 1;
        }
    });
    restore(archive(), QStringLiteral("Parola123"));
    setRestoreStepHook({});
    EXPECT_GT(before, 5);
    EXPECT_EQ(beforeOnWindow, 0);
    EXPECT_GT(after, 5);
    EXPECT_EQ(afterOffWindow, 0);
}

TEST(BackupWorkFolders, LeftoversOfKilledRunsAreRemovedAndRunningOnesKept)
{
    // Looking for leftovers makes no cache folder where there is none.
    BackupWorkDir::removeLeftovers();
    EXPECT_FALSE(QFileInfo::exists(AppPaths::cacheDirPath()));

    const BackupWorkDir running(QStringLiteral("rudo_yedek_"));
    const auto write = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"kayitlar\":[]}");
    };
    write(running.file(QStringLiteral("data.json")));
    const QString root = BackupWorkDir::root();
    write(root + QStringLiteral("/rudo_geri_oldu1/.kilit")); // its process is gone
    write(root + QStringLiteral("/rudo_geri_oldu1/data.json"));
    write(root + QStringLiteral("/rudo_yedek_oldu2/data.json")); // killed before taking its lock
    write(root + QStringLiteral("/artik.tmp"));

    BackupWorkDir::removeLeftovers();
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QFileInfo(running.path()).fileName()});
    EXPECT_TRUE(QFileInfo::exists(running.file(QStringLiteral("data.json"))));
}

// A run that ends while the replaced files of its restore are being removed
// leaves them to the next start.
TEST(RestoreRecovery, TheNextStartRemovesADiscardedStagingFolder)
{
    const QString left = AppPaths::documentsDir() + QStringLiteral("/rudo_restore_trash/1/old/boxes/be_banks.hive");
    QDir().mkpath(QFileInfo(left).path());
    QFile(left).open(QIODevice::WriteOnly);
    recoverInterruptedRestore();
    EXPECT_TRUE(noRestoreLeftovers());
}

// The next start finishes a journal first, then removes the replaced files
// (the trash of discarded restores and the staging folder of an interrupted
// one) on a thread of its own: it returns while they are still being removed,
// with the new files in place, and the removal still ends.
TEST(RestoreRecovery, TheNextStartRemovesReplacedFilesWithoutWaitingForThem)
{
    const QString documents = AppPaths::documentsDir();
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QString trashed = documents + QStringLiteral("/rudo_restore_trash/1/old/files/eski.png");
    const QString live = documents + QStringLiteral("/rudo_files");
    const QString staged = restoreStagingDir() + QStringLiteral("/files");
    const QString old = restoreStagingDir() + QStringLiteral("/old/files");
    write(trashed, "silinen");
    QDir().mkpath(QFileInfo(old).path());
    write(live + QStringLiteral("/resim.png"), "eski");
    write(staged + QStringLiteral("/resim.png"), "yeni");
    write(restoreJournalPath(),
          QByteArray::fromStdString(Record{{"state", "ileri"},
                                           {"swaps", Record::array({{{"live", live.toStdString()},
                                                                     {"new", staged.toStdString()},
                                                                     {"old", old.toStdString()},
                                                                     {"hadLive", true}}})}}
                                        .dump()));

    std::atomic<int> removals = 0;
    // Holds the removals until released (at the latest when the test ends).
    struct Gate {
        std::promise<void> promise;
        std::shared_future<void> opened = promise.get_future().share();
        bool open = false;
        void release()
        {
            if (!std::exchange(open, true))
                promise.set_value();
        }
        ~Gate() { release(); }
    } gate;
    setRestoreCleanupHook([opened = gate.opened, &removals] {
        ++removals;
        opened.wait();
    });
    recoverInterruptedRestore();
    EXPECT_FALSE(QFileInfo::exists(restoreJournalPath()));
    EXPECT_EQ(pickedFiles(), (QMap<QString, QByteArray>{{QStringLiteral("resim.png"), QByteArray("yeni")}}));
    EXPECT_FALSE(QFileInfo::exists(restoreStagingDir()));
    EXPECT_TRUE(QFileInfo::exists(trashed)); // still being removed

    gate.release();
    EXPECT_TRUE(noRestoreLeftovers());
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(pickedFiles(), (QMap<QString, QByteArray>{{QStringLiteral("resim.png"), QByteArray("yeni")}}));
}

TEST(RestoreRecovery, AJournalThatCannotBeCarriedOutStopsTheStartAndChangesNothing)
{
    const QString documents = AppPaths::documentsDir();
    const QString kept = restoreStagingDir() + QStringLiteral("/old/boxes/be_banks.hive");
    QDir().mkpath(QFileInfo(kept).path());
    QFile(kept).open(QIODevice::WriteOnly);
    const std::string outside = Record{{"state", "geri"},
                                       {"swaps", Record::array({{{"live", "/etc/passwd"},
                                                                 {"new", (documents + "/a").toStdString()},
                                                                 {"old", kept.toStdString()},
                                                                 {"hadLive", true}}})}}
                                    .dump();
    for (const QByteArray& journal : {QByteArray("{bozuk"), QByteArray::fromStdString(outside)}) {
        QFile f(restoreJournalPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(journal);
        f.close();
        try {
            recoverInterruptedRestore();
            ADD_FAILURE() << "no error";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Yarım kalan geri yükleme tamamlanamadı: kayıt dosyası bozuk (")
                                       + restoreJournalPath() + QStringLiteral(")."));
        }
        EXPECT_TRUE(QFileInfo::exists(restoreJournalPath()));
        EXPECT_TRUE(QFileInfo::exists(kept));
    }
}

// An archive whose AES entries are of the kind AE-2 (no CRC-32 kept), as
// another program writes it when it packs a backup again: with the right
// password it is refused as such, with the way out (RUDO's own file), whichever
// entry fails first; with a wrong one the password is blamed.
TEST_F(BackupRestoreTest, AnAe2ArchiveIsRefusedAsRepackedByAnotherProgram)
{
    putRecord(kMenuBox, menuNode("m"));
    writePickedFile(QStringLiteral("x/resim.png"), QByteArray(64, 'p'));
    const struct {
        const char* name;
        std::function<bool(const QString&)> make; // false: not made here
    } cases[] = {
        {"every entry",
         [](const QString& path) {
             rewriteAesEntries(path, [](const QByteArray&) { return true; });
             return true;
         }},
        {"a picked file only: data.json reads",
         [](const QString& path) {
             rewriteAesEntries(path, [](const QByteArray& name) { return name.startsWith("files/"); });
             return true;
         }},
        {"packed again by 7-Zip",
         [](const QString& path) { return repackWithSevenZip(path, QStringLiteral("Parola123")); }},
    };
    build(QStringLiteral("Parola123"), BackupScope::full);
    const std::string before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = archive(QStringLiteral("yeniden.zip"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(archive(), path));
        if (!c.make(path)) {
            std::cout << "skipped: 7z (p7zip-full) is not installed\n";
            continue;
        }
        EXPECT_EQ(refusal(path, QStringLiteral("Parola123")), kRepackedArchiveRefusal);
        EXPECT_EQ(refusal(path, QStringLiteral("Yanlis123")),
                  QStringLiteral("Yedek açılamadı: parola yanlış olabilir."));
        EXPECT_EQ(snapshot(), before);
    }
}
