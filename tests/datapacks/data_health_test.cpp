// The data-health checks: their levels and texts, the list form and the overall level.
#include "common/personal_box_reports.h"
#include "core/tr_date.h"
#include "datapacks/data_health.h"
#include "system/personal_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// A fixed moment in the middle of the morning: backups made late on an earlier evening are then
// less than a whole number of 24 hour days old, which the schedule tests rely on.
const QDateTime kNow(QDate(2026, 3, 12), QTime(10, 30));

class DataHealthTest : public ::testing::Test {
protected:
    // The checks measure the age of a backup against TrClock, so the clock is set before each test
    // and the expected day counts do not depend on the real date.
    void SetUp() override { TrClock::setNow(kNow); }
};

// Lets a failing assertion print a QString as readable text.
std::string s(const QString& t) { return t.toStdString(); }

// Backup settings with every destination written automatically.
BackupScheduleInputs autoSchedule(int destinations, int frequencyDays, std::optional<QDateTime> lastBackupAt)
{
    BackupScheduleInputs in;
    in.destinations = destinations;
    // Both counts start out equal; a test for destinations written by hand sets this one back to
    // 0.
    in.autoDestinations = destinations;
    in.frequencyDays = frequencyDays;
    in.lastBackupAt = std::move(lastBackupAt);
    return in;
}

// The opening of the personal boxes with the given states and lock reasons.
PersonalBoxesReport report(QStringList encrypted, QStringList plain,
                           std::vector<std::pair<QString, BoxLockReason>> locked = {})
{
    return test::personalBoxesReport(std::move(encrypted), std::move(plain), std::move(locked));
}

// Takes the inputs by value and returns the changed copy, so it can wrap autoSchedule in one
// expression. Text and time are separate optionals because either may be missing.
BackupScheduleInputs withFailure(BackupScheduleInputs in, std::optional<QString> error, std::optional<QDateTime> at)
{
    in.lastAutoError = std::move(error);
    in.lastAutoErrorAt = std::move(at);
    return in;
}

} // namespace

TEST_F(DataHealthTest, ListFormShowsAtMostThreeNames)
{
    EXPECT_EQ(liste({}), QString());
    EXPECT_EQ(liste({"A", "B", "C"}), QStringLiteral("A, B, C"));
    // Three names are written out and the rest become a number: 5 - 3 = 2. With exactly three
    // there is no tail.
    EXPECT_EQ(liste({"A", "B", "C", "D", "E"}), QStringLiteral("A, B, C ve 2 tane daha"));
}

TEST_F(DataHealthTest, StorageIsAlwaysOkWithItsSize)
{
    // 3745728 / 1048576 = 3.57, shown as 3,6 MB. The size never raises the level here, it is
    // information for the user.
    const HealthCheck c = storageCheck(12345, 1200, 3 * 1048576 + 600000);
    EXPECT_EQ(c.level, HealthLevel::ok);
    EXPECT_EQ(c.title, QStringLiteral("Veritabanı boyutu"));
    EXPECT_EQ(c.summary, QStringLiteral("3,6 MB"));
    EXPECT_TRUE(c.detail.startsWith(QStringLiteral("12345 içerik, 1200 menü. Kayıtları güncellemek"))) << s(c.detail);
    EXPECT_TRUE(c.detail.contains(QStringLiteral("atık oranı %10'u geçince")));
    // An empty database is shown in KB, and 300000 / 1024 = 292.97 is rounded to 293.
    EXPECT_EQ(storageCheck(0, 0, 0).summary, QStringLiteral("0 KB"));
    EXPECT_EQ(storageCheck(0, 0, 300000).summary, QStringLiteral("293 KB"));
}

