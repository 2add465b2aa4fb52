/*
 * Sets up the shared SectionGateScreen for the patient section: a bundle of texts and a bundle of
 * callbacks are built here and passed to the base constructor. The callbacks reach
 * PatientLockRepository for the PIN and its failure count, and PatientSession and
 * PatientRepository for the key and the cached records. They keep no state of their own, so what
 * outlasts a call sits behind those classes. newList() supplies the page that follows the gate.
 */
#include "patients/ui/patient_gate_screen.h"

#include "patients/patient_boxes.h"
#include "patients/patient_lock_repository.h"
#include "patients/patient_repository.h"
#include "patients/patient_session.h"
#include "patients/ui/patient_list_screen.h"

namespace rudo {

namespace {

// The waiting times are typed out by hand, while the real ones come from recordFailure(), so the
// two have to be changed together. The 5 minutes stand for PatientListScreen::kIdleLimitMs. The
// empty string becomes a blank line after the join.
const QString kWarning =
    QStringList{
        QStringLiteral("ÖNEMLİ: Kilit şifresini unutursanız hasta kayıtları kurtarılamaz; şifre sıfırlama yoktur."),
        QString(),
        QStringLiteral("• İlk 3 yanlış denemede hemen tekrar deneyebilirsiniz."),
        QStringLiteral(
            "• 4. denemede 1 dk, 5.’de 5 dk, 6.’da 30 dk, 7.’de 60 dk, 8.’de 3 saat, 9. ve sonrasında 24 saat "
            "kilit."),
        QStringLiteral("• Hiçbir denemede kayıtlar silinmez."),
        QStringLiteral("• 5 dakika işlem yapılmazsa ya da uygulama arka plana alınırsa bölüm otomatik kilitlenir."),
    }
        .join(QLatin1Char('\n'));

SectionGateTexts patientGateTexts()
{
    SectionGateTexts t;
    t.objectName = QStringLiteral("patientGate");
    t.title = QStringLiteral("Hasta Takip Asistanı");
    t.setupGlyph = QStringLiteral("person_lock");
    t.setupIntro = QStringLiteral(
        "Hasta kayıtları özel nitelikli kişisel sağlık verisi içerir. Bu bölüme girmek için, "
        "uygulama girişinizden ve Şifrelerim kilidinden bağımsız bir kilit şifresi belirleyin. "
        "Hasta bilgileri bu şifreyle türetilen bir anahtarla şifrelenerek saklanır.");
    t.rulesText = kWarning;
    t.unlockIntro = QStringLiteral("Hasta kayıtları kilitli. Devam etmek için kilit şifrenizi girin.");
    t.opening = QStringLiteral("Hasta kayıtları açılıyor…");
    t.boxes = {kPatientsBox, kPatientLockBox};
    return t;
}

// The PIN is taken by value because a coroutine can outlive its caller's string.
QCoro::Task<> setPatientPin(QString pin) { co_await PatientLockRepository().setPin(pin); }

QCoro::Task<bool> unlockPatients(QString pin)
{
    const PatientLockRepository lock;
    const bool ok = co_await lock.tryUnlock(pin);
    co_return ok;
}

QCoro::Task<> recordPatientSuccess() { co_await PatientLockRepository().recordSuccess(); }

// Wrong PINs lock the section for a while; they never wipe it.
QCoro::Task<std::optional<QString>> recordPatientFailure()
{
    // One object serves both calls, and the count is read after the failure is recorded: at 1
    // failed attempt the text offers 3 - 1 = 2 more.
    const PatientLockRepository lock;
    const int minutes = co_await lock.recordFailure();
    co_return minutes == 0
        ? QStringLiteral("Yanlış şifre. Kalan serbest deneme: %1").arg(std::max(0, 3 - lock.failedAttempts()))
        : QStringLiteral("Yanlış şifre. %1 kilitlendi.").arg(formatLockDuration(minutes));
}

// Ending the session alone would leave records already read in the repository's cache, so both go
// together.
void forgetPatientKey()
{
    PatientSession::lock();
    PatientRepository::clearCache();
}

SectionLock patientLock()
{
    return {.readState = readLockState<PatientLockRepository>,
            .setPin = setPatientPin,
            .unlock = unlockPatients,
            .recordSuccess = recordPatientSuccess,
            .recordFailure = recordPatientFailure,
            .forget = forgetPatientKey};
}

} // namespace

// While a list is alive the key belongs to it and is left alone.
PatientGateScreen::PatientGateScreen(QWidget* parent) : SectionGateScreen(patientGateTexts(), patientLock(), parent)
{
    // A key held with no list open (an error after an unlock): forgotten, the PIN is asked again.
    if (PatientSession::isOpen() && PatientListScreen::liveCount() == 0)
        forgetPatientKey();
}

// Has no parent yet, so the caller takes it over; its constructor reads the records at once and
// needs the key open.
QWidget* PatientGateScreen::newList() { return new PatientListScreen; }

} // namespace rudo
