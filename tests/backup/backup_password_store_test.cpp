// The backup password's rule and its store: the keychain entry and the flag
// in be_settings, which read trusts.
#include "backup/backup_errors.h"
#include "backup/backup_password_store.h"
#include "backup_test_support.h"
#include "core/secure_store.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// The test keychain, counting reads.
class CountingStore : public MemorySecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        return MemorySecureStore::read(std::move(key));
    }
    int reads = 0;
};

class BackupPasswordStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        openSettingsBox();
        auto store = std::make_unique<CountingStore>();
        keychain = store.get();
        SecureStore::setInstance(std::move(store));
    }
    void TearDown() override { BoxStore::closeAll(); }

    static std::optional<Record> flag()
    {
        return BoxStore::box(kSettingsBox)->get(SecureBackupPasswordStore::kFlagKey);
    }
    static std::optional<QString> read() { return runTask(backupPasswordStore().read()); }

    CountingStore* keychain = nullptr;
    const QString entry = SecureBackupPasswordStore::kKeychainEntry;
};

} // namespace

TEST(BackupPasswordRule, EveryBranch)
{
    const QString length = QStringLiteral("Yedek parolası en az 8 karakter olmalı.");
    const QString mix = QStringLiteral("Parola hem harf hem rakam içermeli.");
    const QString character = QStringLiteral("Parolada kullanılamayan bir karakter var.");
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("abc1234"), length},        {QStringLiteral("       "), length},
        {QStringLiteral("ĀĀĀ1"), length},           {QStringLiteral("abcdefgh"), mix},
        {QStringLiteral("12345678"), mix},          {QStringLiteral("        "), mix},
        {QStringLiteral("éééé1111"), mix},          {QStringLiteral("ßßßß1111"), mix},
        {QStringLiteral("ğğğğ1111"), std::nullopt}, {QStringLiteral("ıııı2222"), std::nullopt},
        {QStringLiteral("İÇÖŞÜ123"), std::nullopt}, {QStringLiteral(" abc1234"), std::nullopt},
        {QStringLiteral("Zz000000"), std::nullopt}, {QStringLiteral("ĀĀĀĀ1111"), character},
        {QStringLiteral("abcd123─"), character},
    };
    for (const auto& [password, expected] : cases)
        EXPECT_EQ(validateBackupPassword(password), expected) << password.toStdString();
}

TEST_F(BackupPasswordStoreTest, WithoutTheFlagTheKeychainIsNotRead)
{
    EXPECT_FALSE(read());
    keychain->entries.insert(entry, QStringLiteral("Parola123"));
    BoxStore::box(kSettingsBox)->put(SecureBackupPasswordStore::kFlagKey, false);
    EXPECT_FALSE(read());
    EXPECT_EQ(keychain->reads, 0);
}

TEST_F(BackupPasswordStoreTest, WriteKeepsThePasswordAsTypedAndRemovalClearsTheFlag)
{
    runTask(backupPasswordStore().write(QStringLiteral(" Parola123 ")));
    EXPECT_EQ(keychain->entries.value(entry), QStringLiteral(" Parola123 "));
    EXPECT_EQ(flag(), Record(true));
    EXPECT_EQ(read(), QStringLiteral(" Parola123 "));

    runTask(backupPasswordStore().write(QString()));
    EXPECT_FALSE(keychain->entries.contains(entry));
    EXPECT_EQ(flag(), Record(false));
    EXPECT_FALSE(read());
    runTask(backupPasswordStore().write(QStringLiteral("Parola123")));
    runTask(backupPasswordStore().write(std::nullopt));
    EXPECT_FALSE(keychain->entries.contains(entry));
}

TEST_F(BackupPasswordStoreTest, AFlagWithoutAnEntryIsUnavailable)
{
    BoxStore::box(kSettingsBox)->put(SecureBackupPasswordStore::kFlagKey, true);
    for (const std::optional<QString>& stored : {std::optional<QString>(), std::optional(QString())}) {
        if (stored)
            keychain->entries.insert(entry, *stored);
        try {
            read();
            FAIL() << "expected BackupPasswordUnavailable";
        } catch (const BackupPasswordUnavailable& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Yedek parolası anahtar zincirinden okunamadı. Ayarlar'dan parolayı "
                                                  "yeniden belirleyin."));
        }
    }
}

TEST_F(BackupPasswordStoreTest, AFailingKeychainLeavesTheFlagAndPassesItsError)
{
    runTask(backupPasswordStore().write(QStringLiteral("Parola123")));
    keychain->failing = true;
    EXPECT_THROW(runTask(backupPasswordStore().write(QStringLiteral("Yeni12345"))), KeychainError);
    EXPECT_THROW(runTask(backupPasswordStore().write(std::nullopt)), KeychainError);
    EXPECT_EQ(flag(), Record(true));
    EXPECT_THROW(read(), KeychainError);
    keychain->failing = false;
    EXPECT_EQ(read(), QStringLiteral("Parola123"));
}

TEST_F(BackupPasswordStoreTest, AClosedSettingsBoxReadsNothingAndStoresNoFlag)
{
    BoxStore::closeBox(kSettingsBox);
    runTask(backupPasswordStore().write(QStringLiteral("Parola123")));
    EXPECT_EQ(keychain->entries.value(entry), QStringLiteral("Parola123"));
    EXPECT_FALSE(read());
    EXPECT_EQ(keychain->reads, 0);
}