TEST_F(DataHealthTest, CorruptRecordsAreSummedAndListedByBox)
{
    const HealthCheck ok = corruptRecordCheck({});
    EXPECT_EQ(ok.level, HealthLevel::ok);
    EXPECT_EQ(ok.summary, QStringLiteral("sorun yok"));
    EXPECT_EQ(ok.detail, QStringLiteral("Bütün kayıtlar okunabiliyor."));

    // The summary adds the boxes up, 2 + 1 = 3. The detail lists them by box name, so
    // content_items comes before notes although it was passed second.
    const HealthCheck bad = corruptRecordCheck({{QStringLiteral("notes"), 2}, {QStringLiteral("content_items"), 1}});
    EXPECT_EQ(bad.level, HealthLevel::bad);
    EXPECT_EQ(bad.title, QStringLiteral("Kayıt bütünlüğü"));
    EXPECT_EQ(bad.summary, QStringLiteral("3 kayıt okunamadı"));
    EXPECT_EQ(bad.detail, QStringLiteral("Bozuk kayıtlar atlandı, liste yine de açılıyor (content_items: 1, notes: 2). "
                                         "Bu kayıtlardaki veri görünmüyor; son sağlam yedeğinizden geri yükleme "
                                         "yapmayı değerlendirin."));
}

TEST_F(DataHealthTest, ProvenanceCountsMissingSources)
{
    // The arguments are the short or list records, the long notes, and the long notes without a
    // source. 1 of 3 gives 33.3 percent, written with a point, unlike the sizes.
    const HealthCheck warn = provenanceCheck(0, 3, 1);
    EXPECT_EQ(warn.level, HealthLevel::warn);
    EXPECT_EQ(warn.summary, QStringLiteral("1 eksik"));
    EXPECT_EQ(warn.detail, QStringLiteral("3 uzun notun %33.3 kadarında kaynak bilgisi yok. Meslektaşa dağıtılan bir "
                                          "referansta bilginin nereden geldiği görünmelidir."));
    // Short records do not enter the percentage; they just add a closing sentence when there are
    // some.
    EXPECT_TRUE(provenanceCheck(5, 3, 1).detail.endsWith(
        QStringLiteral("görünmelidir. 5 kısa/liste kaydı künye gerektirmediği için sayılmadı.")));

    // With no long notes there is nothing to divide by and nothing to praise, so the level is
    // unknown and not ok.
    const HealthCheck none = provenanceCheck(4, 0, 0);
    EXPECT_EQ(none.level, HealthLevel::unknown);
    EXPECT_EQ(none.summary, QStringLiteral("içerik yok"));
    EXPECT_EQ(none.detail, QStringLiteral("Künye denetlenecek uzun not bulunmuyor. 4 kısa/liste kaydı künye "
                                          "gerektirmediği için sayılmadı."));
    const HealthCheck ok = provenanceCheck(0, 7, 0);
    EXPECT_EQ(ok.level, HealthLevel::ok);
    EXPECT_EQ(ok.summary, QStringLiteral("tamam"));
    EXPECT_EQ(ok.detail, QStringLiteral("7 uzun notun tamamında kaynak bilgisi var."));
}

TEST_F(DataHealthTest, EmptyBranchesGiveTheFillAndTheirNames)
{
    // The arguments are the number of empty menus, the names to show and the number of all menus.
    // The fill is (3 - 1) / 3 = 66.7 percent, and without names the sentence has no colon.
    const HealthCheck noNames = emptyBranchCheck(1, {}, 3);
    EXPECT_EQ(noNames.level, HealthLevel::warn);
    EXPECT_EQ(noNames.title, QStringLiteral("İçerik ağacı"));
    EXPECT_EQ(noNames.summary, QStringLiteral("doluluk %66.7"));
    EXPECT_EQ(noNames.detail, QStringLiteral("1 boş menü var. Ya içerik ekleyin ya da dalı kaldırın."));

    // The count comes from the first argument, not from the list: ten are empty, three are named,
    // and no remainder is mentioned. (40 - 10) / 40 gives 75.0.
    const HealthCheck named = emptyBranchCheck(10, {"A", "B", "C"}, 40);
    EXPECT_EQ(named.summary, QStringLiteral("doluluk %75.0"));
    EXPECT_EQ(named.detail, QStringLiteral("10 boş menü var: A, B, C. Ya içerik ekleyin ya da dalı kaldırın."));

    const HealthCheck full = emptyBranchCheck(0, {}, 12);
    EXPECT_EQ(full.level, HealthLevel::ok);
    EXPECT_EQ(full.summary, QStringLiteral("doluluk %100.0"));
    EXPECT_EQ(full.detail, QStringLiteral("12 menünün tamamında içerik var."));

    // No menus at all is unknown, which also keeps a division by zero out of the fill.
    const HealthCheck none = emptyBranchCheck(0, {}, 0);
    EXPECT_EQ(none.level, HealthLevel::unknown);
    EXPECT_EQ(none.summary, QStringLiteral("menü yok"));
}

