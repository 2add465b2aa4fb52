#include "common/secret_service_double.h"
#include "common/test_support.h"
#include "core/completer.h"
#include "core/keyring_wait.h"
#include "core/secure_store.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"
#include "system/ui/disclaimer_screen.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

class PersonalBoxesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = test::documentsDir();
        BoxStore::init(m_dir);
    }
    // The placeholders, the report and the time limit go with the shared test
    // main's reset.
    void TearDown() override { BoxStore::closeAll(); }

    PersonalBoxesReport open() { return test::runTask(PersonalBoxes::open(m_dir)); }
    void restart()
    {
        BoxStore::closeAll();
        PersonalBoxes::discardPlaceholders();
    }
    QString file(const QString& name) const { return m_dir + QLatin1Char('/') + name; }

    // A plain box file as an older version left it.
    void writePlainBox(const QString& name, const std::vector<std::pair<BoxKey, Record>>& records)
    {
        auto box = BoxStore::openBox(name);
        box->putAll(records);
        BoxStore::closeBox(name);
    }

    QMap<QString, QByteArray> fileBytes() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(m_dir, {QStringLiteral("*.hive")}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                out.insert(f.fileName(), f.readAll());
        }
        return out;
    }

    QString m_dir;
};

std::vector<std::pair<BoxKey, Record>> bankRecords()
{
    return {{QStringLiteral("b1"), Record{{"id", "b1"}, {"name", "Ziraat"}, {"iban", "TR00 0001"}, {"n", 3}}},
            {QStringLiteral("b2"), Record{{"id", "b2"}, {"tags", Record::array({"a", 2.5, nullptr})}}}};
}

// A keychain that never answers, like one behind a D-Bus that does not reply.
class SilentKeychain : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        co_await test::neverAnswered();
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override { co_await test::neverAnswered(); }
    QCoro::Task<> remove(QString) override { co_return; }
};

// A keychain reached over a bus: the probe asks the Secret Service there; a
// read answers after answerMs (never when negative), the way a keyring answers
// once the user has typed its password (and at once from then on).
class BusKeychain : public MemorySecureStore {
public:
    explicit BusKeychain(QDBusConnection bus) : m_bus(std::move(bus)) {}
    int answerMs = -1;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await answer();
        co_return co_await MemorySecureStore::read(key);
    }
    QCoro::Task<KeyringState> probe() override { co_return co_await probeSecretService(m_bus); }

private:
    QCoro::Task<> answer()
    {
        if (answerMs < 0)
            co_await test::neverAnswered();
        Completer<> done;
        QTimer::singleShot(answerMs, [done]() mutable { done.complete(); });
        co_await done.future();
    }
    QDBusConnection m_bus;
};

} // namespace

TEST_F(PersonalBoxesTest, FirstStartCreatesAKeyAndEveryBoxEncryptedAndMarked)
{
    const auto report = open();
    EXPECT_EQ(report.encrypted, encryptedBoxNames());
    EXPECT_EQ(encryptedBoxNames().size(), 44);
    EXPECT_TRUE(report.migrated.isEmpty());
    EXPECT_TRUE(report.allEncrypted());
    EXPECT_FALSE(report.error.has_value());

    const auto stored = test::keychain().entries.value(SecureBoxKeyStore::entryName());
    EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).size(), 32);
    EXPECT_TRUE(stored.endsWith(QLatin1Char('='))); // standard Base64 with fill

    const auto meta = BoxStore::box(kSecureMetaBox);
    for (const QString& name : encryptedBoxNames()) {
        EXPECT_EQ(meta->get(name), Record("enc")) << name.toStdString();
        EXPECT_TRUE(QFile::exists(file(name + QStringLiteral(".hive")))) << name.toStdString();
    }

    // A write lands encrypted: the text is not in the file.
    BoxStore::box(QStringLiteral("be_banks"))->put(QStringLiteral("x"), Record{{"name", "GizliBanka"}});
    BoxStore::box(QStringLiteral("be_banks"))->flush();
    QFile f(file(QStringLiteral("be_banks.hive")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("GizliBanka"));

    // The next start opens them with the same key.
    restart();
    const auto again = open();
    EXPECT_TRUE(again.allEncrypted());
    EXPECT_EQ(BoxStore::box(QStringLiteral("be_banks"))->get(QStringLiteral("x")), (Record{{"name", "GizliBanka"}}));
}

