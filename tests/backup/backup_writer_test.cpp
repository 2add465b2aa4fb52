// The backup archive writer: entries and their order, the data file's layout,
// scopes, published documents, refusals, the AES archive as other tools read
// it, the worker threshold and copying into destinations.
#include "backup/backup_errors.h"
#include "backup/backup_writer.h"
#include "backup/backup_zip_writer.h"
#include "backup_test_support.h"
#include "common/personal_box_reports.h"
#include "core/app_errors.h"
#include "reference/menu_store.h"
#include "system/personal_boxes.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace rudo;
using namespace rudo::test;

namespace {

class BackupWriterTest : public ::testing::Test {
protected:
    void SetUp() override { openBackupTestBoxes(); }
    void TearDown() override { closeBackupTestBoxes(); }

    QString target(const QString& name = QStringLiteral("yedek.zip")) const
    {
        return tempDir() + QStringLiteral("/") + name;
    }
    QString build(std::optional<QString> password = std::nullopt, BackupScope scope = BackupScope::full,
                  const QString& name = QStringLiteral("yedek.zip"))
    {
        return runTask(buildBackupFile(target(name), password, scope));
    }
    static QStringList ids(const Record& list)
    {
        QStringList out;
        for (const Record& r : list)
            out << QString::fromStdString(r["id"].get<std::string>());
        return out;
    }
};

} // namespace

TEST_F(BackupWriterTest, APlainArchiveHoldsTheDataFileDocumentsAndPickedFilesInOrder)
{
    putRecord(kMenuBox, menuNode("m1"));
    putRecord(kMenuBox, menuNode("m2", "m1", false)); // the user's own: its document is backed up
    const QByteArray pdf("%PDF-1.4 belge");
    const QString doc = DocumentStore::put(pdf, QStringLiteral("ruhsat.pdf"));
    putRecord(kContentBox, contentItem("c1", "m2", doc.toStdString()));
    box(QStringLiteral("be_access"))->put(QStringLiteral("market"), false);
    box(kCodeListBox)->put(QStringLiteral("m2"), Record::array({"A01", "Başlık"}));
    writePickedFile(QStringLiteral("a/b.png"), QByteArray("png-bytes"));

    build();
    const auto entries = readZip(target());
    EXPECT_EQ(entryNames(entries),
              (QStringList{"data.json", QStringLiteral("docdb/") + doc, QStringLiteral("files/a/b.png")}));
    for (const auto& e : entries) {
        EXPECT_FALSE(e.encrypted) << e.name.toStdString();
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE);
    }
    EXPECT_EQ(entries[1].bytes, pdf);
    EXPECT_EQ(entries[2].bytes, QByteArray("png-bytes"));

    const std::string text = entries[0].bytes.toStdString();
    EXPECT_EQ(text.rfind("{\n\"formatVersion\":2,\n\"scope\":\"full\",\n\"exportedAt\":\"", 0), 0u);
    EXPECT_NE(text.find(",\n\"menuNodes\":[\n{\"id\":\"m1\""), std::string::npos);
    EXPECT_NE(text.find("},\n{\"id\":\"m2\""), std::string::npos) << text;
    EXPECT_NE(text.find(",\n\"codeLists\":{\n\"m2\":[\"A01\",\"Başlık\"]}"), std::string::npos);
    EXPECT_NE(text.find(",\n\"feedbackItems\":[],\n\"cannedReplies\":{},\n\"boxes\":{\n"), std::string::npos);
    EXPECT_NE(text.find("\n\"be_access\":{\n\"market\":false}"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), "\n}\n");

    const Record data = Record::parse(text);
    std::vector<std::string> members;
    for (auto it = data.begin(); it != data.end(); ++it)
        members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"formatVersion", "scope", "exportedAt", "appVersion", "dataPack",
                                                 "menuNodes", "contentItems", "codeLists", "feedbackItems",
                                                 "cannedReplies", "boxes", "documentFiles"}));
    EXPECT_EQ(data["appVersion"], "1.50.0");
    EXPECT_EQ(data["dataPack"], (Record{{"version", nullptr}, {"whole", true}, {"extras", Record::object()}}));
    const Record& meta = data["documentFiles"][doc.toStdString()];
    EXPECT_EQ(meta["name"], "ruhsat.pdf");
    EXPECT_EQ(meta["size"], pdf.size());
    EXPECT_EQ(meta["sha256"], QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex().toStdString());
    EXPECT_TRUE(data["boxes"].contains("content_versions"));
    EXPECT_FALSE(data["boxes"].contains("be_auto_backup_settings"));
    EXPECT_FALSE(data["boxes"].contains("app_users"));
    EXPECT_TRUE(noWorkFolderLeft());
}

