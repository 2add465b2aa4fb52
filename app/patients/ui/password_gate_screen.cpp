#include "patients/ui/password_gate_screen.h"

#include "patients/password_lock_repository.h"
#include "patients/saved_password_repository.h"
#include "patients/ui/password_list_screen.h"
#include "patients/ui/section_progress.h"
#include "patients/vault_session.h"
#include "widgets/app_shell.h"
#include "widgets/dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace rudo {

namespace {

const QString kRules = QStringList{
    QStringLiteral("• İlk 3 yanlış denemede hemen tekrar deneyebilirsiniz."),
    QStringLiteral("• 4. yanlış denemede: 1 dakika kilit"),
    QStringLiteral("• 5. yanlış denemede: 5 dakika kilit"),
    QStringLiteral("• 6. yanlış denemede: 30 dakika kilit"),
    QStringLiteral("• 7. yanlış denemede: 60 dakika kilit"),
    QStringLiteral("• 8. yanlış denemede: 180 dakika kilit"),
    QStringLiteral("• 9. yanlış denemede: 24 saat kilit"),
    QStringLiteral("• 10. yanlış denemede: Şifrelerim kasasındaki TÜM kayıtlar kalıcı olarak silinir (uygulamanın "
                   "diğer verileri etkilenmez)."),
}.join(QLatin1Char('\n'));

SectionGateTexts gateTexts()
{
    SectionGateTexts t;
    t.objectName = QStringLiteral("passwordGate");
    t.title = QStringLiteral("Şifrelerim");
    t.setupGlyph = QStringLiteral("lock");
    t.setupIntro = QStringLiteral("Şifrelerim bölümüne girmek için bir kilit şifresi belirleyin. Bu şifre, uygulama "
                                  "girişinizden bağımsız, sadece bu bölüm için ek bir korumadır.");
    t.rulesHeading = QStringLiteral("Yanlış deneme kuralları");
    t.rulesText = kRules;
    t.unlockIntro = QStringLiteral("Şifrelerim kilitli. Devam etmek için kilit şifrenizi girin.");
    return t;
}

} // namespace

PasswordGateScreen::PasswordGateScreen(QWidget* parent)
    : SectionGateScreen(gateTexts(),
                        [](SectionLockState& state) {
                            const PasswordLockRepository lock;
                            state.pinSet = lock.isPinSet();
                            state.lockoutUntil = lock.lockoutUntil();
                        },
                        parent)
{
}

void PasswordGateScreen::openList()
{
    if (AppShell* shell = AppShell::of(this)) {
        replaceTopPage(shell, new PasswordListScreen);
        return;
    }
    VaultSession::lock();
}

QCoro::Task<> PasswordGateScreen::save()
{
    if (m_working)
        co_return;
    const std::optional<QString> checked = checkedNewPin();
    if (!checked)
        co_return;
    const QString pin = *checked;
    m_working = true;
    QPointer<PasswordGateScreen> self(this);
    try {
        SectionProgress progress(this, QStringLiteral("Kasa açılıyor…"));
        co_await PasswordLockRepository().setPin(pin);
        co_await SavedPasswordRepository::encryptPlaintextRecords();
    } catch (...) {
        VaultSession::lock();
        reportSectionError(self, QStringLiteral("PasswordGateScreen.save"));
        if (self)
            m_working = false;
        co_return;
    }
    if (!self) {
        VaultSession::lock();
        co_return;
    }
    m_working = false;
    openList();
}

QCoro::Task<> PasswordGateScreen::submit()
{
    const QString pin = m_unlockPin->text();
    if (m_working || pin.isEmpty())
        co_return;
    m_working = true;
    QPointer<PasswordGateScreen> self(this);
    const PasswordLockRepository lock;
    bool ok = false;
    bool wiped = false;
    try {
        {
            SectionProgress progress(this, QStringLiteral("Kasa açılıyor…"));
            ok = co_await lock.tryUnlock(pin);
            if (ok)
                co_await SavedPasswordRepository::encryptPlaintextRecords();
        }
        if (ok) {
            co_await lock.recordSuccess();
        } else {
            wiped = co_await lock.recordFailureAndCheckWipe();
            if (wiped) {
                const SavedPasswordRepository passwords;
                passwords.clear();
                co_await SavedPasswordRepository::seedDefaultsIfEmpty();
                VaultSession::lock();
            }
        }
    } catch (...) {
        VaultSession::lock();
        reportSectionError(self, QStringLiteral("PasswordGateScreen.submit"));
        if (self)
            m_working = false;
        co_return;
    }
    if (!self) {
        if (ok)
            VaultSession::lock();
        co_return;
    }
    m_working = false;
    if (ok) {
        openList();
        co_return;
    }
    if (!wiped) {
        m_unlockPin->clear();
        const int n = lock.failedAttempts();
        const int minutes = passwordLockoutMinutesFor(n);
        setFieldError(m_unlockError, minutes == 0
                                         ? QStringLiteral("Yanlış şifre. Kalan deneme: %1").arg(std::max(0, 3 - n))
                                         : QStringLiteral("Yanlış şifre. %1 kilitlendi.").arg(formatLockDuration(minutes)));
        refresh();
        co_return;
    }
    m_working = true;
    QPointer<QDialog> dialog = makeTitledDialog(this, QStringLiteral("Kasa Silindi"));
    dialog->setObjectName(QStringLiteral("wipedDialog"));
    auto* text = new QLabel(QStringLiteral("10 kez yanlış şifre girildiği için Şifrelerim kasasındaki tüm kayıtlar "
                                           "silindi. Devam etmek için yeni bir kilit şifresi belirleyin."),
                            dialog);
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    dialog->layout()->addWidget(text);
    QPushButton* okButton = makeFilledButton(QStringLiteral("Tamam"), dialog);
    dialogButtonRow(dialog)->addWidget(okButton);
    connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (!self)
        co_return;
    m_working = false;
    m_unlockPin->clear();
    setFieldError(m_unlockError, {});
    refresh();
}

} // namespace rudo