TEST_F(PersonalBoxesTest, PlainBoxesFromAnEarlierVersionAreMigratedOnce)
{
    writePlainBox(QStringLiteral("be_banks"), bankRecords());
    // A zero-byte file is replaced by an empty encrypted box, not migrated.
    QFile empty(file(QStringLiteral("be_loans.hive")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    const auto report = open();
    EXPECT_EQ(report.migrated, QStringList{QStringLiteral("be_banks")});
    EXPECT_TRUE(report.encrypted.contains(QStringLiteral("be_loans")));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("be_banks.hive.premigrate"))));
    auto banks = BoxStore::box(QStringLiteral("be_banks"));
    ASSERT_EQ(banks->length(), 2);
    for (const auto& [key, value] : bankRecords())
        EXPECT_EQ(banks->get(key), value);

    restart();
    const auto again = open();
    EXPECT_TRUE(again.migrated.isEmpty());
    EXPECT_EQ(BoxStore::box(QStringLiteral("be_banks"))->get(QStringLiteral("b1")), bankRecords()[0].second);
}

TEST_F(PersonalBoxesTest, LeftoverPremigrateCopyIsPutBackBeforeMigrating)
{
    writePlainBox(QStringLiteral("be_banks"), bankRecords());
    ASSERT_TRUE(QFile::copy(file(QStringLiteral("be_banks.hive")), file(QStringLiteral("be_banks.hive.premigrate"))));
    // The interrupted run had already replaced the box file.
    BoxStore::deleteBoxFromDisk(QStringLiteral("be_banks"));
    writePlainBox(QStringLiteral("be_banks"), {{QStringLiteral("half"), Record("written")}});

    const auto report = open();
    EXPECT_EQ(report.migrated, QStringList{QStringLiteral("be_banks")});
    auto banks = BoxStore::box(QStringLiteral("be_banks"));
    EXPECT_EQ(banks->length(), 2);
    EXPECT_FALSE(banks->containsKey(QStringLiteral("half")));
    EXPECT_EQ(banks->get(QStringLiteral("b2")), bankRecords()[1].second);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("be_banks.hive.premigrate"))));
}

// A power cut while the copy was written leaves it empty, zero-filled or cut
// short; the box file was not removed then (the copy is on the disk whole
// before it is), so the box file is migrated and nothing is lost.
TEST_F(PersonalBoxesTest, ACopyThatNeverReachedTheDiskWholeIsNotPutBack)
{
    writePlainBox(QStringLiteral("be_banks"), bankRecords());
    QFile original(file(QStringLiteral("be_banks.hive")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    const std::vector<std::pair<const char*, QByteArray>> copies{
        {"empty", QByteArray()},
        {"zeros", QByteArray(bytes.size(), '\0')},
        {"cut", bytes.left(bytes.size() - 5)},
        {"first frame", bytes.left(static_cast<qsizetype>(qFromLittleEndian<quint32>(bytes.constData())))},
    };
    for (const auto& [what, copy] : copies) {
        SCOPED_TRACE(what);
        restart();
        test::keychain().entries.clear();
        ASSERT_TRUE(QDir(m_dir).removeRecursively() && QDir().mkpath(m_dir));
        QFile plain(file(QStringLiteral("be_banks.hive")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly | QIODevice::Truncate));
        plain.write(bytes);
        plain.close();
        QFile left(file(QStringLiteral("be_banks.hive.premigrate")));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
        left.write(copy);
        left.close();

        const auto report = open();
        EXPECT_EQ(report.migrated, QStringList{QStringLiteral("be_banks")});
        auto banks = BoxStore::box(QStringLiteral("be_banks"));
        ASSERT_EQ(banks->length(), 2);
        for (const auto& [key, value] : bankRecords())
            EXPECT_EQ(banks->get(key), value);
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("be_banks.hive.premigrate"))));
    }
}