TEST_F(BackupWriterTest, SensitiveRecordsWithoutAPasswordAreRefusedBeforeAnythingIsWritten)
{
    // Sensitive boxes empty: a plain archive.
    build(QString());
    EXPECT_TRUE(QFile::exists(target()));

    for (const QString& boxName : {QStringLiteral("be_banks"), QStringLiteral("be_attachments")}) {
        box(boxName)->put(QStringLiteral("r1"), Record{{"id", "r1"}});
        for (const std::optional<QString>& password : {std::optional<QString>(), std::optional(QString())}) {
            const QString name = QStringLiteral("red.zip");
            EXPECT_EQ(errorOfTask(buildBackupFile(target(name), password, BackupScope::full)),
                      BackupPasswordRequiredException().message());
            EXPECT_FALSE(QFile::exists(target(name)));
            EXPECT_TRUE(noWorkFolderLeft());
        }
        box(boxName)->clear();
    }
}

TEST_F(BackupWriterTest, PersonalBoxesThatFailedToOpenRefuseTheBuildAndLeaveTheReport)
{
    box(QStringLiteral("be_banks"))->put(QStringLiteral("b"), Record("x"));
    box(QStringLiteral("be_loans"))->put(QStringLiteral("l"), Record("y"));
    reopenWithDamagedFiles({QStringLiteral("be_banks"), QStringLiteral("be_loans")});
    ASSERT_EQ(PersonalBoxes::last().locked.size(), 2);
    BackupReport::setScope(BackupScope::personal);

    // A personal backup and a full one (reference content in): either would
    // lack the two sections' records, and neither would be empty.
    for (const BackupScope scope : {BackupScope::personal, BackupScope::full}) {
        try {
            build(QStringLiteral("Parola123"), scope);
            ADD_FAILURE() << "expected the refusal";
        } catch (const BackupLockedBoxException& e) {
            // Damaged files under the key: named by their sections, no key is blamed.
            EXPECT_EQ(e.message(),
                      QStringLiteral("Kişisel veriler açılamadı, bu yüzden yedek alınmadı: açılamayan bölümlerin "
                                     "kayıtları yedekte eksik kalırdı; eksik yedek, o kayıtları taşıyan önceki "
                                     "yedeklerinizin yerine geçebilirdi. Kayıtları açılamayan bölümler: Banka Listesi "
                                     "ve Banka Kredi Takibim (kayıt dosyaları bozuk). Kayıtlar silinmedi; nasıl geri "
                                     "alınacağı en üstteki uyarıda yazıyor."));
            EXPECT_EQ(e.boxes(), (QStringList{"be_banks", "be_loans"}));
        }
    }
    EXPECT_EQ(BackupReport::scope(), BackupScope::personal);
    EXPECT_FALSE(QFile::exists(target()));
}