TEST_F(DataHealthTest, EncryptionReportsHowTheOpenedBoxesAreStoredAndNamesTheOthers)
{
    // The reason decides the advice: a damaged file has to be recovered, while a box without its
    // key is intact and waits for the keychain.
    const auto damaged = BoxLockReason::unreadableFile;
    const auto noKey = BoxLockReason::noKey;
    // The keychain answered without the key.
    const auto keyLost = [](PersonalBoxesReport r) {
        // Works on its own copy, so a report can be wrapped inside the table below.
        r.keyMissing = true;
        return r;
    };
    // Used when boxes opened unencrypted because the keychain was out of reach.
    const QString plainLine = QStringLiteral("Sistem anahtarlığına erişilemedi; bu açılışta şifresiz çalışılıyor. "
                                             "Sonraki açılışta yeniden denenecek.");
    const QString keylessLine = QStringLiteral(
        "Şifreli kutular açılamadı: sistem anahtarlığına erişilemedi. Verileriniz SİLİNMEDİ, bu oturumda boş görünür. "
        "Sistem anahtarlığına erişimi düzeltip RUDO'yu yeniden başlatın.");
    // The counterpart of the line above for a keychain that did answer: the advice is to restore
    // the key, not to repair the access.
    const QString keyLostLine = QStringLiteral(
        "Şifreli kutular açılamadı: şifreleme anahtarı sistem anahtarlığında bulunamadı. Verileriniz SİLİNMEDİ, bu "
        "oturumda boş görünür. Şifreleme anahtarı sistem anahtarlığına geri yüklenince RUDO'yu yeniden başlatın.");
    // Starts with a space because it is appended to a finished sentence.
    const QString kept = QStringLiteral(" Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor.");
    struct Case {
        const char* name;
        PersonalBoxesReport boxes;
        HealthLevel level;
        const char* summary;
        QString detail;
    };
    // The rows fix which state wins. A box waiting for its key makes the level bad; otherwise a
    // box opened plain makes it warn, an encrypted one makes it ok, and with nothing opened it is
    // unknown. Damaged files do not change the level, they add a line to the detail. The summary
    // counts the boxes of the winning state: in the row "damaged and keyless" three boxes are
    // locked, but the two without a key are counted.
    const Case cases[] = {
        {"all encrypted", report({"be_banks", "be_staff", "be_loans"}, {}), HealthLevel::ok, "3 kutu şifreli",
         QStringLiteral("Kişisel veriler diskte AES ile şifreli; anahtar işletim sisteminin anahtar zincirinde.")},
        {"plain", report({"be_banks"}, {"be_staff", "be_loans"}), HealthLevel::warn, "2 kutu şifresiz", plainLine},
        {"nothing", report({}, {}), HealthLevel::unknown, "kullanılmıyor",
         QStringLiteral("Bu ortamda kişisel kutu şifrelemesi devrede değil.")},
        {"no keychain: encrypted boxes wait", report({}, {}, {{"be_banks", noKey}, {"be_loans", noKey}}),
         HealthLevel::bad, "2 kutu açılamadı", keylessLine},
        {"the key lost", keyLost(report({}, {}, {{"be_banks", noKey}, {"be_loans", noKey}})), HealthLevel::bad,
         "2 kutu açılamadı", keyLostLine},
        // Boxes without a marker opened plain beside those waiting for the lost key.
        {"the key lost beside plain boxes", keyLost(report({}, {"be_staff"}, {{"be_banks", noKey}})), HealthLevel::bad,
         "1 kutu açılamadı",
         QStringLiteral("Şifreleme anahtarı sistem anahtarlığında bulunamadı; bu açılışta şifresiz çalışılıyor. "
                        "Sonraki açılışta yeniden denenecek.\n")
             + keyLostLine},
        // Two damaged plain files without a keychain: an unencrypted state, no key is blamed.
        {"two damaged plain files",
         report({}, {"be_banks", "be_staff"}, {{"be_expense_categories", damaged}, {"be_tax_deadlines", damaged}}),
         HealthLevel::warn, "2 kutu şifresiz",
         plainLine
             + QStringLiteral("\nKayıtları açılamayan bölümler: Masraf İşlemleri ve Vergi/SGK Resmi Takvimi (kayıt "
                              "dosyaları bozuk).")
             + kept},
        // With the key at hand every box that opened is encrypted.
        {"a damaged encrypted file", report({"be_banks", "be_staff"}, {}, {{"be_expenses", damaged}}), HealthLevel::ok,
         "2 kutu şifreli",
         QStringLiteral("Açılan kişisel kutular diskte AES ile şifreli; anahtar işletim sisteminin anahtar "
                        "zincirinde.\nKayıtları açılamayan bölüm: Masraf İşlemleri (kayıt dosyası bozuk).")
             + kept},
        {"damaged and keyless",
         report({}, {"be_staff"}, {{"be_banks", damaged}, {"be_saved_passwords", noKey}, {"be_password_lock", noKey}}),
         HealthLevel::bad, "2 kutu açılamadı",
         plainLine + QStringLiteral("\nKayıtları açılamayan bölüm: Banka Listesi (kayıt dosyası bozuk).") + kept
             + QStringLiteral("\n") + keylessLine},
        {"a box held elsewhere", report({"be_banks"}, {}, {{"be_loans", BoxLockReason::other}}), HealthLevel::ok,
         "1 kutu şifreli",
         QStringLiteral("Açılan kişisel kutular diskte AES ile şifreli; anahtar işletim sisteminin anahtar "
                        "zincirinde.\nKayıtları açılamayan bölüm: Banka Kredi Takibim.")
             + kept},
        // Nothing opened: how the boxes are stored is not known.
        {"only damaged files", report({}, {}, {{"be_banks", damaged}}), HealthLevel::unknown, "bilinmiyor",
         QStringLiteral("Hiçbir kişisel kutu açılamadığı için şifrelemenin durumu bilinmiyor.\nKayıtları "
                        "açılamayan bölüm: Banka Listesi (kayıt dosyası bozuk).")
             + kept},
    };
    // The detail is compared as a whole, so the order of its lines is fixed as well: first how the
    // opened boxes are stored, then the damaged sections, then the missing key.
    for (const Case& c : cases) {
        const HealthCheck r = encryptionCheck(c.boxes);
        EXPECT_EQ(r.title, QStringLiteral("Şifreleme"));
        EXPECT_EQ(r.level, c.level) << c.name;
        EXPECT_EQ(r.summary, QString::fromUtf8(c.summary)) << c.name;
        EXPECT_EQ(r.detail, c.detail) << c.name;
        // Box files stay out of the sentence.
        for (const QString& box : c.boxes.locked)
            EXPECT_FALSE(r.detail.contains(box)) << c.name;
        // A keychain that answered is never said to be out of reach.
        EXPECT_FALSE(c.boxes.keyMissing && r.detail.contains(QStringLiteral("erişilemedi"))) << c.name;
    }
}

