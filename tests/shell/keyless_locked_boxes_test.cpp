// What the lines about locked personal boxes say when the key is not at hand:
// a plain box the program never encrypted, damaged, is called damaged by the
// notice (its file on the "Bozuk dosya" line), the settings tile, the data
// health check and the backup and restore refusals; a box whose key is
// missing is called so; a file whose bytes cannot tell which is called both,
// with both ways back.
#include "backup/backup_errors.h"
#include "common/test_support.h"
#include "core/mask_home_dir.h"
#include "core/secure_store.h"
#include "datapacks/data_health.h"
#include "shell/root_view.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"
#include "system/ui/settings_tiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace rudo;

namespace {

const QString kBanks = QStringLiteral("be_banks");
const QString kLoans = QStringLiteral("be_loans");

class KeylessLockedBoxesTest : public ::testing::Test {
protected:
    void SetUp() override { BoxStore::init(test::documentsDir()); }
    void TearDown() override { BoxStore::closeAll(); }

    static const PersonalBoxesReport& open()
    {
        test::runTask(PersonalBoxes::open(test::documentsDir()));
        return PersonalBoxes::last();
    }
    static void restart()
    {
        BoxStore::closeAll();
        PersonalBoxes::discardPlaceholders();
    }
    static QString file(const QString& box) { return boxFilePath(test::documentsDir(), box); }
    // The file as the notice names it.
    static QString shownFile(const QString& box) { return maskHomeDir(file(box)); }

    // Each record written on its own, as a start with the keychain in the
    // given state stores it: plain without a keychain, else encrypted.
    static void writeRecords(const QString& box, const std::vector<Record>& records, bool keychain)
    {
        test::keychain().failing = !keychain;
        open();
        int n = 0;
        for (const Record& record : records)
            BoxStore::box(box)->put(QStringLiteral("k%1").arg(++n), record);
        restart();
    }
};

// A record whose value takes 48 bytes: as long as an encrypted value may be.
Record cipherSizedRecord() { return Record(std::string(43, 'x')); }

// Offsets in a file of one frame with the key "k1": its key type, its value's
// type id, and its checksum's last byte.
constexpr qint64 kKeyType = 4;
constexpr qint64 kValueType = 8;
constexpr qint64 kChecksum = -1;

struct Case {
    const char* name;
    std::function<void()> arrange; // the folder and keychain the start finds
    std::vector<std::pair<QString, BoxLockReason>> locked;
    qsizetype lockedCount;
    QStringList everywhere; // in the notice, the tile, the health check and both refusals
    QStringList notice;     // in the notice besides
    QStringList nowhere;
};

void damage(const QString& box, qint64 at)
{
    ASSERT_TRUE(test::flipFileByte(boxFilePath(test::documentsDir(), box), at));
}

} // namespace

