// The password vault below its screens: the lock with its lockout table and
// wipe, the legacy PIN form, the session, and the saved passwords.
#include "vault_fixture.h"

#include "../personal/locked_box.h"
#include "accounts/password_hash.h"
#include "common/sync_recorder.h"
#include "core/app_errors.h"
#include "core/storage_error.h"
#include "patients/password_lock_repository.h"
#include "patients/saved_password_repository.h"
#include "patients/vault_session.h"
#include "storage/safe_decode.h"

using namespace rudo;

namespace {

// The helpers stored() and advance() come from the shared fixture, as do the boxes that the tests
// reach through BoxStore::box().
class PasswordVaultTest : public test::VaultFixture {};

const QString kPin = QStringLiteral("eczane2026");

// The labels keep the order of the list, so a comparison checks the sorting too.
QStringList labels(const std::vector<SavedPassword>& list)
{
    QStringList out;
    for (const SavedPassword& p : list)
        out << p.label;
    return out;
}

// A wrong PIN as the gate makes it: the try, then the failure.
bool wrongPin(const PasswordLockRepository& lock)
{
    // The try already stores the attempt and the call after it settles it, so both together raise
    // the count by one, not two.
    EXPECT_FALSE(test::runTask(lock.tryUnlock(QStringLiteral("yanlisPIN1"))));
    // True means that this failure wiped the PIN.
    return test::runTask(lock.recordFailureAndCheckWipe());
}

} // namespace

// The lock's store is built with this text, as the PinLockStore call further down shows, so it is
// held to the letter.
TEST_F(PasswordVaultTest, MarkerIsFixed) { EXPECT_STREQ(kPasswordLockMarker, "RUDO-SIFRELERIM-KASA-1"); }

TEST_F(PasswordVaultTest, SetPinOpensTheSessionAndOnlyTheExactPinUnlocks)
{
    const PasswordLockRepository lock;
    EXPECT_FALSE(lock.isPinSet());
    EXPECT_EQ(VaultSession::key(), nullptr);
    // The leading spaces become part of the PIN. The tries below show that nothing is trimmed,
    // either here or when unlocking.
    test::runTask(lock.setPin(QStringLiteral("  ") + kPin));
    EXPECT_TRUE(lock.isPinSet());
    ASSERT_NE(VaultSession::key(), nullptr);
    // While the key is in memory the process must not be dumpable; locking the session makes it
    // dumpable again.
    EXPECT_FALSE(processDumpable());
    // The address is taken while the session is open, since key() gives null once it is locked and
    // the bytes could no longer be looked at.
    const unsigned char* buffer = VaultSession::bufferForTests();
    VaultSession::lock();
    EXPECT_EQ(VaultSession::key(), nullptr);
    // Withholding the pointer is not enough: all 32 bytes of the key must be overwritten with
    // zeros.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer), 32), QByteArray(32, '\0'));
    EXPECT_TRUE(processDumpable());

    // Two wrong tries stay below the fourth, which would start a lockout, so the exact PIN is
    // still accepted after them.
    EXPECT_FALSE(test::runTask(lock.tryUnlock(kPin)));
    EXPECT_FALSE(test::runTask(lock.tryUnlock(QStringLiteral("  ") + kPin + QLatin1Char(' '))));
    EXPECT_TRUE(test::runTask(lock.tryUnlock(QStringLiteral("  ") + kPin)));
    EXPECT_NE(VaultSession::key(), nullptr);
    test::runTask(lock.recordSuccess());
    EXPECT_EQ(lock.failedAttempts(), 0);

    // The key-check value alone is not a PIN.
    BoxStore::box(kPasswordLockBox)->remove(QStringLiteral("kdfSalt"));
    EXPECT_FALSE(lock.isPinSet());
}