TEST_F(DataHealthTest, BackupContentStopsOnLockedBoxesAndListsWarnings)
{
    // The same two reasons as in the encryption test, but here any locked box stops the backup,
    // whatever its reason.
    const auto damaged = BoxLockReason::unreadableFile;
    const auto noKey = BoxLockReason::noKey;
    // What a backup would lack, as the backup's refusal says it.
    const QString stopped = QStringLiteral("Kişisel veriler açılamadığı için yedekleme durduruldu: açılamayan "
                                           "bölümlerin kayıtları yedekte eksik kalırdı; eksik yedek, o kayıtları "
                                           "taşıyan önceki yedeklerinizin yerine geçebilirdi.\n");
    // The singular form, used when one section is affected; the plural above is for several.
    const QString stoppedForOne = QStringLiteral("Kişisel veriler açılamadığı için yedekleme durduruldu: açılamayan "
                                                 "bölümün kayıtları yedekte eksik kalırdı; eksik yedek, o kayıtları "
                                                 "taşıyan önceki yedeklerinizin yerine geçebilirdi.\n");
    const auto keyLost = [](PersonalBoxesReport r) {
        // As in the encryption test, the flag changes the closing advice from repairing the access
        // to restoring the key.
        r.keyMissing = true;
        return r;
    };
    // Sections with the same reason share one sentence. Boxes are named by the section the user
    // sees, so be_expense_categories appears as Masraf İşlemleri.
    const QString damagedLine = QStringLiteral("Kayıtları açılamayan bölümler: Masraf İşlemleri ve Vergi/SGK Resmi "
                                               "Takvimi (kayıt dosyaları bozuk). Kayıtlar silinmedi; nasıl geri "
                                               "alınacağı en üstteki uyarıda yazıyor.");
    // The row "mixed" passes the reasons interleaved, and the detail still groups them, damaged
    // files first. Its two keyless boxes, be_saved_passwords and be_password_lock, belong to one
    // section, so Şifrelerim is named once and in the singular.
    const struct {
        const char* name;
        PersonalBoxesReport boxes;
        QString detail;
    } cases[] = {
        // Two damaged plain files: their sections and the notice's steps, no key.
        {"damaged only", report({}, {"be_banks"}, {{"be_expense_categories", damaged}, {"be_tax_deadlines", damaged}}),
         stopped + damagedLine},
        {"no keychain", report({}, {}, {{"be_banks", noKey}, {"be_loans", noKey}}),
         stopped
             + QStringLiteral("Kayıtları açılamayan bölümler: Banka Listesi ve Banka Kredi Takibim (şifreleme "
                              "anahtarı okunamadı). Sistem anahtarlığına erişimi düzeltip RUDO'yu yeniden "
                              "başlatın.")},
        {"the key lost", keyLost(report({}, {}, {{"be_banks", noKey}, {"be_loans", noKey}})),
         stopped
             + QStringLiteral("Kayıtları açılamayan bölümler: Banka Listesi ve Banka Kredi Takibim (şifreleme "
                              "anahtarı okunamadı). Şifreleme anahtarı sistem anahtarlığına geri yüklenince RUDO'yu "
                              "yeniden başlatın.")},
        {"mixed",
         report({}, {},
                {{"be_saved_passwords", noKey},
                 {"be_expense_categories", damaged},
                 {"be_tax_deadlines", damaged},
                 {"be_password_lock", noKey}}),
         stopped + damagedLine
             + QStringLiteral("\nKayıtları açılamayan bölüm: Şifrelerim (şifreleme anahtarı okunamadı). Sistem "
                              "anahtarlığına erişimi düzeltip RUDO'yu yeniden başlatın.")},
        {"held elsewhere", report({"be_banks"}, {}, {{"be_loans", BoxLockReason::other}}),
         stoppedForOne
             + QStringLiteral("Kayıtları açılamayan bölüm: Banka Kredi Takibim. Kayıtlar silinmedi; nasıl geri "
                              "alınacağı en üstteki uyarıda yazıyor.")},
    };
    for (const auto& c : cases) {
        for (const bool anyBackup : {true, false}) {
            // The warning "w" must not show up: locked boxes outrank both the warnings of the last
            // backup and the question whether there is one.
            const HealthCheck locked = backupContentCheck({"w"}, c.boxes, anyBackup);
            EXPECT_EQ(locked.title, QStringLiteral("Yedek içeriği"));
            EXPECT_EQ(locked.level, HealthLevel::bad) << c.name;
            EXPECT_EQ(locked.summary, QStringLiteral("yedek alınamıyor")) << c.name;
            EXPECT_EQ(locked.detail, c.detail) << c.name;
        }
    }
    // An empty report has no locked boxes, so the warnings alone decide between ok and warn.
    const HealthCheck complete = backupContentCheck({}, {}, true);
    EXPECT_EQ(complete.level, HealthLevel::ok);
    EXPECT_EQ(complete.summary, QStringLiteral("eksiksiz"));
    EXPECT_EQ(complete.detail,
              QStringLiteral("Son yedekte atlanan kutu yok; kişisel veriler yedeğe tam olarak giriyor."));
    // The summary gives the number of warnings and the detail puts each on its own line, in the
    // order passed.
    const HealthCheck warn = backupContentCheck({"Birinci", "İkinci"}, {}, true);
    EXPECT_EQ(warn.level, HealthLevel::warn);
    EXPECT_EQ(warn.summary, QStringLiteral("2 uyarı"));
    EXPECT_EQ(warn.detail, QStringLiteral("Birinci\nİkinci"));

    // Before the first backup there is no content to call complete.
    for (const QStringList& warnings : {QStringList(), QStringList{"Birinci"}}) {
        // The missing backup is asked before the warnings, so a leftover warning does not change
        // the answer.
        const HealthCheck none = backupContentCheck(warnings, {}, false);
        EXPECT_EQ(none.level, HealthLevel::unknown);
        EXPECT_EQ(none.summary, QStringLiteral("yedek yok"));
        EXPECT_EQ(none.detail, QStringLiteral("Henüz yedek alınmadı; içeriği denetlenecek bir yedek yok."));
    }
}