TEST(BackupLockedBoxRefusal, SaysWhyEachBoxDidNotOpenAndWhatTheBackupWouldLack)
{
    const auto report = [](std::vector<std::pair<QString, BoxLockReason>> locked) {
        return test::personalBoxesReport({}, QStringList{QStringLiteral("be_staff")}, std::move(locked));
    };
    const auto damaged = BoxLockReason::unreadableFile;
    const auto noKey = BoxLockReason::noKey;
    const QString refused = QStringLiteral("Kişisel veriler açılamadı, bu yüzden yedek alınmadı: ");
    const QString lackOne = QStringLiteral("açılamayan bölümün kayıtları yedekte eksik kalırdı; eksik yedek, o "
                                           "kayıtları taşıyan önceki yedeklerinizin yerine geçebilirdi. ");
    const QString lackSeveral = QStringLiteral("açılamayan bölümlerin kayıtları yedekte eksik kalırdı; eksik yedek, o "
                                               "kayıtları taşıyan önceki yedeklerinizin yerine geçebilirdi. ");
    const QString damagedSentence = QStringLiteral("Kayıtları açılamayan bölümler: Masraf İşlemleri ve Vergi/SGK "
                                                   "Resmi Takvimi (kayıt dosyaları bozuk). Kayıtlar silinmedi; nasıl "
                                                   "geri alınacağı en üstteki uyarıda yazıyor.");
    const QString keySentence = QStringLiteral("Kayıtları açılamayan bölüm: Banka Listesi (şifreleme anahtarı "
                                               "okunamadı). Sistem anahtarlığına erişimi düzeltip RUDO'yu yeniden "
                                               "başlatın.");
    // The keychain answered without the key.
    PersonalBoxesReport keyLost = report({{"be_banks", noKey}});
    keyLost.keyMissing = true;
    const struct {
        const char* name;
        PersonalBoxesReport report;
        QString message;
    } cases[] = {
        {"one damaged section", report({{"be_annotations", damaged}}),
         refused + lackOne
             + QStringLiteral("Kayıtları açılamayan bölüm: Şerhlerim (kayıt dosyası bozuk). Kayıtlar silinmedi; nasıl "
                              "geri alınacağı en üstteki uyarıda yazıyor.")},
        {"two damaged files of one section", report({{"be_expense_categories", damaged}, {"be_expenses", damaged}}),
         refused + lackOne
             + QStringLiteral("Kayıtları açılamayan bölüm: Masraf İşlemleri (kayıt dosyaları bozuk). Kayıtlar "
                              "silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor.")},
        {"two damaged sections", report({{"be_expense_categories", damaged}, {"be_tax_deadlines", damaged}}),
         refused + lackSeveral + damagedSentence},
        {"no keychain", report({{"be_banks", noKey}}), refused + lackOne + keySentence},
        {"the key lost", keyLost,
         refused + lackOne
             + QStringLiteral("Kayıtları açılamayan bölüm: Banka Listesi (şifreleme anahtarı okunamadı). Şifreleme "
                              "anahtarı sistem anahtarlığına geri yüklenince RUDO'yu yeniden başlatın.")},
        {"mixed", report({{"be_banks", noKey}, {"be_expense_categories", damaged}, {"be_tax_deadlines", damaged}}),
         refused + lackSeveral + damagedSentence + QLatin1Char(' ') + keySentence},
    };
    for (const auto& c : cases) {
        const BackupLockedBoxException e(c.report);
        EXPECT_EQ(e.message(), c.message) << c.name;
        EXPECT_EQ(e.boxes(), c.report.locked) << c.name;
        EXPECT_TRUE(BackupLockedBoxException::isRefusal(e.message())) << c.name;
    }
    // An earlier version's stored words are the same refusal; another failure is not.
    EXPECT_TRUE(BackupLockedBoxException::isRefusal(
        QStringLiteral("Kişisel veriler açılamadı (2 kutu), bu yüzden yedek alınmadı: boş yedek sağlam yedeklerinizin "
                       "yerine geçerdi. Anahtar zincirine erişimi düzeltip yeniden deneyin.")));
    EXPECT_TRUE(BackupLockedBoxException::isRefusal(
        QStringLiteral("Kişisel veriler açılamadı, bu yüzden yedek alınmadı: boş yedek sağlam yedeklerinizin yerine "
                       "geçerdi. Kayıtları açılamayan bölüm: Banka Listesi (kayıt dosyası bozuk).")));
    EXPECT_FALSE(BackupLockedBoxException::isRefusal(BackupKeyringRequiredException().message()));
}

