#pragma once
// The backup password: kept only in the system keychain (entry
// rudo_backup_zip_password_v1, exactly as typed); the flag
// "backup_password_set" in be_settings says whether one is set. Every backup
// reads it just before building, so a change applies to the next backup.
// Without a keychain nothing keeps it: a manual backup asks for it each time.
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace rudo {

class SecureBackupPasswordStore {
public:
    static const QString kKeychainEntry; // "rudo_backup_zip_password_v1"
    static const QString kFlagKey;       // "backup_password_set"

    // None while be_settings is closed or the flag is not true (the keychain
    // is not touched then); else the keychain's entry. Throws
    // BackupPasswordUnavailable when that is absent or empty, and the
    // keychain's own KeychainError unchanged.
    QCoro::Task<std::optional<QString>> read();
    // A non-empty text: the entry, then the flag true. None or "": the entry
    // removed, then the flag false. The flag is written only while be_settings
    // is open; a failing keychain step leaves it untouched and throws.
    QCoro::Task<> write(std::optional<QString> password);
    // Whether the keychain holds a non-empty entry (the flag is not read).
    QCoro::Task<bool> hasKeychainEntry();
    // Sets the flag (when be_settings is open).
    void setFlag(bool set);
    // The flag (false while be_settings is closed); the keychain is not touched.
    bool flagSet() const;
    // Whether the keychain can keep the password: the keyring's service
    // answers, or (when it cannot tell, as with another back-end) a read of
    // the entry does not fail. Never throws; the keyring is never unlocked
    // for it.
    QCoro::Task<bool> keychainUsable();
};

// The one shared store (registered with the ServiceRegistry).
SecureBackupPasswordStore& backupPasswordStore();

// Nothing when acceptable, else the message the dialog shows: at least 8
// UTF-16 units (nothing trimmed), a digit 0-9 and a letter of A-Z, a-z or the
// Turkish letters; no character whose low byte is 0 (the archive's key takes
// the low byte of each unit, and the zip reader stops at a zero byte).
std::optional<QString> validateBackupPassword(const QString& password);

} // namespace rudo