TEST_F(PasswordVaultTest, WrongPinsLockForLongerAndTheTenthClearsTheLock)
{
    const PasswordLockRepository lock;
    test::runTask(lock.setPin(kPin));
    // setPin leaves the session open. It is closed here so that the null key at the end says
    // something about the failed tries.
    VaultSession::lock();
    // Minutes of lockout after the first to the ninth wrong PIN: three are free, the fourth costs
    // one minute and the ninth a day.
    const int expected[] = {0, 0, 0, 1, 5, 30, 60, 180, 1440};
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(wrongPin(lock));
        EXPECT_EQ(lock.failedAttempts(), i + 1);
        const auto until = lock.lockoutUntil();
        // No lockout means no stored end at all, rather than an end that equals the present time.
        if (expected[i] == 0) {
            EXPECT_FALSE(until.has_value()) << i + 1;
            continue;
        }
        ASSERT_TRUE(until.has_value()) << i + 1;
        // The table is in minutes and the difference in seconds: the fifth failure gives 5 * 60 =
        // 300.
        EXPECT_EQ(TrClock::now().secsTo(*until), expected[i] * 60) << i + 1;
        // During the lockout even the right PIN is refused without a derivation or a count.
        EXPECT_FALSE(test::runTask(lock.tryUnlock(kPin)));
        EXPECT_EQ(lock.failedAttempts(), i + 1);
        // One second past the end. Without this step the next wrong PIN would be refused
        // uncounted, and the count would fall behind i + 1.
        advance(expected[i] * 60 + 1);
        EXPECT_FALSE(lock.isLocked());
    }
    // The wipe deletes the salt from its key, so it is read beforehand to be compared with the
    // wipe record.
    const Record salt = stored(kPasswordLockBox, QStringLiteral("kdfSalt"));
    EXPECT_TRUE(wrongPin(lock));
    EXPECT_FALSE(lock.isPinSet());
    EXPECT_EQ(lock.failedAttempts(), 0);
    // Only the device's record of the wiped PIN stays, and nothing of the PIN in the file.
    const auto box = BoxStore::box(kPasswordLockBox);
    EXPECT_EQ(box->keys(), std::vector<BoxKey>{QStringLiteral("wipedSalts")});
    EXPECT_EQ(stored(kPasswordLockBox, QStringLiteral("wipedSalts")), Record::array({salt}));
    // Deleted values would otherwise remain in the box file as old entries; zero shows that the
    // file was compacted after the wipe.
    EXPECT_EQ(box->deletedEntries(), 0);
    EXPECT_EQ(VaultSession::key(), nullptr);
}

// A wipe cut short after its record was written leaves the PIN in the box:
// it reads as wiped; a new PIN is not.
TEST_F(PasswordVaultTest, APinListedAsWipedDoesNotOpen)
{
    const PasswordLockRepository lock;
    test::runTask(lock.setPin(kPin));
    VaultSession::lock();
    const auto box = BoxStore::box(kPasswordLockBox);
    // This is the state of a wipe that stopped halfway: the current salt is already listed, while
    // the PIN's own values are still there.
    box->put(QStringLiteral("wipedSalts"), Record::array({stored(kPasswordLockBox, QStringLiteral("kdfSalt"))}));
    EXPECT_FALSE(lock.isPinSet());
    // Even the right PIN is refused, so cutting the program off during a wipe does not save the
    // vault.
    EXPECT_FALSE(test::runTask(lock.tryUnlock(kPin)));
    EXPECT_EQ(VaultSession::key(), nullptr);
    // The same text can be set as PIN again, because what is listed is the salt of the wiped PIN
    // and not the PIN itself.
    test::runTask(lock.setPin(kPin));
    EXPECT_TRUE(lock.isPinSet());
    VaultSession::lock();
    EXPECT_TRUE(test::runTask(lock.tryUnlock(kPin)));
}

TEST_F(PasswordVaultTest, SuccessResetsTheCountAndAnUnfinishedTryCountsAtTheNextStart)
{
    const PasswordLockRepository lock;
    test::runTask(lock.setPin(kPin));
    // The fourth failure starts a lockout of one minute, which the 61 seconds below outlast.
    for (int i = 0; i < 4; ++i)
        wrongPin(lock);
    advance(61);
    EXPECT_TRUE(test::runTask(lock.tryUnlock(kPin)));
    test::runTask(lock.recordSuccess());
    EXPECT_EQ(lock.failedAttempts(), 0);
    // Had the count not been reset, this would be the fifth failure and would start a lockout of
    // five minutes.
    EXPECT_FALSE(wrongPin(lock));
    EXPECT_EQ(lock.failedAttempts(), 1);

    // A try is stored before its derivation: a program ended during it leaves it counted.
    PinLockStore(
        {kPasswordLockBox, QString::fromLatin1(kPasswordLockMarker), &passwordLockoutMinutesFor, kPasswordWipeCount})
        .countAttempt();
    ServiceRegistry::resetForTests(); // a new start
    // One finished failure and one interrupted try make two, read from the box after the restart.
    EXPECT_EQ(lock.failedAttempts(), 2);
    EXPECT_FALSE(wrongPin(lock));
    // The next wrong PIN adds exactly one, so the interrupted try is neither lost nor counted
    // twice.
    EXPECT_EQ(lock.failedAttempts(), 3);
}