TEST_F(BackupWriterTest, AnEncryptedArchiveIsAes256ThatOtherToolsOpenOnlyWithThePassword)
{
    const QString doc = DocumentStore::put(QByteArray(3000, 'd'), QStringLiteral("fatura.pdf"));
    writePickedFile(QStringLiteral("a/b.png"), QByteArray("kısa")); // shorter than 20 bytes: CRC kept
    box(QStringLiteral("be_attachments"))
        ->put(QStringLiteral("e1"), Record{{"id", "e1"}, {"bytes", Record::binary({1, 2, 255})}});
    build(QStringLiteral("Gizli2024"));

    bool ok = false;
    const auto withPassword = readZip(target(), "Gizli2024", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(entryNames(withPassword), (QStringList{"data.json", "docdb/" + doc, "files/a/b.png"}));
    for (const auto& e : withPassword)
        EXPECT_TRUE(e.encrypted);
    EXPECT_EQ(withPassword[2].bytes, QByteArray("kısa"));
    readZip(target(), {}, &ok);
    EXPECT_FALSE(ok);
    readZip(target(), "Yanlis2024", &ok);
    EXPECT_FALSE(ok);
    const Record data = Record::parse(withPassword[0].bytes.toStdString());
    EXPECT_EQ(data["boxes"]["be_attachments"]["e1"]["bytes"].dump(), "[1,2,255]");

    if (QStandardPaths::findExecutable(QStringLiteral("7z")).isEmpty())
        GTEST_SKIP() << "7z (p7zip-full) is not installed";
    QProcess list;
    list.start(QStringLiteral("7z"), {"l", "-slt", "-pGizli2024", target()});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QString listing = QString::fromUtf8(list.readAllStandardOutput());
    EXPECT_EQ(listing.count(QStringLiteral("Method = AES-256 Deflate")), 3) << listing.toStdString();
    EXPECT_EQ(listing.count(QStringLiteral("Folder = +")), 0);
    const qsizetype a = listing.indexOf(QStringLiteral("Path = data.json"));
    const qsizetype b = listing.indexOf(QStringLiteral("Path = docdb/"));
    const qsizetype c = listing.indexOf(QStringLiteral("Path = files/a/b.png"));
    EXPECT_TRUE(a >= 0 && a < b && b < c);

    QTemporaryDir out;
    QProcess extract;
    extract.start(QStringLiteral("7z"), {"x", "-y", "-pGizli2024", "-o" + out.path(), target()});
    ASSERT_TRUE(extract.waitForFinished(60000));
    EXPECT_EQ(extract.exitCode(), 0) << extract.readAllStandardOutput().toStdString();
    QFile picked(out.path() + QStringLiteral("/files/a/b.png"));
    ASSERT_TRUE(picked.open(QIODevice::ReadOnly));
    EXPECT_EQ(picked.readAll(), QByteArray("kısa"));
    QProcess wrong;
    wrong.start(QStringLiteral("7z"), {"t", "-pYanlis2024", target()});
    ASSERT_TRUE(wrong.waitForFinished(60000));
    EXPECT_NE(wrong.exitCode(), 0);
}

TEST_F(BackupWriterTest, PublishedDocumentsStayOutAndAreCountedInBothScopes)
{
    putRecord(kMenuBox, menuNode("root"));
    putRecord(kMenuBox, menuNode("pub", "root", true));
    putRecord(kMenuBox, menuNode("own", "root", false));
    const QString shared = DocumentStore::put(QByteArray(700, 'p'), QStringLiteral("a.pdf"));
    const QString own = DocumentStore::put(QByteArray("kendi"), QStringLiteral("b.pdf"));
    const QString loose = DocumentStore::put(QByteArray("boşta"), QStringLiteral("c.pdf"));
    const QString gone = DocumentStore::put(QByteArray("gidecek"), QStringLiteral("d.pdf"));
    QFile::remove(*DocumentStore::blobs().bytesFile(gone));
    putRecord(kContentBox, contentItem("i1", "pub", shared.toStdString()));
    putRecord(kContentBox, contentItem("i2", "own", shared.toStdString()));
    putRecord(kContentBox, contentItem("i3", "own", own.toStdString()));

    for (const BackupScope scope : {BackupScope::full, BackupScope::personal}) {
        build(std::nullopt, scope);
        const Record data = readDataJson(target());
        QStringList docs;
        for (auto it = data["documentFiles"].begin(); it != data["documentFiles"].end(); ++it)
            docs << QString::fromStdString(it.key());
        QStringList expected{own, loose};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(docs, expected);
        EXPECT_EQ(BackupReport::skippedPublishedDocuments(), 1);
        EXPECT_EQ(BackupReport::skippedPublishedBytes(), 700);
        EXPECT_EQ(BackupReport::scope(), scope);
    }
}

TEST_F(BackupWriterTest, ThePersonalScopeHoldsOnlyTheUnpublishedPartOfTheTree)
{
    putRecord(kMenuBox, menuNode("off", nullptr, false));
    putRecord(kMenuBox, menuNode("onUnderOff", "off", true));
    putRecord(kMenuBox, menuNode("orphan", "ghost"));
    putRecord(kMenuBox, menuNode("p1"));
    putRecord(kMenuBox, menuNode("p2", "p1"));
    putRecord(kMenuBox, menuNode("loopA", "loopB"));
    putRecord(kMenuBox, menuNode("loopB", "loopA"));
    putRecord(kContentBox, contentItem("mine", "onUnderOff"));
    putRecord(kContentBox, contentItem("noMenu", nullptr));
    putRecord(kContentBox, contentItem("theirs", "p2"));
    box(kCodeListBox)->put(QStringLiteral("off"), Record::array({"A", "B"}));
    box(kCannedRepliesBox)->put(QStringLiteral("k"), "Teşekkürler");
    putRecord(kFeedbackBox, Record{{"id", "f1"}});
    putRecord(kContentVersionsBox, Record{{"id", "v1"}});
    box(kTestDataPackMetaBox)->put(QStringLiteral("installedVersion"), "2026.03.01");
    ASSERT_EQ(defaultBackupScope(), BackupScope::personal);

    build(std::nullopt, defaultBackupScope());
    const Record data = readDataJson(target());
    EXPECT_EQ(data["scope"], "personal");
    EXPECT_EQ(ids(data["menuNodes"]), (QStringList{"loopA", "loopB", "off", "onUnderOff", "orphan"}));
    EXPECT_EQ(ids(data["contentItems"]), QStringList{"mine"});
    EXPECT_EQ(data["codeLists"].dump(), "{}");
    EXPECT_EQ(data["feedbackItems"].dump(), "[]");
    EXPECT_EQ(data["cannedReplies"].dump(), "{}");
    EXPECT_FALSE(data["boxes"].contains("content_versions"));
    EXPECT_FALSE(data.contains("dataPack")); // it carries no records of the pack

    box(kTestDataPackMetaBox)->remove(QStringLiteral("installedVersion"));
    EXPECT_EQ(defaultBackupScope(), BackupScope::full);
}

// A full backup says which pack its reference records came from, and whether
// they were whole; not the pack when the device cannot say either (it holds
// records restored from a backup that did not say). It names the extras the
// device records, each with its install's version, digests and wholeness.
TEST_F(BackupWriterTest, AFullBackupSaysWhichPackItsReferenceRecordsCameFrom)
{
    const Record noExtras = Record::object();
    const std::string sha(64, 'b');
    const struct {
        const char* name;
        Record meta;
        Record member;
    } cases[] = {
        {"no pack", Record::object(), Record{{"version", nullptr}, {"whole", true}, {"extras", noExtras}}},
        {"a pack", Record{{"installedVersion", "2025.02.15"}, {"dataPackFullRequired", false}},
         Record{{"version", "2025.02.15"}, {"whole", true}, {"extras", noExtras}}},
        {"an install left unfinished", Record{{"installedVersion", "2025.02.15"}, {"dataPackFullRequired", true}},
         Record{{"version", "2025.02.15"}, {"whole", false}, {"extras", noExtras}}},
        {"a damaged box",
         Record{{"installedVersion", "2025.02.15"},
                {"dataPackFullRequired", true},
                {"dataPackDamagedBox", "paid_drug_meta"}},
         Record{{"version", "2025.02.15"}, {"whole", false}, {"extras", noExtras}}},
        {"records restored from a backup that did not say",
         Record{{"installedVersion", nullptr},
                {"dataPackFullRequired", true},
                {"dataPackRestored", true},
                {"dataPackRestoredVersionUnknown", true}},
         Record{{"extras", noExtras}}},
        {"extras installed, nested and unfinished",
         Record{{"installedVersion", "2025.02.15"},
                {"extra:ek", "2025.01.01"},
                {"extra_sha:ek", sha},
                {"extra_content:ek", sha},
                {"extra_incomplete:ek", false},
                {"extra:ic", "2025.01.01"},
                {"extra_sha:ic", "ust-paketle-geldi"},
                {"extra_incomplete:yarim", true}},
         Record{
             {"version", "2025.02.15"},
             {"whole", true},
             {"extras",
              {{"ek", {{"version", "2025.01.01"}, {"sha256", sha}, {"contentSha256", sha}, {"whole", true}}},
               {"ic",
                {{"version", "2025.01.01"},
                 {"sha256", "ust-paketle-geldi"},
                 {"contentSha256", nullptr},
                 {"whole", true}}},
               {"yarim", {{"version", nullptr}, {"sha256", nullptr}, {"contentSha256", nullptr}, {"whole", false}}}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box(kTestDataPackMetaBox)->clear();
        for (auto it = c.meta.begin(); it != c.meta.end(); ++it)
            box(kTestDataPackMetaBox)->put(QString::fromStdString(it.key()), it.value());
        build();
        const Record data = readDataJson(target());
        EXPECT_EQ(data["dataPack"], c.member);
    }
}

TEST_F(BackupWriterTest, APlainTextVaultStaysOutWithAWarningAndAsksForNoPassword)
{
    box(kSavedPasswordsBox)->put(QStringLiteral("s1"), Record{{"id", "s1"}, {"username", "eczaci"}, {"value", ""}});
    box(QStringLiteral("be_password_lock"))->put(QStringLiteral("pin"), "x");
    build();
    const Record data = readDataJson(target());
    EXPECT_FALSE(data["boxes"].contains("be_saved_passwords"));
    EXPECT_FALSE(data["boxes"].contains("be_password_lock"));
    ASSERT_EQ(BackupReport::warnings().size(), 1);
    EXPECT_TRUE(BackupReport::warnings()[0].startsWith(QStringLiteral("Şifrelerim kasası henüz şifrelenmediği")));

    // Encrypted entries count as sensitive records.
    box(kSavedPasswordsBox)->put(QStringLiteral("s1"), Record{{"id", "s1"}, {"username", "enc1:abc"}});
    EXPECT_EQ(errorOfTask(buildBackupFile(target(), std::nullopt, BackupScope::full)),
              BackupPasswordRequiredException().message());
    build(QStringLiteral("Parola123"));
    EXPECT_TRUE(readDataJson(target(), "Parola123")["boxes"].contains("be_saved_passwords"));
    EXPECT_TRUE(BackupReport::warnings().isEmpty());
}

TEST_F(BackupWriterTest, LargeBackupsZipOnAWorkerAboveAThousandRecordsOrOneMebibyte)
{
    const auto records = [] {
        qint64 n = box(kMenuBox)->length() + box(kContentBox)->length();
        for (const QString& name : backupAllowedBoxNames())
            if (BoxStore::isBoxOpen(name))
                n += box(name)->length();
        return n;
    };
    std::vector<std::pair<BoxKey, Record>> nodes;
    for (qint64 i = records(); i < 1000; ++i)
        nodes.emplace_back(QStringLiteral("n%1").arg(i), menuNode(QStringLiteral("n%1").arg(i).toStdString()));
    box(kMenuBox)->putAll(nodes);
    ASSERT_EQ(records(), 1000);
    build();
    EXPECT_FALSE(backupdetail::lastZipOnWorker());
    putRecord(kMenuBox, menuNode("one-more"));
    build();
    EXPECT_TRUE(backupdetail::lastZipOnWorker());
    EXPECT_EQ(readDataJson(target())["menuNodes"].size(), 1001u);

    box(kMenuBox)->clear();
    writePickedFile(QStringLiteral("big.bin"), QByteArray(1048576 - 5, 'x'));
    const QString doc = DocumentStore::put(QByteArray(5, 'y'), QStringLiteral("k.pdf"));
    build();
    EXPECT_FALSE(backupdetail::lastZipOnWorker());
    writePickedFile(QStringLiteral("one.bin"), QByteArray(1, 'z'));
    build();
    EXPECT_TRUE(backupdetail::lastZipOnWorker());
    EXPECT_EQ(readZip(target()).size(), 4u);
    Q_UNUSED(doc);
}

TEST_F(BackupWriterTest, SizeLimitsLeaveOutLargeFilesAndStopOversizedBuilds)
{
    writePickedFile(QStringLiteral("ok.txt"), QByteArray(10, 'a'));
    writePickedFile(QStringLiteral("big.txt"), QByteArray(11, 'b'));
    BackupSizeLimits limits;
    limits.maxEntryBytes = 10;
    setBackupSizeLimits(limits);
    build();
    EXPECT_EQ(entryNames(readZip(target())), (QStringList{"data.json", "files/ok.txt"}));
    EXPECT_EQ(BackupReport::warnings(), QStringList{"\"files/big.txt\" 25 MB'tan büyük olduğu için yedeğe alınmadı."});

    limits.maxDataJsonBytes = 100;
    setBackupSizeLimits(limits);
    EXPECT_EQ(errorOfTask(buildBackupFile(target(QStringLiteral("x.zip")), std::nullopt, BackupScope::full)),
              QStringLiteral("Yedek alınmadı: yedeğin açılmış boyutu geri yükleme sınırını aşıyor (512 MB)."));
    limits.maxDataJsonBytes = 1 << 20;
    limits.maxTotalBytes = 300;
    setBackupSizeLimits(limits);
    EXPECT_EQ(errorOfTask(buildBackupFile(target(QStringLiteral("x.zip")), std::nullopt, BackupScope::full)),
              QStringLiteral("Yedek alınmadı: yedeğin açılmış boyutu geri yükleme sınırını aşıyor (2 GB)."));
    EXPECT_FALSE(QFile::exists(target(QStringLiteral("x.zip"))));
}

TEST_F(BackupWriterTest, AValueThatJsonCannotHoldEndsTheBuild)
{
    const std::string cut("ila\xC3", 4); // a text cut inside a character
    const std::vector<Record> values{Record(std::nan("")), Record(std::numeric_limits<double>::infinity()), Record(cut),
                                     Record{{cut, 1}}};
    for (const Record& value : values) {
        SCOPED_TRACE(value.type_name());
        box(QStringLiteral("be_access"))->put(QStringLiteral("oran"), value);
        EXPECT_EQ(errorOfTask(buildBackupFile(target(), std::nullopt, BackupScope::full)),
                  QStringLiteral("Yedeğe yazılamayan değer: be_access/oran"));
        EXPECT_TRUE(noWorkFolderLeft());
    }
}

TEST_F(BackupWriterTest, DestinationsAreWrittenOneByOneAndAMissingFolderDoesNotStopTheNext)
{
    build();
    const QString ofis = tempDir() + QStringLiteral("/ofis");
    QDir().mkpath(ofis);
    QFile old(ofis + QStringLiteral("/rudo_yedek_x.zip"));
    old.open(QIODevice::WriteOnly);
    old.write("eski");
    old.close();
    const QString missing = tempDir() + QStringLiteral("/takili-degil");
    const QList<BackupDestination> destinations{
        BackupDestination("d1", "Flash", BackupDestinationKind::external, missing, true, false),
        BackupDestination("d2", "Ofis", BackupDestinationKind::computer, ofis, true, false)};
    const auto results = runTask(writeBackupToDestinations(destinations, target(), QStringLiteral("rudo_yedek_x.zip")));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].outcome, BackupWriteOutcome::missingFolder);
    EXPECT_EQ(results[0].message,
              QStringLiteral("\"Flash\" klasörü bulunamadı (") + missing
                  + QStringLiteral("). Bağlı/açık mı ya da yolu değişmiş mi kontrol edin; gerekirse "
                                   "konumun yolunu güncelleyin."));
    EXPECT_EQ(results[1].outcome, BackupWriteOutcome::success);
    EXPECT_FALSE(results[1].message);
    QFile copied(ofis + QStringLiteral("/rudo_yedek_x.zip"));
    QFile source(target());
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), source.readAll());
    EXPECT_EQ(QDir(ofis).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The next copy into a destination removes the partial files that
// interrupted copies left there; one that a running copy holds and other
// hidden files stay.
TEST_F(BackupWriterTest, ACopyRemovesThePartialFilesThatInterruptedCopiesLeft)
{
    build();
    const QString ofis = tempDir() + QStringLiteral("/ofis_yarim");
    QDir().mkpath(ofis);
    const auto write = [&ofis](const char* name) {
        QFile f(ofis + QLatin1Char('/') + QLatin1String(name));
        f.open(QIODevice::WriteOnly);
        f.write("yarım");
        return f.fileName();
    };
    write(".rudo_yedek_eski.zip.yaziliyor");
    write(".rudo_yedek_x.zip.yaziliyor");
    write(".gizli");
    const QString running = write(".rudo_yedek_baska.zip.yaziliyor");
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const QList<BackupDestination> destinations{
        BackupDestination("d1", "Ofis", BackupDestinationKind::computer, ofis, true, false)};
    const auto results = runTask(writeBackupToDestinations(destinations, target(), QStringLiteral("rudo_yedek_x.zip")));
    ::close(held);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].outcome, BackupWriteOutcome::success);
    EXPECT_EQ(QDir(ofis).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{".gizli", ".rudo_yedek_baska.zip.yaziliyor", "rudo_yedek_x.zip"}));
    QFile copied(ofis + QStringLiteral("/rudo_yedek_x.zip"));
    QFile source(target());
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), source.readAll());
    EXPECT_EQ(copied.permissions(), source.permissions());
}

TEST(BackupZipWriter, ThePasswordTakesTheLowByteOfEachUnit)
{
    EXPECT_EQ(backupPasswordBytes(QStringLiteral("aé1")), QByteArray("a\xe9"
                                                                     "1"));
    EXPECT_EQ(backupPasswordBytes(QStringLiteral("ş")), QByteArray("_"));
}