TEST_F(KeylessLockedBoxesTest, EachLineNamesWhatTheFileIsOrSaysItCannotTell)
{
    const QStringList damagedNowhere{QStringLiteral("anahtarı okunamadı"), QStringLiteral("anahtar bulunamadı"),
                                     QStringLiteral("anahtar bulunamıyor")};
    const QString banksHeading = QStringLiteral("Kayıtları açılamayan bölüm: Banka Listesi ");
    const QString damagedSteps = QStringLiteral("Geri almak için RUDO'yu kapatıp Ayrıntı'daki dosyayı silmeden");
    const QStringList bothWays{
        QStringLiteral("; bozuk mu, yoksa anahtarı okunamayan şifreli bir dosya mı olduğu anlaşılamıyor. Şifreliyse "
                       "sistem anahtarlığı ve içindeki RUDO anahtarı erişilebilir olunca RUDO'yu yeniden başlatın, "
                       "kayıtlar yeniden açılır. Bozuksa geri almak için RUDO'yu kapatıp Ayrıntı'daki dosyayı silmeden "
                       "başka bir klasöre taşıyın"),
        QStringLiteral("Bozuk ya da anahtarı okunamayan dosya: ") + shownFile(kBanks)};
    const QString both = banksHeading + QStringLiteral("(kayıt dosyası bozuk ya da şifreleme anahtarı okunamadı)");
    const QStringList bothNowhere{QStringLiteral("anahtar bulunamadı"), QStringLiteral("anahtar bulunamıyor"),
                                  QStringLiteral("Bozuk dosya: ")};
    const auto markerLost = [](int records) {
        return [records] {
            writeRecords(kBanks, std::vector<Record>(records, Record{{"name", "Ziraat"}}), true);
            ASSERT_TRUE(QFile::remove(boxFilePath(test::documentsDir(), kSecureMetaBox)));
            test::keychain().failing = true;
        };
    };

    const Case cases[] = {
        {"no key: a plain box whose only frame's checksum is damaged",
         [] {
             writeRecords(kBanks, {cipherSizedRecord()}, false);
             damage(kBanks, kChecksum);
         },
         {{kBanks, BoxLockReason::unreadableFile}},
         1,
         {banksHeading + QStringLiteral("(kayıt dosyası bozuk).")},
         {damagedSteps, QStringLiteral("Bozuk dosya: ") + shownFile(kBanks)},
         damagedNowhere},
        {"no key: a plain box whose only frame's head is damaged",
         [] {
             writeRecords(kBanks, {Record{{"name", "Ziraat"}}}, false);
             damage(kBanks, kKeyType);
         },
         {{kBanks, BoxLockReason::unreadableFile}},
         1,
         {banksHeading + QStringLiteral("(kayıt dosyası bozuk).")},
         {damagedSteps, QStringLiteral("Bozuk dosya: ") + shownFile(kBanks)},
         damagedNowhere},
        {"no key: two damaged plain boxes, one of them with frames that check out",
         [] {
             writeRecords(kBanks, {Record{{"name", "Ziraat"}}, Record{{"name", "Vakıf"}}}, false);
             damage(kBanks, 8);
             writeRecords(kLoans, {Record{{"name", "Konut"}}}, false);
             damage(kLoans, kKeyType);
         },
         {{kBanks, BoxLockReason::unreadableFile}, {kLoans, BoxLockReason::unreadableFile}},
         2,
         {QStringLiteral("Kayıtları açılamayan bölümler: Banka Listesi ve Banka Kredi Takibim (kayıt dosyaları "
                         "bozuk).")},
         {QStringLiteral("Bozuk dosyalar: ") + shownFile(kBanks) + QStringLiteral(", ") + shownFile(kLoans)},
         damagedNowhere},
        {"no key: a plain box damaged past telling in its only frame",
         [] {
             writeRecords(kBanks, {cipherSizedRecord()}, false);
             damage(kBanks, kValueType);
         },
         {{kBanks, BoxLockReason::unreadableFileOrNoKey}},
         1,
         {both},
         bothWays,
         bothNowhere},
        {"no key: an encrypted box of one frame whose marker was lost",
         markerLost(1),
         {{kBanks, BoxLockReason::unreadableFileOrNoKey}},
         1,
         {both},
         bothWays,
         bothNowhere},
        {"no key: an encrypted box of two frames whose marker was lost",
         markerLost(2),
         {{kBanks, BoxLockReason::noKey}},
         1,
         {},
         {banksHeading
          + QStringLiteral("(şifreleme anahtarı okunamadı). Kayıtlar silinmedi, dosya olduğu gibi "
                           "duruyor; sistem anahtarlığı")},
         {QStringLiteral("bozuk")}},
        {"a keyed device whose key is missing",
         [] {
             writeRecords(kBanks, {Record{{"name", "Ziraat"}}}, true);
             test::keychain().entries.clear();
         },
         {{kBanks, BoxLockReason::noKey}},
         encryptedBoxNames().size(),
         {},
         {QStringLiteral("Kayıtları açılamayan bölümler: tüm kişisel bölümler (şifreleme anahtarı okunamadı).")},
         {QStringLiteral("bozuk")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const PersonalBoxesReport& report = open();
        EXPECT_EQ(report.locked.size(), c.lockedCount);
        for (const auto& [box, reason] : c.locked)
            EXPECT_EQ(report.lockReason(box), reason) << box.toStdString();

        const QString notice = personalDataNotice(report);
        const std::vector<std::pair<const char*, QString>> lines{
            {"notice", notice},
            {"settings tile", EncryptionStatusTile::describe(report).subtitle},
            {"data health", encryptionCheck(report).detail},
            {"backup refusal", BackupLockedBoxException(report).message()},
            {"restore refusal", lockedBoxesRestoreRefusal(report, report.locked)},
        };
        for (const auto& [line, text] : lines) {
            for (const QString& said : c.everywhere)
                EXPECT_TRUE(text.contains(said)) << line << ": " << text.toStdString();
            for (const QString& unsaid : c.nowhere)
                EXPECT_FALSE(text.contains(unsaid)) << line << ": " << text.toStdString();
        }
        for (const QString& said : c.notice)
            EXPECT_TRUE(notice.contains(said)) << notice.toStdString() << "\nlacks: " << said.toStdString();

        restart();
        for (const QString& box : {kBanks, kLoans, kSecureMetaBox})
            QFile::remove(file(box));
        test::keychain().entries.clear();
    }
}

// The notice's first line while no key is at hand says why (no keychain, or a
// keychain without the key) and what is true of the records: boxes that
// opened without the key store what is entered unencrypted, encrypted ones
// wait for it; "şifrelenmeden" only while some box stores so.
TEST_F(KeylessLockedBoxesTest, TheFirstLineSaysWhyNoKeyIsAtHandAndWhatIsStoredUnencrypted)
{
    const QString noKeychain = QStringLiteral("Sistem anahtarlığına erişilemediği için ");
    const QString keyGone = QStringLiteral("Şifreleme anahtarı sistem anahtarlığında bulunamadığı için ");
    const QString plain = QStringLiteral("kişisel verileriniz bu cihazda şifrelenmeden saklanıyor.");
    const QString waiting = QStringLiteral("şifreli kişisel kayıtlar açılamadı.");
    const QString both = QStringLiteral("şifreli kişisel kayıtlar açılamadı; açılan kişisel bölümlere girilen kayıtlar "
                                        "bu cihazda şifrelenmeden saklanıyor.");
    // A box the marker does not name (as one a newer version adds), with no file.
    const auto unmark = [](const QString& box) {
        BoxOptions options;
        options.directory = test::documentsDir();
        BoxStore::openBox(kSecureMetaBox, options)->remove(box);
        BoxStore::closeAll();
        QFile::remove(boxFilePath(test::documentsDir(), box));
    };
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString firstLine;
    } cases[] = {
        {"no keychain on a new device", [] { test::keychain().failing = true; }, noKeychain + plain},
        {"no keychain, every box encrypted",
         [] {
             writeRecords(kBanks, {Record{{"name", "Ziraat"}}}, true);
             test::keychain().failing = true;
         },
         noKeychain + waiting},
        {"no keychain, an encrypted box whose marker was lost",
         [] {
             writeRecords(kBanks, {Record{{"name", "Ziraat"}}, Record{{"name", "Vakıf"}}}, true);
             ASSERT_TRUE(QFile::remove(boxFilePath(test::documentsDir(), kSecureMetaBox)));
             test::keychain().failing = true;
         },
         noKeychain + both},
        {"the key gone from the keychain",
         [] {
             writeRecords(kBanks, {Record{{"name", "Ziraat"}}}, true);
             test::keychain().entries.clear();
         },
         keyGone + waiting},
        {"the key gone, a box the marker does not name",
         [&unmark] {
             writeRecords(kBanks, {Record{{"name", "Ziraat"}}}, true);
             unmark(kLoans);
             test::keychain().entries.clear();
         },
         keyGone + both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const PersonalBoxesReport& report = open();
        const QString notice = personalDataNotice(report);
        EXPECT_EQ(notice.section(QLatin1Char('\n'), 0, 0), c.firstLine) << notice.toStdString();
        EXPECT_EQ(notice.contains(QStringLiteral("şifrelenmeden")), !report.plain.isEmpty()) << notice.toStdString();

        restart();
        QDir(test::documentsDir()).removeRecursively();
        test::keychain().entries.clear();
        test::keychain().failing = false;
    }
}
