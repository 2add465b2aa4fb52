/*
 * Checks the PIN of the password vault and puts the derived key into VaultSession. The
 * repository's calls run as free coroutines over a PinLockStore, which holds the counts, the
 * lockout and the key check. An unlock takes one of two paths: the older hash, converted on
 * success, or the key check. Neither path settles the result, so the caller must follow with
 * recordSuccess or recordFailureAndCheckWipe.
 */
#include "patients/password_lock_repository.h"

#include "accounts/password_hash.h"
#include "core/run_heavy.h"
#include "patients/patient_boxes.h"
#include "patients/vault_session.h"

namespace rudo {

const char kPasswordLockMarker[] = "RUDO-SIFRELERIM-KASA-1";
// sizeof counts the closing zero byte too, hence 23 for 22 characters.
static_assert(sizeof(kPasswordLockMarker) == 23, "the marker has 22 characters");

int passwordLockoutMinutesFor(int wrongPins)
{
    switch (wrongPins) {
    case 4:
        return 1;
    case 5:
        return 5;
    case 6:
        return 30;
    case 7:
        return 60;
    case 8:
        return 180;
    case 9:
        return 1440;
    default:
        return 0;
    }
}

namespace {

PinLockRules rules()
{
    PinLockRules r;
    r.boxName = kPasswordLockBox;
    r.marker = QString::fromLatin1(kPasswordLockMarker);
    r.lockoutMinutesFor = &passwordLockoutMinutesFor;
    r.wipeAt = kPasswordWipeCount;
    return r;
}

struct LegacyCheck {
    QString pin;
    QString salt;
    QString hash;
};

// The store is taken by value, so the suspended task keeps its own copy and does not depend on the
// repository object that started it.
QCoro::Task<> setPasswordPinTask(PinLockStore store, QString pin)
{
    VaultKey key = co_await store.setPin(std::move(pin));
    VaultSession::setKey(std::move(key));
}

QCoro::Task<bool> tryUnlockTask(PinLockStore store, QString pin)
{
    if (store.isLocked() || store.holdsWipedPin())
        co_return false;
    const std::optional<QString> legacyHash = store.text("pinHash");
    const std::optional<QString> legacySalt = store.text("pinSalt");
    if (legacyHash && legacySalt) {
        // Read before the attempt is counted, so that a failed conversion can put the old count
        // back.
        const int before = store.failedAttempts();
        store.countAttempt();
        // The older hash may carry a large count: checked off the UI thread.
        const auto verify = [](const LegacyCheck& c) { return verifyPassword(c.pin, c.salt, c.hash); };
        // The PIN is copied, not moved, because the key derivation below still needs it.
        LegacyCheck check{pin, *legacySalt, *legacyHash};
        const bool right = co_await runHeavy(verify, std::move(check), true);
        if (!right)
            co_return false;
        try {
            const QByteArray salt = store.ensureKdfSalt();
            VaultKey key = co_await deriveVaultKeyAsync(pin, salt);
            // The new key check is stored before the older fields go: if a removal fails, the PIN
            // can still be checked in the new form. Once either older field is gone, later unlocks
            // take the key-check path.
            store.storeKeyCheck(key);
            store.box().remove(QStringLiteral("pinHash"));
            store.box().remove(QStringLiteral("pinSalt"));
            VaultSession::setKey(std::move(key));
        } catch (...) {
            // The PIN was right and only the conversion failed, so the attempt does not count. The
            // error still reaches the caller.
            store.box().put(QStringLiteral("failedAttempts"), Record(before));
            throw;
        }
        co_return true;
    }
    VaultKey key = co_await store.tryKeyCheck(std::move(pin));
    if (!key)
        co_return false;
    VaultSession::setKey(std::move(key));
    co_return true;
}

} // namespace

PasswordLockRepository::PasswordLockRepository() : m_store(rules()) {}

// Either form counts as a PIN, so a box not yet converted is not taken for a new one.
bool PasswordLockRepository::isPinSet() const { return m_store.hasKeyCheck() || hasLegacyHash(); }

bool PasswordLockRepository::hasLegacyHash() const
{
    return m_store.text("pinHash").has_value() && m_store.text("pinSalt").has_value() && !m_store.holdsWipedPin();
}

QCoro::Task<> PasswordLockRepository::setPin(QString pin) const { return setPasswordPinTask(m_store, std::move(pin)); }

QCoro::Task<bool> PasswordLockRepository::tryUnlock(QString pin) const
{
    return tryUnlockTask(m_store, std::move(pin));
}

// A negative result from the store signals the wipe.
QCoro::Task<bool> PasswordLockRepository::recordFailureAndCheckWipe() const { co_return m_store.recordFailure() < 0; }

QCoro::Task<> PasswordLockRepository::recordSuccess() const
{
    m_store.recordSuccess();
    co_return;
}

} // namespace rudo
