#pragma once
// The lock of the password vault ("Şifrelerim"): its PIN derives the vault key,
// which a right PIN puts into VaultSession. Wrong PINs in a row lock for longer
// (passwordLockoutMinutesFor); the tenth wipes the lock box (PinLockStore::wipe),
// after which the caller deletes the saved passwords. A lock box with only the older
// "pinHash"/"pinSalt" form is converted at its first right PIN.
#include "patients/pin_lock_store.h"

namespace rudo {

// The lockout after the n-th wrong PIN in a row: none for 1 to 3, then 1, 5,
// 30, 60, 180 and 1440 minutes for 4 to 9; 0 otherwise (the tenth wipes).
int passwordLockoutMinutesFor(int wrongPins);
// The count of wrong PINs in a row that clears the lock box.
inline constexpr int kPasswordWipeCount = 10;
// The vault's key-check marker: 22 ASCII characters, fixed forever (a lock box
// restored from a backup must still open).
extern const char kPasswordLockMarker[];

class PasswordLockRepository {
public:
    PasswordLockRepository();

    bool isPinSet() const;
    bool hasLegacyHash() const;
    std::optional<QByteArray> kdfSalt() const { return m_store.kdfSalt(); }
    QByteArray ensureKdfSalt() const { return m_store.ensureKdfSalt(); }

    // Sets the PIN (as given) and opens the session.
    QCoro::Task<> setPin(QString pin) const;
    // True, with the session open, for the right PIN; false during a lockout
    // (nothing derived), without a PIN or for a wrong PIN. The attempt is
    // counted before the derivation; the caller then calls recordSuccess or
    // recordFailureAndCheckWipe.
    QCoro::Task<bool> tryUnlock(QString pin) const;

    bool isLocked() const { return m_store.isLocked(); }
    std::optional<QDateTime> lockoutUntil() const { return m_store.lockoutUntil(); }
    int failedAttempts() const { return m_store.failedAttempts(); }
    // Counts a wrong PIN (unless tryUnlock did) and starts its lockout; at the
    // tenth wipes the lock box and yields true.
    QCoro::Task<bool> recordFailureAndCheckWipe() const;
    QCoro::Task<> recordSuccess() const;

private:
    PinLockStore m_store;
};

} // namespace rudo