TEST_F(DataHealthTest, BackupScheduleCountsCalendarDays)
{
    // The default time of 23:50 lies later in the day than kNow. Seven dates back is then 6 days,
    // 10 hours and 40 minutes, which counting in whole 24 hour steps would report as 6 days.
    const auto daysAgo = [](int d, QTime t = QTime(23, 50)) { return QDateTime(kNow.date().addDays(-d), t); };
    // Both name the way to the backup screen and its button as the settings show them.
    const HealthCheck none = backupScheduleBase(autoSchedule(0, 7, daysAgo(1)));
    EXPECT_EQ(none.level, HealthLevel::warn);
    EXPECT_EQ(none.summary, QStringLiteral("konum yok"));
    EXPECT_EQ(none.detail, QStringLiteral("Hiç yedekleme konumu tanımlı değil. Ayarlar ve Yetkilendirme > Yedekleme "
                                          "ekranında \"Konum Ekle\" ile bir klasör ekleyin."));
    // Destinations exist but no backup was ever made, which is worse than a late one and therefore
    // bad.
    const HealthCheck never = backupScheduleBase(autoSchedule(2, 7, std::nullopt));
    EXPECT_EQ(never.level, HealthLevel::bad);
    EXPECT_EQ(never.summary, QStringLiteral("hiç alınmadı"));
    EXPECT_EQ(never.detail, QStringLiteral("Bu cihazda henüz hiç yedek alınmamış. Ayarlar ve Yetkilendirme > "
                                           "Yedekleme ekranında \"Veritabanını Yedekle\" ile ilk yedeğinizi alın."));

    // The limit is inclusive: a backup exactly as many calendar days old as the frequency is still
    // on time.
    const HealthCheck seven = backupScheduleBase(autoSchedule(2, 7, daysAgo(7)));
    EXPECT_EQ(seven.level, HealthLevel::ok);
    EXPECT_EQ(seven.summary, QStringLiteral("7 gün önce"));
    EXPECT_EQ(seven.detail, QStringLiteral("Otomatik yedek her 7 günde bir alınıyor, 2 konuma yazılıyor."));
    // The first day past the limit. Because the destinations are written automatically, the text
    // suggests that one of them may be out of reach.
    const HealthCheck eight = backupScheduleBase(autoSchedule(2, 7, daysAgo(8, QTime(23, 59))));
    EXPECT_EQ(eight.level, HealthLevel::warn);
    EXPECT_EQ(eight.summary, QStringLiteral("8 gün önce"));
    EXPECT_EQ(eight.detail, QStringLiteral("Son yedek beklenenden eski (her 7 günde bir alınmalı). Yedekleme "
                                           "konumuna erişilemiyor olabilir."));
    // Made at 00:01 on the same date, so the count is 0 and a word replaces the number.
    EXPECT_EQ(backupScheduleBase(autoSchedule(1, 1, daysAgo(0, QTime(0, 1)))).summary, QStringLiteral("bugün"));
}

