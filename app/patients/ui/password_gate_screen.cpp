/*
 * Fits the general section gate to the password vault: it supplies the texts, the screen to open
 * and the functions that join the PIN lock, the saved passwords and the session key. vaultLock
 * bundles these functions for SectionGateScreen. Setting a PIN and unlocking both end by
 * encrypting saved passwords still in plain, which needs the session key. A wrong PIN goes to
 * recordVaultFailure, which yields the message to show, or nothing after a wipe.
 */
#include "patients/ui/password_gate_screen.h"

#include "patients/password_lock_repository.h"
#include "patients/patient_boxes.h"
#include "patients/saved_password_repository.h"
#include "patients/ui/password_list_screen.h"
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

// Text only: the lockouts applied come from passwordLockoutMinutesFor, so a change to that table
// has to be repeated here.
const QString kRules =
    QStringList{
        QStringLiteral("• İlk 3 yanlış denemede hemen tekrar deneyebilirsiniz."),
        QStringLiteral("• 4. yanlış denemede: 1 dakika kilit"),
        QStringLiteral("• 5. yanlış denemede: 5 dakika kilit"),
        QStringLiteral("• 6. yanlış denemede: 30 dakika kilit"),
        QStringLiteral("• 7. yanlış denemede: 60 dakika kilit"),
        QStringLiteral("• 8. yanlış denemede: 180 dakika kilit"),
        QStringLiteral("• 9. yanlış denemede: 24 saat kilit"),
        QStringLiteral("• 10. yanlış denemede: Şifrelerim kasasındaki TÜM kayıtlar kalıcı olarak silinir (uygulamanın "
                       "diğer verileri etkilenmez)."),
    }
        .join(QLatin1Char('\n'));

SectionGateTexts vaultGateTexts()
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
    t.opening = QStringLiteral("Kasa açılıyor…");
    t.wipedTitle = QStringLiteral("Kasa Silindi");
    t.wipedText = QStringLiteral("10 kez yanlış şifre girildiği için Şifrelerim kasasındaki tüm kayıtlar silindi. "
                                 "Devam etmek için yeni bir kilit şifresi belirleyin.");
    t.boxes = {kSavedPasswordsBox, kPasswordLockBox};
    return t;
}

QCoro::Task<> setVaultPin(QString pin)
{
    // Must come first: encryptPlaintextRecords throws unless the session already holds the key.
    co_await PasswordLockRepository().setPin(pin);
    co_await SavedPasswordRepository::encryptPlaintextRecords();
}

QCoro::Task<bool> unlockVault(QString pin)
{
    const PasswordLockRepository lock;
    const bool ok = co_await lock.tryUnlock(pin);
    // A wrong PIN yields false and leaves the records alone. An error while encrypting leaves this
    // task as an exception, so true is not returned then.
    if (ok)
        co_await SavedPasswordRepository::encryptPlaintextRecords();
    co_return ok;
}

QCoro::Task<> recordVaultSuccess() { co_await PasswordLockRepository().recordSuccess(); }

// The tenth wrong PIN wipes the vault: its records go, the defaults come back
// and the key is forgotten.
QCoro::Task<std::optional<QString>> recordVaultFailure()
{
    const PasswordLockRepository lock;
    const bool wiped = co_await lock.recordFailureAndCheckWipe();
    if (wiped) {
        const SavedPasswordRepository passwords;
        // Has to precede the seeding, which does nothing in a box that still has rows.
        passwords.clear();
        co_await SavedPasswordRepository::seedDefaultsIfEmpty();
        VaultSession::lock();
        // No text stands for "wiped"; every other wrong PIN yields a message.
        co_return std::nullopt;
    }
    // Read after the failure was recorded, so the count includes this attempt.
    const int n = lock.failedAttempts();
    const int minutes = passwordLockoutMinutesFor(n);
    // By the rules shown above, the first wrong PIN gives 3 - 1 = 2 tries left and the third gives
    // 0; from the fourth on there are minutes, and the lockout text is used. The max keeps the
    // number from going below zero.
    co_return minutes == 0 ? QStringLiteral("Yanlış şifre. Kalan deneme: %1").arg(std::max(0, 3 - n))
                           : QStringLiteral("Yanlış şifre. %1 kilitlendi.").arg(formatLockDuration(minutes));
}

SectionLock vaultLock()
{
    // Designated initializers must follow the order in which SectionLock declares its members.
    return {.readState = readLockState<PasswordLockRepository>,
            .setPin = setVaultPin,
            .unlock = unlockVault,
            .recordSuccess = recordVaultSuccess,
            .recordFailure = recordVaultFailure,
            .forget = [] { VaultSession::lock(); }};
}

} // namespace

PasswordGateScreen::PasswordGateScreen(QWidget* parent) : SectionGateScreen(vaultGateTexts(), vaultLock(), parent) {}

// Created without a parent, so the caller has to take ownership.
QWidget* PasswordGateScreen::newList() { return new PasswordListScreen; }

} // namespace rudo
