/*
 * Judges in two steps whether an automatic backup can run. backupPasswordNeed sorts the present
 * state into one of three needs, and autoBackupBlock turns that need and the keychain's state into
 * a Turkish explanation, or nothing. The second step also checks for locked boxes itself, so it
 * can report a block even when the need is none.
 */
#include "backup/auto_backup_readiness.h"

#include "backup/backup_boxes.h"
#include "backup/backup_errors.h"
#include "backup/backup_password_store.h"
#include "core/turkish_text.h"
#include "patients/patient_boxes.h"
#include "patients/saved_password_repository.h"
#include "storage/box.h"
#include "system/personal_boxes.h"

#include <algorithm>

namespace rudo {

namespace {

bool holdsSensitiveRecords(const QStringList& names)
{
    return std::any_of(names.begin(), names.end(), [](const QString& name) { return holdsPersonalRecords(name); });
}

// Shared by two messages that both continue with " için", so its grammatical ending has to fit
// that word.
const QString kPersonalRecords = QStringLiteral("kişisel kayıtlar (mali/personel/hasta/şifre kasası) yedeğe girdiği");

} // namespace

AutoBackupPasswordNeed backupPasswordNeed()
{
    try {
        // A set password settles the answer, so the boxes are not looked at.
        if (backupPasswordStore().flagSet())
            return AutoBackupPasswordNeed::passwordSet;
        bool sensitive = holdsSensitiveRecords(backupPersonalBoxNames())
                         || holdsSensitiveRecords(backupPatientBoxNames());
        // The order matters: the vault is asked about plaintext secrets only when its box is open,
        // and only when no other box has already decided the result.
        if (!sensitive && BoxStore::isBoxOpen(kSavedPasswordsBox) && !SavedPasswordRepository::hasPlaintextSecrets())
            sensitive = holdsSensitiveRecords(backupVaultBoxNames());
        return sensitive ? AutoBackupPasswordNeed::personalRecords : AutoBackupPasswordNeed::none;
    } catch (...) {
        // A box that cannot be read: the backup itself reports it when it runs.
        return AutoBackupPasswordNeed::none;
    }
}

std::optional<QString> autoBackupBlock(AutoBackupPasswordNeed need, bool keychainUsable)
{
    // Has to come before the test for none, which would otherwise report that nothing stands in
    // the way.
    if (BackupLockedBoxException::refusesNow()) {
        // No password helps here: a backup would lack the locked sections' records.
        const PersonalBoxesReport& boxes = PersonalBoxes::last();
        return (QStringList{QStringLiteral("Otomatik yedek alınamıyor: kişisel veriler açılamadığı için bu giderilene "
                                           "kadar otomatik de elle de yedek alınmıyor."),
                            sentenceStart(lockedBoxesMissingFromBackup(boxes.locked))}
                + lockedBoxesCause(boxes, boxes.locked))
            .join(QLatin1Char(' '));
    }
    if (need == AutoBackupPasswordNeed::none)
        return std::nullopt;
    // Without a keychain both remaining needs block, and only the reason in the middle differs.
    // With one, passwordSet falls through to the end and gives no block, while personalRecords
    // still stops below because there is no password to keep yet.
    if (!keychainUsable)
        return QStringLiteral("Otomatik yedek bu oturumda alınamıyor: ")
               + (need == AutoBackupPasswordNeed::passwordSet ? QStringLiteral("bir yedek parolası belirlendiği")
                                                              : kPersonalRecords)
               + QStringLiteral(
                   " için parola gerekiyor; otomatik yedek parolayı soramaz, saklamak için de sistem "
                   "anahtarlığı gerekir ve bu oturumda anahtarlık yok. Yedeği Ayarlar ve Yetkilendirme > Yedekleme'de "
                   "\"Şimdi Al\" ya da \"Veritabanını Yedekle\" ile parolayı girerek alın.");
    if (need == AutoBackupPasswordNeed::personalRecords)
        return QStringLiteral("Otomatik yedek alınamıyor: ") + kPersonalRecords
               + QStringLiteral(
                   " için yedek parolası gerekiyor ve henüz belirlenmedi. Ayarlar ve Yetkilendirme > Yedekleme > Yedek "
                   "parolası ile bir parola belirleyin; parolasız yedekte bu kayıtlar korunmasız kalır.");
    return std::nullopt;
}

} // namespace rudo