TEST_F(PasswordVaultTest, ALockoutReadsAgainstAMovedClock)
{
    const PasswordLockRepository lock;
    test::runTask(lock.setPin(kPin));
    // The fourth failure sets the lockout of one minute that the rest of the test watches.
    for (int i = 0; i < 4; ++i)
        wrongPin(lock);
    // The wall clock moved back a day: the lockout still ends a minute from now.
    TrClock::setNow(TrClock::now().addDays(-1));
    ASSERT_TRUE(lock.lockoutUntil().has_value());
    // Measured against the stored wall-clock end alone, the wait would now be a day and a minute,
    // 86460 seconds.
    EXPECT_LE(TrClock::now().secsTo(*lock.lockoutUntil()), 60);
    // Moved forward: the steady clock still holds the minute in this run.
    TrClock::setNow(TrClock::now().addDays(2));
    // The wall clock is now a day ahead of where the lockout began, so by its reading the minute
    // is long over.
    EXPECT_TRUE(lock.isLocked());
    // Only the steady clock moves here, by 61 seconds, and that alone ends the lockout.
    SteadyClock::advanceForTests(61000);
    EXPECT_FALSE(lock.isLocked());
    // An unparsable end is no lockout.
    BoxStore::box(kPasswordLockBox)->put(QStringLiteral("lockoutUntil"), Record("gestern"));
    // The restart drops what is held in memory, so the answer has to come from the unreadable text
    // in the box.
    ServiceRegistry::resetForTests();
    EXPECT_FALSE(lock.isLocked());
}

TEST_F(PasswordVaultTest, ALegacyHashUnlocksOnceAndIsConverted)
{
    const auto box = BoxStore::box(kPasswordLockBox);
    const QString salt = generateSalt();
    // The old form is a password hash with its salt, written directly because setPin no longer
    // produces it.
    box->put(QStringLiteral("pinHash"), Record(hashPassword(kPin, salt).toStdString()));
    box->put(QStringLiteral("pinSalt"), Record(salt.toStdString()));
    const PasswordLockRepository lock;
    EXPECT_TRUE(lock.isPinSet());
    EXPECT_FALSE(test::runTask(lock.tryUnlock(QStringLiteral("baskaPIN1"))));
    // A wrong PIN must leave the old form untouched: the new form can only be made from the right
    // PIN.
    EXPECT_TRUE(box->containsKey(QStringLiteral("pinHash")));
    EXPECT_FALSE(box->containsKey(QStringLiteral("check")));
    // The try that succeeds also converts: the hash and its salt go, and the key check takes their
    // place.
    EXPECT_TRUE(test::runTask(lock.tryUnlock(kPin)));
    EXPECT_FALSE(box->containsKey(QStringLiteral("pinHash")));
    EXPECT_FALSE(box->containsKey(QStringLiteral("pinSalt")));
    EXPECT_TRUE(box->containsKey(QStringLiteral("check")));
    VaultSession::lock();
    // This second unlock runs against the new form alone, which shows that the conversion kept the
    // PIN.
    EXPECT_TRUE(test::runTask(lock.tryUnlock(kPin)));

    // setPin over a legacy hash removes it and ends a lockout.
    box->put(QStringLiteral("pinHash"), Record("x"));
    box->put(QStringLiteral("pinSalt"), Record("y"));
    box->put(QStringLiteral("failedAttempts"), Record(5));
    // The hash "x" matches no PIN, which does not matter here: setPin replaces the old form
    // without checking it.
    test::runTask(lock.setPin(kPin));
    EXPECT_FALSE(box->containsKey(QStringLiteral("pinHash")));
    EXPECT_EQ(lock.failedAttempts(), 0);
    EXPECT_FALSE(lock.isLocked());
}