TEST_F(DataHealthTest, TheScheduleSaysOnlyWhatTheAutomaticBackupWillDo)
{
    // One backup well inside the seven day frequency and one nine days old, past it.
    const QDateTime today(kNow.date(), QTime(8, 0));
    const QDateTime old(kNow.date().addDays(-9), QTime(8, 0));
    const QString manualOnly = QStringLiteral("Hiçbir konumda \"Otomatik\" yazma açık değil; yedekler yalnız elle "
                                              "alınıyor.");
    // A placeholder reason; the checks must pass it on word for word.
    const QString reason = QStringLiteral("Otomatik yedek bu oturumda alınamıyor: neden.");

    // Destinations written by hand only: no promise of automatic backups.
    BackupScheduleInputs manual = autoSchedule(2, 7, today);
    // The two destinations stay, so this is not the case without a location.
    manual.autoDestinations = 0;
    manual.autoBlocked = reason; // nothing runs automatically, so nothing is blocked
    EXPECT_EQ(backupScheduleBase(manual).level, HealthLevel::ok);
    // The detail is the manual note alone, which shows that the blocked reason set above was
    // ignored.
    EXPECT_EQ(backupScheduleBase(manual).detail, manualOnly);
    // A late backup is still reported as late, but the hint about an unreachable destination gives
    // way to the manual note, because no automatic run could have failed.
    manual.lastBackupAt = old;
    EXPECT_EQ(backupScheduleBase(manual).detail,
              QStringLiteral("Son yedek beklenenden eski (her 7 günde bir alınmalı). ") + manualOnly);

    // A known obstacle: a recent backup no longer reads as the schedule working.
    struct Case {
        std::optional<QDateTime> last;
        HealthLevel level;
        const char* summary;
        QString detail;
    };
    // The reason enters in three ways. With a recent backup it lifts ok to warn and replaces
    // summary and detail; with a late one the age stays in the summary and the reason takes the
    // place of the hint; with none the level stays bad and the reason follows after a blank line.
    const Case cases[] = {
        {today, HealthLevel::warn, "otomatik yedek alınamıyor", reason},
        {old, HealthLevel::warn, "9 gün önce",
         QStringLiteral("Son yedek beklenenden eski (her 7 günde bir alınmalı). ") + reason},
        {std::nullopt, HealthLevel::bad, "hiç alınmadı",
         QStringLiteral("Bu cihazda henüz hiç yedek alınmamış. Ayarlar ve Yetkilendirme > Yedekleme ekranında "
                        "\"Veritabanını Yedekle\" ile ilk yedeğinizi alın.\n\n")
             + reason},
    };
    for (const Case& c : cases) {
        BackupScheduleInputs in = autoSchedule(1, 7, c.last);
        in.autoBlocked = reason;
        // Set together with the reason to fix the order of the two.
        in.autoChecking = true; // the answer is in: the obstacle wins
        const HealthCheck got = backupScheduleCheck(in);
        EXPECT_EQ(got.level, c.level) << c.summary;
        // The summary is stored as UTF-8 bytes in the table and must be decoded before comparing.
        EXPECT_EQ(got.summary, QString::fromUtf8(c.summary));
        EXPECT_EQ(got.detail, c.detail);
    }

    // While the keychain has not answered, a recent backup is not called fine.
    BackupScheduleInputs checking = autoSchedule(1, 7, today);
    // Without a reason the pending answer decides. The level is unknown and not warn, since
    // nothing has been found wrong yet.
    checking.autoChecking = true;
    EXPECT_EQ(backupScheduleCheck(checking).level, HealthLevel::unknown);
    EXPECT_EQ(backupScheduleCheck(checking).summary, QStringLiteral("denetleniyor"));
}

