#include "patients/ui/patient_gate_screen.h"

#include "patients/patient_lock_repository.h"
#include "patients/patient_repository.h"
#include "patients/patient_session.h"
#include "patients/ui/patient_list_screen.h"
#include "patients/ui/section_progress.h"
#include "widgets/app_shell.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace rudo {

namespace {

const QString kWarning = QStringList{
    QStringLiteral("ÖNEMLİ: Kilit şifresini unutursanız hasta kayıtları kurtarılamaz; şifre sıfırlama yoktur."),
    QString(),
    QStringLiteral("• İlk 3 yanlış denemede hemen tekrar deneyebilirsiniz."),
    QStringLiteral("• 4. denemede 1 dk, 5.’de 5 dk, 6.’da 30 dk, 7.’de 60 dk, 8.’de 3 saat, 9. ve sonrasında 24 saat "
                   "kilit."),
    QStringLiteral("• Hiçbir denemede kayıtlar silinmez."),
    QStringLiteral("• 5 dakika işlem yapılmazsa ya da uygulama arka plana alınırsa bölüm otomatik kilitlenir."),
}.join(QLatin1Char('\n'));

const QString kOpening = QStringLiteral("Hasta kayıtları açılıyor…");

SectionGateTexts patientGateTexts()
{
    SectionGateTexts t;
    t.objectName = QStringLiteral("patientGate");
    t.title = QStringLiteral("Hasta Takip Asistanı");
    t.setupGlyph = QStringLiteral("person_lock");
    t.setupIntro = QStringLiteral("Hasta kayıtları özel nitelikli kişisel sağlık verisi içerir. Bu bölüme girmek için, "
                                  "uygulama girişinizden ve Şifrelerim kilidinden bağımsız bir kilit şifresi belirleyin. "
                                  "Hasta bilgileri bu şifreyle türetilen bir anahtarla şifrelenerek saklanır.");
    t.rulesText = kWarning;
    t.unlockIntro = QStringLiteral("Hasta kayıtları kilitli. Devam etmek için kilit şifrenizi girin.");
    return t;
}

} // namespace

PatientGateScreen::PatientGateScreen(QWidget* parent)
    : SectionGateScreen(patientGateTexts(),
                        [](SectionLockState& state) {
                            const PatientLockRepository lock;
                            state.pinSet = lock.isPinSet();
                            state.lockoutUntil = lock.lockoutUntil();
                        },
                        parent)
{
    // A key held with no list open (an error after an unlock): forgotten, the PIN is asked again.
    if (PatientSession::isOpen() && PatientListScreen::liveCount() == 0) {
        PatientSession::lock();
        PatientRepository::clearCache();
    }
}

void PatientGateScreen::openList()
{
    if (AppShell* shell = AppShell::of(this)) {
        replaceTopPage(shell, new PatientListScreen);
        return;
    }
    PatientSession::lock();
}

QCoro::Task<> PatientGateScreen::save()
{
    if (m_working)
        co_return;
    const std::optional<QString> checked = checkedNewPin();
    if (!checked)
        co_return;
    const QString pin = *checked;
    m_working = true;
    QPointer<PatientGateScreen> self(this);
    try {
        SectionProgress progress(this, kOpening);
        co_await PatientLockRepository().setPin(pin);
    } catch (...) {
        PatientSession::lock();
        PatientRepository::clearCache();
        reportSectionError(self, QStringLiteral("PatientGateScreen.save"));
        if (self)
            m_working = false;
        co_return;
    }
    if (!self) {
        PatientSession::lock();
        co_return;
    }
    m_working = false;
    openList();
}

QCoro::Task<> PatientGateScreen::submit()
{
    const QString pin = m_unlockPin->text();
    if (m_working || pin.isEmpty())
        co_return;
    m_working = true;
    QPointer<PatientGateScreen> self(this);
    const PatientLockRepository lock;
    bool ok = false;
    int minutes = 0;
    try {
        {
            SectionProgress progress(this, kOpening);
            ok = co_await lock.tryUnlock(pin);
        }
        if (ok)
            co_await lock.recordSuccess();
        else
            minutes = co_await lock.recordFailure();
    } catch (...) {
        PatientSession::lock();
        PatientRepository::clearCache();
        reportSectionError(self, QStringLiteral("PatientGateScreen.submit"));
        if (self)
            m_working = false;
        co_return;
    }
    if (!self) {
        if (ok)
            PatientSession::lock();
        co_return;
    }
    m_working = false;
    if (ok) {
        openList();
        co_return;
    }
    m_unlockPin->clear();
    setFieldError(m_unlockError,
             minutes == 0 ? QStringLiteral("Yanlış şifre. Kalan serbest deneme: %1").arg(std::max(0, 3 - lock.failedAttempts()))
                          : QStringLiteral("Yanlış şifre. %1 kilitlendi.").arg(formatLockDuration(minutes)));
    refresh();
}

} // namespace rudo