TEST_F(PasswordVaultTest, SeedPlainSecretsAndTheirEncryption)
{
    const SavedPasswordRepository repo;
    test::runTask(SavedPasswordRepository::seedDefaultsIfEmpty());
    EXPECT_EQ(labels(repo.all()),
              (QStringList{QStringLiteral("Modem"), QStringLiteral("Medula"),
                           QStringLiteral("İlaç Takip Sistemi (İTS)"), QStringLiteral("Ürün Takip Sistemi (ÜTS)")}));
    for (const SavedPassword& p : repo.all()) {
        // The default entries hold nothing secret, so they can be seeded before any PIN exists.
        EXPECT_EQ(p.value, QString());
        EXPECT_FALSE(p.username.has_value());
    }
    test::runTask(SavedPasswordRepository::seedDefaultsIfEmpty());
    EXPECT_EQ(repo.all().size(), 4u);
    // An empty value does not count as a plain secret; otherwise the untouched defaults would ask
    // for encryption.
    EXPECT_FALSE(SavedPasswordRepository::hasPlaintextSecrets());

    // A record written before field encryption.
    SavedPassword old = repo.all().front();
    // The record is changed as a map and put into the box directly, since the repository would not
    // store a secret unencrypted.
    Record plain = old.toMap();
    plain["value"] = "modem123";
    BoxStore::box(kSavedPasswordsBox)->put(old.id, plain);
    EXPECT_TRUE(SavedPasswordRepository::hasPlaintextSecrets());
    // Without a PIN there is no key to encrypt under, so the call throws instead of reporting zero
    // records.
    EXPECT_THROW(test::runTask(SavedPasswordRepository::encryptPlaintextRecords()), StateError);

    test::runTask(PasswordLockRepository().setPin(kPin));
    // Only the one record with a secret is converted and the three empty ones are passed over. The
    // second run finds nothing left, so it can be repeated.
    EXPECT_EQ(test::runTask(SavedPasswordRepository::encryptPlaintextRecords()), 1);
    EXPECT_EQ(test::runTask(SavedPasswordRepository::encryptPlaintextRecords()), 0);
    EXPECT_FALSE(SavedPasswordRepository::hasPlaintextSecrets());
    EXPECT_TRUE(QString::fromStdString(stored(kSavedPasswordsBox, old.id)["value"].get<std::string>())
                    .startsWith(QStringLiteral("enc1:")));
    EXPECT_EQ(repo.all().front().value, QStringLiteral("modem123"));
}

// The PIN set over a hundred plain records: the lock values in one write, the
// records in one (and a compaction of the old copies), however many they are.
TEST_F(PasswordVaultTest, APinOverAHundredPlainRecordsWritesEachBoxOnce)
{
    // The records are written past the repository in one go. Odd ones have a note and even ones an
    // empty note, so both cases pass through the conversion.
    std::vector<std::pair<BoxKey, Record>> plain;
    for (int i = 0; i < 100; ++i) {
        const std::string id = "kayit-" + std::to_string(i);
        plain.emplace_back(QString::fromStdString(id), Record{{"id", id},
                                                              {"label", "Site " + std::to_string(i)},
                                                              {"username", "kullanici"},
                                                              {"value", "sifre-" + std::to_string(i)},
                                                              {"note", i % 2 ? "not" : ""},
                                                              {"createdAt", "2026-03-10T10:00:00.000"}});
    }
    BoxStore::box(kSavedPasswordsBox)->putAll(plain);
    // With failures on record, setPin has a count to reset as well, and that must fit into the
    // same single write.
    BoxStore::box(kPasswordLockBox)->put(QStringLiteral("failedAttempts"), Record(2));

    test::SyncRecorder recorder;
    const QString lock = kPasswordLockBox + QStringLiteral(".hive");
    const QStringList pin = recorder.during([] { test::runTask(PasswordLockRepository().setPin(kPin)); });
    // The whole list is compared: one sync of the lock's file and none of another file.
    EXPECT_EQ(pin, QStringList{lock});
    int encrypted = 0;
    const QStringList records = recorder.during(
        [&] { encrypted = test::runTask(SavedPasswordRepository::encryptPlaintextRecords()); });
    EXPECT_EQ(encrypted, 100);
    // Writing record by record would show up here as a hundred syncs.
    EXPECT_EQ(records.count(kSavedPasswordsBox + QStringLiteral(".hive")), 1) << records.join(u' ').toStdString();
    // The other two places leave room for the compaction.
    EXPECT_LE(records.size(), 3) << records.join(u' ').toStdString();

    EXPECT_FALSE(SavedPasswordRepository::hasPlaintextSecrets());
    const std::vector<SavedPassword> all = SavedPasswordRepository().all();
    ASSERT_EQ(all.size(), 100u);
    // "Site " has five characters, so "Site 42" gives "42" and the value must be "sifre-42". This
    // catches values that land in the wrong record.
    for (const SavedPassword& p : all)
        EXPECT_EQ(p.value, QStringLiteral("sifre-") + p.label.mid(5));
    EXPECT_EQ(PasswordLockRepository().failedAttempts(), 0);
}