TEST_F(DataHealthTest, AFailedAutomaticBackupIsAddedToTheSchedule)
{
    // The failure is newer than the last good backup, and that backup is still within its seven
    // days, so the failure alone causes the warning.
    const QDateTime lastBackup(kNow.date().addDays(-2), QTime(9, 0));
    const QDateTime failedAt(kNow.date().addDays(-1), QTime(8, 0));
    const HealthCheck warned = backupScheduleCheck(
        withFailure(autoSchedule(1, 7, lastBackup), QStringLiteral("Disk dolu"), failedAt));
    EXPECT_EQ(warned.level, HealthLevel::warn);
    // The summary keeps the age of the last backup; the failed attempt goes to the end of the
    // detail, after a blank line and with its own age.
    EXPECT_EQ(warned.summary, QStringLiteral("2 gün önce"));
    EXPECT_EQ(warned.detail, QStringLiteral("Otomatik yedek her 7 günde bir alınıyor, 1 konuma yazılıyor.\n\nSon "
                                            "otomatik yedek denemesi başarısız (1 gün önce): Disk dolu"));
    // Without a time the bracket with the age is dropped and the sentence still reads on.
    EXPECT_TRUE(
        backupScheduleCheck(withFailure(autoSchedule(1, 7, lastBackup), QStringLiteral("Disk dolu"), std::nullopt))
            .detail.endsWith(QStringLiteral("başarısız: Disk dolu")));

    // A failure raises ok to warn but must not lower a level that is already bad.
    const HealthCheck stillBad = backupScheduleCheck(
        withFailure(autoSchedule(1, 7, std::nullopt), QStringLiteral("Disk dolu"), failedAt));
    EXPECT_EQ(stillBad.level, HealthLevel::bad);
    EXPECT_EQ(stillBad.summary, QStringLiteral("hiç alınmadı"));

    // A missing error and one of nothing but whitespace both mean no failure, even though a time
    // is given. The level and the detail stay as if the attempt had never been recorded.
    for (const std::optional<QString>& blank :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral(" \n\t"))}) {
        const HealthCheck same = backupScheduleCheck(withFailure(autoSchedule(1, 7, lastBackup), blank, failedAt));
        EXPECT_EQ(same.level, HealthLevel::ok);
        EXPECT_EQ(same.detail, QStringLiteral("Otomatik yedek her 7 günde bir alınıyor, 1 konuma yazılıyor."));
    }
}

TEST_F(DataHealthTest, OverallLevelIsTheWorst)
{
    // The level is the one field that matters here, so title and texts stay empty.
    const auto check = [](HealthLevel l) { return HealthCheck{QString(), l, QString(), QString()}; };
    // With no checks there is nothing to judge, so the answer is unknown and not ok.
    EXPECT_EQ(overallLevel({}), HealthLevel::unknown);
    EXPECT_EQ(overallLevel({check(HealthLevel::unknown), check(HealthLevel::unknown)}), HealthLevel::unknown);
    // Unknown ranks below ok: a check that could not judge does not hide one that could.
    EXPECT_EQ(overallLevel({check(HealthLevel::unknown), check(HealthLevel::ok)}), HealthLevel::ok);
    // The worst level stands in the middle here and in the next case, so taking the first or the
    // last would fail.
    EXPECT_EQ(overallLevel({check(HealthLevel::ok), check(HealthLevel::warn), check(HealthLevel::unknown)}),
              HealthLevel::warn);
    EXPECT_EQ(overallLevel({check(HealthLevel::ok), check(HealthLevel::bad), check(HealthLevel::ok)}),
              HealthLevel::bad);
}