TEST_F(PersonalBoxesTest, MissingKeyAfterMigrationLeavesPlaceholdersAndTheFilesUntouched)
{
    writePlainBox(QStringLiteral("be_banks"), bankRecords());
    open();
    restart();
    const auto before = fileBytes();
    test::keychain().entries.clear();

    const auto report = open();
    EXPECT_EQ(report.error, QStringLiteral("Şifreleme anahtarı bulunamadı."));
    EXPECT_EQ(report.locked, encryptedBoxNames());
    for (const QString& name : encryptedBoxNames())
        EXPECT_EQ(report.lockReason(name), BoxLockReason::noKey) << name.toStdString();
    EXPECT_TRUE(report.encrypted.isEmpty());
    EXPECT_FALSE(report.allEncrypted());
    EXPECT_TRUE(test::keychain().entries.isEmpty()); // no new key was made

    // Placeholders: empty, writable, and somewhere else.
    auto banks = BoxStore::box(QStringLiteral("be_banks"));
    EXPECT_TRUE(banks->isEmpty());
    banks->put(QStringLiteral("temp"), Record(1));
    EXPECT_FALSE(banks->path().startsWith(m_dir));
    EXPECT_TRUE(banks->path().contains(QStringLiteral("rudo_locked_")));

    restart();
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(PersonalBoxesTest, UnreadableKeychainLeavesUnmarkedBoxesPlain)
{
    test::keychain().failing = true;
    const auto report = open();
    ASSERT_TRUE(report.error.has_value());
    EXPECT_TRUE(report.error->startsWith(QStringLiteral("Anahtar deposuna erişilemedi: ")));
    EXPECT_EQ(report.plain, encryptedBoxNames());
    EXPECT_TRUE(report.locked.isEmpty());
    EXPECT_FALSE(report.allEncrypted());
    EXPECT_TRUE(test::keychain().entries.isEmpty());
    EXPECT_TRUE(BoxStore::box(kSecureMetaBox)->isEmpty());
    // A plain box keeps what is written to it.
    BoxStore::box(QStringLiteral("be_banks"))->put(QStringLiteral("k"), Record("v"));
    restart();
    test::keychain().failing = false;
    const auto later = open();
    EXPECT_EQ(later.migrated, QStringList{QStringLiteral("be_banks")});
    EXPECT_EQ(BoxStore::box(QStringLiteral("be_banks"))->get(QStringLiteral("k")), Record("v"));
}

TEST_F(PersonalBoxesTest, AKeychainThatNeverAnswersCountsAsFailedAfterTheTimeLimit)
{
    SecureStore::setInstance(std::make_unique<SilentKeychain>());
    SecureBoxKeyStore::setTimeLimit(std::chrono::milliseconds(150));
    QElapsedTimer timer;
    timer.start();
    const auto report = open();
    EXPECT_LT(timer.elapsed(), 2000);
    ASSERT_TRUE(report.error.has_value());
    EXPECT_TRUE(report.error->startsWith(QStringLiteral("Anahtar deposuna erişilemedi: ")));
    EXPECT_EQ(report.plain.size(), 44);
    test::keychain(); // back to the in-memory keychain for the next test
}

TEST_F(PersonalBoxesTest, ALockedKeyringIsWaitedForWhileNothingAnsweringStillFailsWithinTheLimit)
{
    test::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not available";
    QElapsedTimer timer;

    // Nothing on the bus answers for the keyring: the default limit of 3 s.
    {
        auto store = std::make_unique<BusKeychain>(bus.connect(QStringLiteral("rudo")));
        SecureStore::setInstance(std::move(store));
        timer.start();
        const auto report = open();
        EXPECT_GE(timer.elapsed(), 2800); // coarse timers may fire up to 5 % early
        // Well short of D-Bus's own 25 s call timeout, with room for opening
        // the boxes on a loaded machine.
        EXPECT_LT(timer.elapsed(), 15000);
        EXPECT_EQ(report.error,
                  QStringLiteral("Anahtar deposuna erişilemedi: Bu oturumda sistem anahtarlığı hizmeti bulunamadı."));
        EXPECT_EQ(report.plain.size(), 44);
        restart();
        ASSERT_TRUE(QDir(m_dir).removeRecursively());
    }

    // A locked keyring: its prompt is waited for, shown as waiting, and the
    // first start then encrypts.
    test::SecretServiceDouble service(bus.connect(QStringLiteral("anahtarlik")), true, true);
    auto store = std::make_unique<BusKeychain>(bus.connect(QStringLiteral("rudo2")));
    store->answerMs = 3600;
    BusKeychain& keychain = *store;
    SecureStore::setInstance(std::move(store));
    QSignalSpy waiting(&KeyringWait::instance(), &KeyringWait::waitingChanged);
    timer.start();
    const auto report = open();
    EXPECT_GE(timer.elapsed(), 3400); // well past the limit of 3 s
    EXPECT_TRUE(report.allEncrypted());
    EXPECT_FALSE(report.error.has_value());
    EXPECT_EQ(report.encrypted.size(), 44);
    EXPECT_TRUE(keychain.entries.contains(SecureBoxKeyStore::entryName()));
    ASSERT_GE(waiting.count(), 2);
    EXPECT_TRUE(waiting.first()[0].toBool());
    EXPECT_FALSE(waiting.last()[0].toBool());
}

TEST_F(PersonalBoxesTest, StoredKeyOfAnotherLengthFailsTheOpening)
{
    test::keychain().entries.insert(SecureBoxKeyStore::entryName(),
                                    QString::fromLatin1(QByteArray(16, 'k').toBase64()));
    try {
        open();
        FAIL() << "expected a failure";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sistem anahtarlığındaki RUDO şifreleme anahtarı geçersiz: 32 bayt "
                                              "olması gerekirken 16 bayt. Kişisel kayıtlar bu anahtarla açılamaz."));
    }
}

