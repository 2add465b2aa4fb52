#pragma once
// The shared part of the two section locks (the password vault and the patient
// records): a lock box holding a key-derivation salt, a key-check value (a
// fixed marker encrypted under the section key), the count of wrong PINs in a
// row and the end of a running lockout. The PIN and the key are never stored.
//
// Two rules hold beyond the stored values:
// - an attempt is counted before its key is derived, so quitting during the
//   derivation does not leave the try uncounted: a right PIN then resets the
//   count and a wrong one applies the lockout for the count already stored;
// - a lockout end further ahead of now than the table allows for the stored
//   count (a clock moved back) reads as now plus the table's minutes, and within
//   one run the end also holds on the steady clock (a clock moved forward).
#include "core/vault_crypto.h"
#include "personal/record_box.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace rudo {

struct PinLockRules {
    QString boxName;
    // The fixed key-check marker (ASCII, never shown).
    QString marker;
    // Lockout minutes for the n-th wrong PIN in a row (0: none).
    int (*lockoutMinutesFor)(int wrongPins) = nullptr;
    // The count at which the lock box is cleared instead (0: never).
    int wipeAt = 0;
};

class PinLockStore {
public:
    explicit PinLockStore(PinLockRules rules);

    // The keys that hold this device's wrong PINs in a row, its lockout and
    // the salts of the PINs wiped on it, not the PIN: a restored lock box
    // keeps the device's values of them.
    static const QStringList& deviceStateKeys();
    // Whether a lock box's records (key to value) hold a PIN that was wiped
    // on this device: its salt ("kdfSalt" or the older "pinSalt") is among
    // `wipedSalts`, the device's list of them.
    static bool holdsWipedPin(const Record& records, const std::optional<Record>& wipedSalts);

    const PinLockRules& rules() const { return m_rules; }
    const RecordBox& box() const { return m_box; }

    // "check" and "kdfSalt" both present, of a PIN not wiped on this device.
    bool hasKeyCheck() const;
    // Whether the box holds a PIN that was wiped on this device (a wipe cut
    // short between its two writes leaves one).
    bool holdsWipedPin() const;
    // The decoded "kdfSalt"; nothing when absent. FormatError when it is not Base64.
    std::optional<QByteArray> kdfSalt() const;
    // The stored salt, or 16 new bytes stored first.
    QByteArray ensureKdfSalt() const;

    int failedAttempts() const;
    // The effective end of a running lockout (see above); nothing when none runs.
    std::optional<QDateTime> lockoutUntil() const;
    bool isLocked() const { return lockoutUntil().has_value(); }

    // Sets a new PIN: a new salt, the key derived from the PIN as given, the
    // salt and the key-check value stored, the older PIN keys deleted, the
    // count reset and any lockout ended. Yields the key.
    QCoro::Task<VaultKey> setPin(QString pin) const;
    // Counts the attempt first, then derives the key from the stored salt and
    // compares the key-check value; yields the key when the PIN is right. No
    // key check or salt, or a wiped PIN: an empty key without counting. An error after the
    // count puts the count back.
    QCoro::Task<VaultKey> tryKeyCheck(QString pin) const;
    // Stores the count of an attempt about to be checked (done by tryKeyCheck).
    void countAttempt() const;
    // A wrong PIN: counts it unless tryKeyCheck already did, then starts the
    // lockout of the table, or wipes the box at the wipe count. Yields the
    // lockout's minutes, or -1 when the box was wiped.
    int recordFailure() const;
    // Resets the count and ends any lockout.
    void recordSuccess() const;
    // Removes every key of the lock box but "wipedSalts", to which the salts
    // of the PIN it held are added first: a backup restored later brings that
    // PIN back wiped. The removed values are also cut from the file.
    void wipe() const;

    // The check value: the marker encrypted under the key.
    Record keyCheckValue(const VaultKey& key) const;
    // Stores the check value of the key.
    void storeKeyCheck(const VaultKey& key) const;
    // Whether the key opens the stored check value (FormatError: no).
    bool keyMatches(const VaultKey& key) const;

    std::optional<QString> text(const char* key) const;
    void putText(const char* key, const QString& value) const;

private:
    void setCount(int count) const;

    PinLockRules m_rules;
    RecordBox m_box;
};

} // namespace rudo
