/*
 * Keeps the backup password in the system keychain and a flag in the settings box that tells
 * whether one is set. The flag gates read(), while write() changes the keychain first and the flag
 * after it, so a failing keychain step leaves the flag as it was. A password is expected to pass
 * validateBackupPassword before it is stored; write() itself checks only for empty text.
 */
#include "backup/backup_password_store.h"

#include "backup/backup_errors.h"
#include "core/keyring_wait.h"
#include "core/secure_store.h"
#include "core/service_registry.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

namespace rudo {

const QString SecureBackupPasswordStore::kKeychainEntry = QStringLiteral("rudo_backup_zip_password_v1");
const QString SecureBackupPasswordStore::kFlagKey = QStringLiteral("backup_password_set");

QCoro::Task<std::optional<QString>> SecureBackupPasswordStore::read()
{
    if (!flagSet())
        co_return std::nullopt;
    const QString entry = kKeychainEntry;
    const std::optional<QString> stored = co_await SecureStore::instance().read(entry);
    // Returning none here would look like "no password set" to the caller, so a set flag without
    // an entry is an error.
    if (!stored || stored->isEmpty())
        throw BackupPasswordUnavailable();
    co_return QString(*stored);
}

QCoro::Task<> SecureBackupPasswordStore::write(std::optional<QString> password)
{
    const QString entry = kKeychainEntry;
    if (password && !password->isEmpty()) {
        const QString value = *password;
        co_await SecureStore::instance().write(entry, value);
        // Set only after the entry is stored; the other way round, a failed write would leave a
        // true flag for which read() finds no entry.
        setFlag(true);
        co_return;
    }
    co_await SecureStore::instance().remove(entry);
    setFlag(false);
}

// Ignores the flag, so it can be true while flagSet() is false.
QCoro::Task<bool> SecureBackupPasswordStore::hasKeychainEntry()
{
    const QString entry = kKeychainEntry;
    const std::optional<QString> stored = co_await SecureStore::instance().read(entry);
    co_return stored && !stored->isEmpty();
}

bool SecureBackupPasswordStore::flagSet() const
{
    if (!BoxStore::isBoxOpen(kSettingsBox))
        return false;
    const auto flag = BoxStore::box(kSettingsBox)->get(kFlagKey);
    // The type is tested first because get<bool>() throws on a value of another type; such a value
    // counts as not set.
    return flag && flag->is_boolean() && flag->get<bool>();
}

QCoro::Task<bool> SecureBackupPasswordStore::keychainUsable()
{
    const KeyringState state = co_await SecureStore::instance().probe();
    if (state == KeyringState::Ready || state == KeyringState::NeedsUser)
        co_return true;
    // Nothing answers for the Secret Service, or the store cannot tell: a
    // keychain of another kind may still work, so one read decides.
    try {
        const QString entry = kKeychainEntry;
        const auto limit = SecureBoxKeyStore::timeLimit();
        // The text read is dropped: only a thrown error means unusable, and the wait is given a
        // time limit.
        co_await KeyringWait::instance().read(entry, limit);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

void SecureBackupPasswordStore::setFlag(bool set)
{
    if (BoxStore::isBoxOpen(kSettingsBox))
        BoxStore::box(kSettingsBox)->put(kFlagKey, set);
}

SecureBackupPasswordStore& backupPasswordStore()
{
    static RegisteredService<SecureBackupPasswordStore> service(QStringLiteral("backupPasswordStore"));
    return service.get([] { return new SecureBackupPasswordStore; });
}

// The checks run in order and the first failure gives the message: "abc1234" is too short,
// "12345678" has no letter, "sifre123" passes.
std::optional<QString> validateBackupPassword(const QString& password)
{
    if (password.size() < 8)
        return QStringLiteral("Yedek parolası en az 8 karakter olmalı.");
    for (const QChar c : password)
        if ((c.unicode() & 0xFF) == 0)
            return QStringLiteral("Parolada kullanılamayan bir karakter var.");
    static const QString turkish = QStringLiteral("ÇĞİÖŞÜçğıöşü");
    bool digit = false;
    bool letter = false;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        digit = digit || (u >= u'0' && u <= u'9');
        // Other letters are allowed but do not count: "é1234567" is refused for having no letter.
        letter = letter || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || turkish.contains(c);
    }
    if (!digit || !letter)
        return QStringLiteral("Parola hem harf hem rakam içermeli.");
    return std::nullopt;
}

} // namespace rudo