TEST_F(PersonalBoxesTest, DamagedEncryptedBoxBecomesAPlaceholderAndStaysOnDisk)
{
    open();
    BoxStore::box(QStringLiteral("be_banks"))->put(QStringLiteral("a"), Record("1"));
    restart();
    const QString path = file(QStringLiteral("be_banks.hive"));
    ASSERT_TRUE(test::flipFileByte(path, -6));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    const QByteArray bytes = damaged.readAll();
    damaged.close();

    const auto report = open();
    EXPECT_EQ(report.locked, QStringList{QStringLiteral("be_banks")});
    EXPECT_EQ(report.lockReason(QStringLiteral("be_banks")), BoxLockReason::unreadableFile);
    EXPECT_EQ(QFileInfo(report.boxFile(QStringLiteral("be_banks"))), QFileInfo(path));
    ASSERT_TRUE(report.error.has_value());
    EXPECT_TRUE(report.error->startsWith(QStringLiteral("be_banks açılamadı: ")));
    EXPECT_TRUE(BoxStore::box(QStringLiteral("be_banks"))->isEmpty());
    restart();
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(PersonalBoxesTest, ABoxHeldByAnotherProcessIsLockedForAnotherReasonThanItsFile)
{
    open();
    restart();
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("-x"), file(QStringLiteral("be_loans.lock")),
                                           QStringLiteral("-c"), QStringLiteral("echo held; sleep 30")});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    const auto report = open();
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(report.locked, QStringList{QStringLiteral("be_loans")});
    EXPECT_EQ(report.lockReason(QStringLiteral("be_loans")), BoxLockReason::other);
    // A box that is not locked has no reason of its own.
    EXPECT_FALSE(report.lockReasons.contains(QStringLiteral("be_banks")));
}

TEST_F(PersonalBoxesTest, EveryPersonalBoxNamesTheSectionWhereItsRecordsAreMet)
{
    for (const QString& name : encryptedBoxNames())
        EXPECT_FALSE(personalBoxSection(name).isEmpty()) << name.toStdString();
    EXPECT_TRUE(personalBoxSection(QStringLiteral("be_settings")).isEmpty());
    // Boxes without a screen of their own carry the one they serve.
    const std::pair<const char*, const char*> shared[] = {
        {"be_expense_categories", "be_expenses"},   {"be_pharmacy_task_done", "be_pharmacy_tasks"},
        {"be_password_lock", "be_saved_passwords"}, {"be_patient_lock", "be_patients"},
        {"be_vehicle_types", "be_vehicles"},        {"be_special_tracking_types", "be_special_days"}};
    for (const auto& [helper, main] : shared)
        EXPECT_EQ(personalBoxSection(QString::fromLatin1(helper)), personalBoxSection(QString::fromLatin1(main)))
            << helper;
    EXPECT_EQ(personalBoxSection(QStringLiteral("be_expenses")), QStringLiteral("Masraf İşlemleri"));
    EXPECT_EQ(personalBoxSection(QStringLiteral("be_pharmacy_task_done")), QStringLiteral("Günlük İş Listesi"));
    EXPECT_EQ(personalBoxSection(QStringLiteral("app_users")), QStringLiteral("Kullanıcı hesapları"));
}

