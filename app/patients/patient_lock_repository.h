#pragma once
// The lock of the patient section: its PIN derives the patient key, which a
// right PIN puts into PatientSession. Wrong PINs in a row lock for longer
// (patientLockoutMinutesFor) but never delete anything. The lock box also
// holds the care card's two print defaults.
#include "patients/pin_lock_store.h"

namespace rudo {

// None below 4, then 1, 5, 30, 60, 180 minutes for 4 to 8, and 1440 from 9 on.
int patientLockoutMinutesFor(int wrongPins);
// The patient key-check marker: 21 ASCII characters, fixed forever.
extern const char kPatientLockMarker[];

class PatientLockRepository {
public:
    PatientLockRepository();

    // "check" and "kdfSalt" present; the older "pinHash"/"pinSalt" do not count.
    bool isPinSet() const { return m_store.hasKeyCheck(); }
    // FormatError when the stored salt is not Base64.
    std::optional<QByteArray> kdfSalt() const { return m_store.kdfSalt(); }

    // Sets the PIN (as given), deletes the older keys and opens the section.
    QCoro::Task<> setPin(QString pin) const;
    // True, with the section open, for the right PIN. Refuses (false, nothing
    // derived) during a lockout. The attempt is counted before the derivation.
    QCoro::Task<bool> tryUnlock(QString pin) const;

    bool isLocked() const { return m_store.isLocked(); }
    std::optional<QDateTime> lockoutUntil() const { return m_store.lockoutUntil(); }
    int failedAttempts() const { return m_store.failedAttempts(); }
    // Counts a wrong PIN (unless tryUnlock did) and starts its lockout; yields
    // the lockout's minutes (0: none).
    QCoro::Task<int> recordFailure() const;
    QCoro::Task<> recordSuccess() const;

    // Stores both names trimmed.
    void setPrintDefaults(const QString& pharmacyName, const QString& pharmacistName) const;
    QString pharmacyName() const;
    QString pharmacistName() const;

private:
    PinLockStore m_store;
};

} // namespace rudo
