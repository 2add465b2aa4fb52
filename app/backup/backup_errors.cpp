/*
 * Builds the Turkish texts that explain why locked personal boxes stop a backup or a restore, and
 * the exceptions that carry such texts. lockedBoxesCause turns a report into one sentence per lock
 * reason; the restore's refusal and BackupLockedBoxException put their own opening in front and
 * join it all into one paragraph. Whether a backup is refused is decided from the report in
 * PersonalBoxes::last(), so throwIfRefused has to run before a backup is built. The remaining
 * exceptions carry fixed messages.
 */
#include "backup/backup_errors.h"

#include "core/turkish_text.h"
#include "system/personal_boxes.h"

namespace rudo {

namespace {

// The refusal's opening sentence followed by the cause, as one paragraph.
QString refusal(const QString& opening, const QStringList& cause)
{
    // With an empty cause the opening stands alone, without a trailing space. Only spaces are put
    // between the parts, so each part must bring its own full stop.
    return (QStringList{opening} + cause).join(QLatin1Char(' '));
}

// The restore refuses until the damaged files have left the folder: the
// notice's steps, "geri yüklemek için ..." (lower case, to follow a clause).
QString damagedFilesRestoreSteps(qsizetype files)
{
    // One file gives "bozuk dosyayı", three give "bozuk dosyaları". The text ends with its own
    // full stop, so callers add none.
    return QStringLiteral("geri yüklemek için en üstteki uyarıdaki adımları izleyin: RUDO'yu kapatıp uyarının "
                          "Ayrıntı'sındaki %1 silmeden başka bir klasöre taşıyın, sonra RUDO'yu açıp yedeği yeniden "
                          "yükleyin.")
        .arg(files == 1 ? QStringLiteral("bozuk dosyayı") : QStringLiteral("bozuk dosyaları"));
}

} // namespace

// The result follows the order of kBoxLockReasons, not that of `boxes`: boxes locked for two
// different reasons give two sentences, and a reason that locks none of them gives none.
QStringList lockedBoxesCause(const PersonalBoxesReport& report, const QStringList& boxes, bool restoring)
{
    QStringList sentences;
    for (const BoxLockReason reason : kBoxLockReasons) {
        const QStringList locked = report.lockedFor(reason, boxes);
        if (locked.isEmpty())
            continue;
        // The heading is closed as a sentence here, so what a case appends must start with a space
        // of its own unless the called helper supplies it.
        QString sentence = lockedSectionsHeading(locked, reason) + QLatin1Char('.');
        switch (reason) {
        case BoxLockReason::unreadableFile:
            if (restoring)
                sentence += QStringLiteral(" Kayıtlar silinmedi. ")
                            + sentenceStart(damagedFilesRestoreSteps(locked.size()));
            else
                sentence += lockedRecordsKeptClause();
            break;
        case BoxLockReason::unreadableFileOrNoKey:
            // The bytes do not tell which: both ways back.
            sentence += (locked.size() == 1 ? QStringLiteral(" Kayıtlar silinmedi. Kayıt dosyası şifreliyse ")
                                            : QStringLiteral(" Kayıtlar silinmedi. Kayıt dosyaları şifreliyse "))
                        + missingKeySteps(report) + QStringLiteral("; bozuksa ")
                        + (restoring ? damagedFilesRestoreSteps(locked.size())
                                     : QStringLiteral("nasıl geri alınacağı en üstteki uyarıda yazıyor."));
            break;
        case BoxLockReason::noKey:
            // Here the same key steps form a sentence of their own, which is why they get a
            // capital and a full stop.
            sentence += QLatin1Char(' ') + sentenceStart(missingKeySteps(report)) + QLatin1Char('.');
            break;
        case BoxLockReason::diskFull:
        case BoxLockReason::other:
            sentence += lockedRecordsEnding(reason);
            break;
        }
        sentences << sentence;
    }
    return sentences;
}

// Passes true for `restoring`, so damaged files are explained with the full steps rather than a
// pointer to the notice.
QString lockedBoxesRestoreRefusal(const PersonalBoxesReport& report, const QStringList& boxes)
{
    return refusal(QStringLiteral("Kişisel veriler açılamadı, bu yüzden geri yükleme yapılmadı: geri yüklenen kayıtlar "
                                  "kaybolurdu."),
                   lockedBoxesCause(report, boxes, true));
}

// Starts in lower case because it continues a sentence after a colon.
QString lockedBoxesMissingFromBackup(const QStringList& boxes)
{
    // Sections are counted, not boxes: two boxes of one section still give the singular.
    const bool one = sectionsOfBoxes(boxes).size() == 1;
    return (one ? QStringLiteral("açılamayan bölümün") : QStringLiteral("açılamayan bölümlerin"))
           + QStringLiteral(" kayıtları yedekte eksik kalırdı; eksik yedek, o kayıtları taşıyan önceki yedeklerinizin "
                            "yerine geçebilirdi.");
}

// The boxes are copied out of the report, so boxes() stays valid after the report is gone. The
// opening must keep both phrases that isRefusal looks for.
BackupLockedBoxException::BackupLockedBoxException(const PersonalBoxesReport& report)
    : AppError(refusal(QStringLiteral("Kişisel veriler açılamadı, bu yüzden yedek alınmadı: ")
                           + lockedBoxesMissingFromBackup(report.locked),
                       lockedBoxesCause(report, report.locked))),
      m_boxes(report.locked)
{}

// Both phrases are needed: the restore's refusal begins with the same words but goes on with "bu
// yüzden geri yükleme yapılmadı". The count in brackets may stand between them, so they are tested
// separately.
bool BackupLockedBoxException::isRefusal(const QString& text)
{
    // Earlier versions counted the boxes: "Kişisel veriler açılamadı (2 kutu), bu yüzden yedek alınmadı".
    return text.startsWith(QStringLiteral("Kişisel veriler açılamadı"))
           && text.contains(QStringLiteral("bu yüzden yedek alınmadı"));
}

bool BackupLockedBoxException::refusesNow() { return !PersonalBoxes::last().locked.isEmpty(); }

void BackupLockedBoxException::throwIfRefused()
{
    if (refusesNow())
        throw BackupLockedBoxException(PersonalBoxes::last());
}

BackupPasswordRequiredException::BackupPasswordRequiredException()
    : AppError(QStringLiteral(
        "Kişisel kayıtlar (mali/personel/hasta/şifre kasası) yedeğe giriyor; önce bir yedek "
        "parolası belirleyin (Ayarlar ve Yetkilendirme > Yedekleme > Yedek parolası). Parolasız yedekte bu "
        "kayıtlar korunmasız kalır."))
{}

BackupKeyringRequiredException::BackupKeyringRequiredException()
    : AppError(QStringLiteral(
        "Otomatik yedek alınmadı: kişisel kayıtlar yedeğe girdiği (ya da bir yedek parolası "
        "belirlendiği) için parola gerekiyor; otomatik yedek parolayı soramaz, saklamak için de "
        "sistem anahtarlığı gerekir ve bu oturumda anahtarlık yok. Yedeği Ayarlar ve Yetkilendirme > Yedekleme'de "
        "\"Veritabanını Yedekle\" ya da \"Şimdi Al\" ile parolayı girerek alın."))
{}

BackupPasswordUnavailable::BackupPasswordUnavailable()
    : AppError(QStringLiteral("Yedek parolası anahtar zincirinden okunamadı. Ayarlar'dan parolayı yeniden belirleyin."))
{}

} // namespace rudo
