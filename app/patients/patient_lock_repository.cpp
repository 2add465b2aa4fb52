/*
 * Guards the patient records with a PIN whose derived key goes into PatientSession, and keeps the
 * pharmacy and pharmacist names for printing in the same lock box. Unlocking leaves the outcome to
 * the caller, who reports it through recordSuccess or recordFailure. There is a single key-check
 * path here, with no older hash to convert.
 */
#include "patients/patient_lock_repository.h"

#include "patients/patient_boxes.h"
#include "patients/patient_session.h"

namespace rudo {

const char kPatientLockMarker[] = "RUDO-HASTA-TAKIP-KART";
// 21 characters and the closing zero byte.
static_assert(sizeof(kPatientLockMarker) == 22, "the marker has 21 characters");

// The lockout stays at its longest from the ninth wrong PIN on: 8 gives 180 minutes, 9 and 25 both
// give 1440.
int patientLockoutMinutesFor(int wrongPins)
{
    if (wrongPins >= 9)
        return 1440;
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
    default:
        return 0;
    }
}

namespace {

PinLockRules patientLockRules()
{
    PinLockRules r;
    r.boxName = kPatientLockBox;
    r.marker = QString::fromLatin1(kPatientLockMarker);
    r.lockoutMinutesFor = &patientLockoutMinutesFor;
    r.wipeAt = 0;
    return r;
}

QCoro::Task<> setPatientPinTask(PinLockStore store, QString pin)
{
    VaultKey key = co_await store.setPin(std::move(pin));
    // The session is opened only after the store has finished; if setting the PIN throws, neither
    // the key nor the activity mark changes.
    PatientSession::setKey(std::move(key));
    PatientSession::touch();
}

QCoro::Task<bool> tryPatientUnlockTask(PinLockStore store, QString pin)
{
    // Tested before tryKeyCheck, so during a lockout even the right PIN yields false and no key is
    // derived.
    if (store.isLocked())
        co_return false;
    VaultKey key = co_await store.tryKeyCheck(std::move(pin));
    if (!key)
        co_return false;
    PatientSession::setKey(std::move(key));
    PatientSession::touch();
    co_return true;
}

} // namespace

PatientLockRepository::PatientLockRepository() : m_store(patientLockRules()) {}

QCoro::Task<> PatientLockRepository::setPin(QString pin) const { return setPatientPinTask(m_store, std::move(pin)); }

QCoro::Task<bool> PatientLockRepository::tryUnlock(QString pin) const
{
    return tryPatientUnlockTask(m_store, std::move(pin));
}

QCoro::Task<int> PatientLockRepository::recordFailure() const { co_return m_store.recordFailure(); }

QCoro::Task<> PatientLockRepository::recordSuccess() const
{
    m_store.recordSuccess();
    co_return;
}

// Both names are trimmed and written one after the other; a name of blanks alone is passed on as
// empty text.
void PatientLockRepository::setPrintDefaults(const QString& pharmacyName, const QString& pharmacistName) const
{
    m_store.putText("pharmacyName", pharmacyName.trimmed());
    m_store.putText("pharmacistName", pharmacistName.trimmed());
}

// A name that was never stored reads as empty text.
QString PatientLockRepository::pharmacyName() const { return m_store.text("pharmacyName").value_or(QString()); }

QString PatientLockRepository::pharmacistName() const { return m_store.text("pharmacistName").value_or(QString()); }

} // namespace rudo