TEST_F(PersonalBoxesTest, AnEncryptedBoxCutInsideItsLastFrameOpensWithEveryEarlierRecord)
{
    open();
    auto attachments = BoxStore::box(QStringLiteral("be_attachments"));
    EXPECT_TRUE(attachments->isLazy());
    attachments->put(QStringLiteral("a"), Record{{"name", "a.pdf"}});
    attachments->put(QStringLiteral("b"), Record{{"name", "b.pdf"}});
    const qint64 lastFrame = QFileInfo(file(QStringLiteral("be_attachments.hive"))).size();
    attachments->put(QStringLiteral("c"),
                     Record{{"name", "c.pdf"}, {"bytes", Record::binary(std::vector<std::uint8_t>(1500000, 7))}});
    restart();

    // A crash in the middle of the large write: the file ends inside its frame.
    QFile f(file(QStringLiteral("be_attachments.hive")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(lastFrame + 900000));
    f.seek(0);
    const QByteArray torn = f.readAll();
    f.close();

    const auto report = open();
    EXPECT_TRUE(report.allEncrypted());
    EXPECT_TRUE(report.encrypted.contains(QStringLiteral("be_attachments")));
    attachments = BoxStore::box(QStringLiteral("be_attachments"));
    EXPECT_EQ(attachments->keys(), (std::vector<BoxKey>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(attachments->get(QStringLiteral("b")), (Record{{"name", "b.pdf"}}));
    EXPECT_EQ(QFileInfo(file(QStringLiteral("be_attachments.hive"))).size(), lastFrame);
    // Nothing confirmed was lost: no damaged copy marks the box.
    EXPECT_TRUE(QDir(m_dir).entryList({QStringLiteral("be_attachments.hive.corrupt-*")}).isEmpty());

    // A checksum error before the end: a placeholder, and the file as it was.
    restart();
    QByteArray bytes = torn.left(lastFrame);
    bytes[10] = static_cast<char>(bytes[10] ^ 0x5A);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    const auto damaged = open();
    EXPECT_EQ(damaged.locked, QStringList{QStringLiteral("be_attachments")});
    restart();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_TRUE(QDir(m_dir).entryList({QStringLiteral("be_attachments.hive.corrupt-*")}).isEmpty());
}

TEST_F(PersonalBoxesTest, AnEncryptedBoxWhoseMarkerWasLostKeepsItsRecords)
{
    open();
    BoxStore::box(QStringLiteral("be_banks"))->put(QStringLiteral("a"), Record{{"name", "Vakıf"}});
    restart();
    // The marker box was damaged and lost every marker.
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("be_secure_meta.hive"))));

    const auto report = open();
    EXPECT_TRUE(report.allEncrypted());
    EXPECT_FALSE(report.migrated.contains(QStringLiteral("be_banks")));
    EXPECT_EQ(BoxStore::box(QStringLiteral("be_banks"))->get(QStringLiteral("a")), (Record{{"name", "Vakıf"}}));
    EXPECT_EQ(BoxStore::box(kSecureMetaBox)->get(QStringLiteral("be_banks")), Record("enc"));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("be_banks.hive.premigrate"))));
}