TEST_F(PasswordVaultTest, RecordsAreEncryptedUnderTheKeyAndKeptWhenUnreadable)
{
    const SavedPasswordRepository repo;
    EXPECT_THROW(repo.add(QStringLiteral("Banka"), std::nullopt, QStringLiteral("x"), std::nullopt), StateError);
    // EXPECT_THROW checks only the type, so the call is made again to compare the text shown to
    // the user.
    try {
        repo.add(QStringLiteral("Banka"), std::nullopt, QStringLiteral("x"), std::nullopt);
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kasa kilitli: şifre kaydedilemez."));
    }
    // Nothing secret: works locked, stored empty and null.
    const SavedPassword bare = repo.add(QStringLiteral("  Boş  "), std::nullopt, QString(), std::nullopt);
    EXPECT_EQ(bare.label, QStringLiteral("Boş"));
    EXPECT_TRUE(stored(kSavedPasswordsBox, bare.id)["username"].is_null());

    test::runTask(PasswordLockRepository().setPin(kPin));
    const SavedPassword saved = repo.add(QStringLiteral("Banka"), QStringLiteral("ali"), QStringLiteral("gizli1"),
                                         QStringLiteral("not"));
    const Record map = stored(kSavedPasswordsBox, saved.id);
    // The label stays readable so that the list can be shown while the vault is locked; the other
    // three fields are encrypted.
    EXPECT_EQ(QString::fromStdString(map["label"].get<std::string>()), QStringLiteral("Banka"));
    for (const char* field : {"username", "value", "note"})
        EXPECT_TRUE(QString::fromStdString(map[field].get<std::string>()).startsWith(QStringLiteral("enc1:")));

    // Locked: labels list, secrets read empty; an edit of the label keeps the stored secrets.
    VaultSession::lock();
    // The copy is taken while locked, so its empty secrets mean "not readable now" and not "none
    // stored".
    SavedPassword locked;
    for (const SavedPassword& p : repo.all())
        if (p.id == saved.id)
            locked = p;
    EXPECT_EQ(locked.value, QString());
    // An optional equals a plain string only when it holds one, so the user name reads as present
    // but empty here, not as missing.
    EXPECT_EQ(locked.username, QString());
    locked.label = QStringLiteral("Banka 2");
    // The edited copy carries those empty secrets along. Writing them as they stand would erase
    // the stored ones.
    repo.update(locked);
    EXPECT_TRUE(test::runTask(PasswordLockRepository().tryUnlock(kPin)));
    SavedPassword reread;
    for (const SavedPassword& p : repo.all())
        if (p.id == saved.id)
            reread = p;
    EXPECT_EQ(reread.label, QStringLiteral("Banka 2"));
    EXPECT_EQ(reread.value, QStringLiteral("gizli1"));
    EXPECT_EQ(reread.note, QStringLiteral("not"));
    // An edit must not change the creation date, which the order of the list depends on.
    EXPECT_EQ(reread.createdAt, saved.createdAt);

    // A record with a number as label is skipped and counted; a bad date lists last.
    Record bad = saved.toMap();
    bad["id"] = "bad";
    // The label is a number, which drops the whole record, while the unreadable date below only
    // costs a record its place.
    bad["label"] = 7;
    BoxStore::box(kSavedPasswordsBox)->put(QStringLiteral("bad"), bad);
    Record undated = bare.toMap();
    undated["id"] = "undated";
    undated["createdAt"] = "dün";
    BoxStore::box(kSavedPasswordsBox)->put(QStringLiteral("undated"), undated);
    // The real records carry an earlier time, so a date that falls back to the present cannot tie
    // with them.
    TrClock::setNow(TrClock::now().addSecs(5));
    const auto list = repo.all();
    // The three are "Banka 2", "Boş" and the undated one; the record with the number as label is
    // left out.
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back().id, QStringLiteral("undated"));
    EXPECT_EQ(CorruptRecords::counts().value(kSavedPasswordsBox), 1);
}

TEST_F(PasswordVaultTest, APlaceholderBoxRefusesWrites)
{
    BoxStore::closeAll();
    test::openWithLockedBox(kPasswordLockBox);
    const QString lockedText = QStringLiteral("Kayıt kutusu açık değil; kişisel veriler bu oturumda kilitli.");
    try {
        test::runTask(PasswordLockRepository().setPin(kPin));
        ADD_FAILURE() << "setPin was not refused";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), lockedText);
    }
    // The refused setPin must not leave a session open for a PIN that was never stored.
    EXPECT_EQ(VaultSession::key(), nullptr);
    BoxStore::closeAll();
    test::openWithLockedBox(kSavedPasswordsBox);
    // There is nothing secret in this entry, so the missing key is no reason to refuse it. The
    // StorageError comes from the locked box.
    EXPECT_THROW(SavedPasswordRepository().add(QStringLiteral("A"), std::nullopt, QString(), std::nullopt),
                 StorageError);
    // Seeding differs from add(): on a locked box it does nothing and stays silent.
    EXPECT_NO_THROW(test::runTask(SavedPasswordRepository::seedDefaultsIfEmpty()));
    EXPECT_TRUE(SavedPasswordRepository().all().empty());
}