TEST_F(PersonalBoxesTest, AnUnreadableUnmarkedBoxIsNeverCutShort)
{
    open();
    BoxStore::box(QStringLiteral("be_banks"))->put(QStringLiteral("a"), Record("veri"));
    restart();
    const QByteArray before = [this] {
        QFile f(file(QStringLiteral("be_banks.hive")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Both the markers and the key are gone: a new key cannot read the box.
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("be_secure_meta.hive"))));
    test::keychain().entries.clear();

    const auto report = open();
    EXPECT_TRUE(report.locked.contains(QStringLiteral("be_banks")));
    EXPECT_EQ(report.lockReason(QStringLiteral("be_banks")), BoxLockReason::unreadableFile);
    restart();
    QFile after(file(QStringLiteral("be_banks.hive")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(PersonalBoxesTest, AnEncryptedBoxWithoutMarkerIsNotCutWhenTheKeychainFails)
{
    open();
    BoxStore::box(QStringLiteral("be_banks"))->put(QStringLiteral("a"), Record("veri"));
    restart();
    const QByteArray before = [this] {
        QFile f(file(QStringLiteral("be_banks.hive")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The markers are gone and the keychain cannot be read at this start.
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("be_secure_meta.hive"))));
    test::keychain().failing = true;

    const auto report = open();
    EXPECT_TRUE(report.locked.contains(QStringLiteral("be_banks")));
    // It does not read plain, yet with the keychain down it waits for the key;
    // its one frame checks out under some key whatever its bytes, so it may
    // as well be a plain box damaged there.
    EXPECT_EQ(report.lockReason(QStringLiteral("be_banks")), BoxLockReason::unreadableFileOrNoKey);
    restart();
    QFile after(file(QStringLiteral("be_banks.hive")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // With the keychain back the box and its records return.
    test::keychain().failing = false;
    open();
    EXPECT_EQ(BoxStore::box(QStringLiteral("be_banks"))->get(QStringLiteral("a")), Record("veri"));
}

TEST_F(PersonalBoxesTest, WithoutAKeyAPlainBoxWithADamagedFrameIsLockedForItsFile)
{
    // Some frames still check out; or the one frame carries a value shorter than any encrypted one.
    const std::vector<std::pair<BoxKey, Record>> oneShort{{QStringLiteral("k"), Record("x")}};
    for (const auto& records : {bankRecords(), oneShort}) {
        writePlainBox(QStringLiteral("be_banks"), records);
        QFile f(file(QStringLiteral("be_banks.hive")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype at = records.size() > 1 ? bytes.size() / 2 : bytes.size() - 5; // a value byte
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        f.seek(0);
        f.write(bytes);
        f.close();
        test::keychain().failing = true;

        const auto report = open();
        EXPECT_EQ(report.locked, QStringList{QStringLiteral("be_banks")});
        EXPECT_EQ(report.lockReason(QStringLiteral("be_banks")), BoxLockReason::unreadableFile) << records.size();
        EXPECT_TRUE(report.plain.contains(QStringLiteral("be_loans")));
        restart();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
        f.close();
        ASSERT_TRUE(f.remove());
    }
}

TEST_F(PersonalBoxesTest, APlainBoxWithADamagedTailIsMigratedWithWhatCanBeRead)
{
    writePlainBox(QStringLiteral("be_banks"), bankRecords());
    QFile f(file(QStringLiteral("be_banks.hive")));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\x30\x00\x00\x00\x01\x03xyz", 9); // a cut frame after the good ones
    f.close();

    const auto report = open();
    EXPECT_EQ(report.migrated, QStringList{QStringLiteral("be_banks")});
    EXPECT_EQ(BoxStore::box(QStringLiteral("be_banks"))->length(), 2);
}

TEST_F(PersonalBoxesTest, TextsThatPromiseEncryptionFollowWhetherTheKeyIsInUse)
{
    const QString fixed = QStringLiteral("Kişisel modüllerde (Dodoz Odiroze / Hayatım) girdiğiniz veriler yalnız bu "
                                         "cihazda, şifreli saklanır");
    const QString rest = QStringLiteral("; hasta ve mali kayıt içeren yedekler parolasız alınamaz.");
    const QString clause = QStringLiteral(" (sistem anahtarlığına erişilemediği için şu an şifrelenmeden)");
    const auto termsText = [] { return DisclaimerScreen::paragraphs().at(3); };

    // Before the opening nothing is known to be encrypted.
    EXPECT_FALSE(personalDataEncrypted());
    EXPECT_EQ(unencryptedClause(), clause);

    // Boxes locked waiting for their key store nothing unencrypted: the
    // clause is not added for them.
    const struct {
        const char* state;
        std::function<void()> arrange; // before the opening
        bool encrypted;
        QString added;
    } cases[] = {
        {"no keychain: plain", [] { test::keychain().failing = true; }, false, clause},
        {"key in use", [] { test::keychain().failing = false; }, true, {}},
        {"no keychain: encrypted boxes locked", [] { test::keychain().failing = true; }, false, {}},
        {"key lost: locked",
         [] {
             test::keychain().failing = false;
             test::keychain().entries.clear();
         },
         false,
         {}},
    };
    for (const auto& c : cases) {
        restart();
        c.arrange();
        open();
        EXPECT_EQ(personalDataEncrypted(), c.encrypted) << c.state;
        EXPECT_EQ(unencryptedClause(), c.added) << c.state;
        EXPECT_TRUE(termsText().startsWith(fixed + c.added + rest)) << c.state;
    }
}
