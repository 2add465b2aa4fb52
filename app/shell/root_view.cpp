#include "shell/root_view.h"

#include "core/mask_home_dir.h"
#include "core/storage_error.h"
#include "datapacks/data_pack_service.h"
#include "shell/rudo_app.h"
#include "system/personal_boxes.h"

namespace rudo {
namespace {

// The repair notice to show now; a failure to remove it from the box shows it
// again at the next start rather than not at all.
std::optional<DataRepairNotice> takeShownRepairNotice()
{
    try {
        return DataPackService::instance().takeRepairNotice();
    } catch (const StorageError&) {
        return DataPackService::instance().pendingRepairNotice();
    }
}

// How records locked by a damaged file come back: the file moved aside, the
// last backup restored (the restore refuses while a box stands as a
// placeholder: the file has to leave the folder first).
QString damagedFileRemedy(bool oneFile)
{
    return (oneFile ? QStringLiteral("RUDO'yu kapatıp Ayrıntı'daki dosyayı silmeden başka bir klasöre taşıyın, ")
                    : QStringLiteral("RUDO'yu kapatıp Ayrıntı'daki dosyaları silmeden başka bir klasöre taşıyın, "))
           + QStringLiteral("sonra RUDO'yu açıp bu uyarıdan önceki son yedeği yükleyin (Ayarlar ve Yetkilendirme > "
                            "Yedekleme > Yedekten Geri Yükle).");
}

// How records locked for want of their key come back.
QString missingKeyRemedy()
{
    return QStringLiteral("sistem anahtarlığı ve içindeki RUDO anahtarı erişilebilir olunca RUDO'yu yeniden "
                          "başlatın, kayıtlar yeniden açılır.");
}

// The paragraph for the boxes locked for one reason: which sections, that
// nothing was deleted, how the records come back, and that new entries there
// are not kept until then.
QString lockedBoxesParagraph(const QStringList& boxes, BoxLockReason reason)
{
    const QStringList sections = sectionsOfBoxes(boxes);
    const bool every = sections.size() == sectionsOfBoxes(encryptedBoxNames()).size();
    const bool oneSection = sections.size() == 1 && !every;
    const bool oneFile = boxes.size() == 1;
    QString text = lockedSectionsHeading(boxes, reason);
    const QString kept = oneFile ? QStringLiteral(". Kayıtlar silinmedi, dosya olduğu gibi duruyor")
                                 : QStringLiteral(". Kayıtlar silinmedi, dosyalar olduğu gibi duruyor");
    switch (reason) {
    case BoxLockReason::unreadableFile:
        text += kept + QStringLiteral(". Geri almak için ") + damagedFileRemedy(oneFile);
        break;
    case BoxLockReason::unreadableFileOrNoKey:
        // The bytes do not tell which: both ways back, the key's first (it
        // moves nothing).
        text += kept
                + (oneFile ? QStringLiteral("; bozuk mu, yoksa anahtarı okunamayan şifreli bir dosya mı olduğu "
                                            "anlaşılamıyor.")
                           : QStringLiteral("; bozuk mu, yoksa anahtarı okunamayan şifreli dosyalar mı oldukları "
                                            "anlaşılamıyor."))
                + QStringLiteral(" Şifreliyse ") + missingKeyRemedy() + QStringLiteral(" Bozuksa geri almak için ")
                + damagedFileRemedy(oneFile);
        break;
    case BoxLockReason::noKey:
        text += kept + QStringLiteral("; ") + missingKeyRemedy();
        break;
    case BoxLockReason::diskFull:
        // Why opening wrote at all, then what to free.
        text += QStringLiteral(". RUDO bu kayıtları açarken diske yazması gerekti, ama diskte boş yer kalmamıştı.")
                + diskFullLockedClause();
        break;
    case BoxLockReason::other:
        text += QStringLiteral(". Kayıtlar silinmedi; RUDO yeniden açılınca yeniden denenir.");
        break;
    }
    text += oneSection ? QStringLiteral(" O zamana kadar bu bölüme girilen kayıtlar kaydedilmez.")
                       : QStringLiteral(" O zamana kadar bu bölümlere girilen kayıtlar kaydedilmez.");
    return text;
}

// "Bozuk dosya: a.hive" and the like: the files of the boxes locked for one
// reason, named so that the notice's steps can be followed.
QString lockedFilesLine(const PersonalBoxesReport& report, const QStringList& boxes, BoxLockReason reason)
{
    QStringList files;
    for (const QString& box : boxes)
        files << report.boxFile(box);
    const bool one = files.size() == 1;
    const QString label = reason == BoxLockReason::unreadableFile
                              ? (one ? QStringLiteral("Bozuk dosya: ") : QStringLiteral("Bozuk dosyalar: "))
                              : (one ? QStringLiteral("Bozuk ya da anahtarı okunamayan dosya: ")
                                     : QStringLiteral("Bozuk ya da anahtarı okunamayan dosyalar: "));
    return label + files.join(QStringLiteral(", "));
}

// The first line while no key is at hand: why, and what it means for the
// records. Boxes that opened without it (plain) store what is entered
// unencrypted; encrypted boxes wait for it, locked, and store nothing.
QString missingKeyLine(const PersonalBoxesReport& report)
{
    const bool waiting = !report.lockedFor(BoxLockReason::noKey).isEmpty();
    const bool plain = !report.plain.isEmpty();
    if (!waiting && !plain)
        return {};
    const QString cause = report.keyMissing
                              ? QStringLiteral("Şifreleme anahtarı sistem anahtarlığında bulunamadığı için ")
                              : QStringLiteral("Sistem anahtarlığına erişilemediği için ");
    if (!waiting)
        return cause + QStringLiteral("kişisel verileriniz bu cihazda şifrelenmeden saklanıyor.");
    if (!plain)
        return cause + QStringLiteral("şifreli kişisel kayıtlar açılamadı.");
    return cause
           + QStringLiteral("şifreli kişisel kayıtlar açılamadı; açılan kişisel bölümlere girilen kayıtlar bu "
                            "cihazda şifrelenmeden saklanıyor.");
}

} // namespace

QString personalDataNotice(const PersonalBoxesReport& report)
{
    QStringList lines;
    if (const QString keyLine = missingKeyLine(report); !keyLine.isEmpty())
        lines << keyLine;
    // The files whose steps move them, named in the technical detail.
    QStringList fileLines;
    for (const BoxLockReason reason : kBoxLockReasons) {
        const QStringList boxes = report.lockedFor(reason);
        if (boxes.isEmpty())
            continue;
        lines << lockedBoxesParagraph(boxes, reason);
        if (reason == BoxLockReason::unreadableFile || reason == BoxLockReason::unreadableFileOrNoKey)
            fileLines << lockedFilesLine(report, boxes, reason);
    }
    if (lines.isEmpty())
        return {};
    QString detail = report.error.value_or(QString());
    for (const QString& line : fileLines) {
        if (!detail.isEmpty())
            detail += detail.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
        detail += line;
    }
    if (!detail.isEmpty())
        lines << QStringLiteral("Ayrıntı: ") + maskHomeDir(detail);
    return lines.join(QLatin1Char('\n'));
}

QString personalDataNoticeDetail(const PersonalBoxesReport& report)
{
    if (personalDataNotice(report).isEmpty() || !report.errorDetail)
        return {};
    return maskHomeDir(*report.errorDetail);
}

QWidget* buildRootView()
{
    auto* app = new RudoApp;
    const PersonalBoxesReport& report = PersonalBoxes::last();
    QString notice = personalDataNotice(report);
    // A repair of damaged reference data is told once, at the start it
    // finished, and so is damage that waits for a full pack the built-in one
    // cannot be; above the personal-data notice, whose technical detail follows it.
    if (const std::optional<DataRepairNotice> repair = takeShownRepairNotice())
        notice = repairNoticeText(*repair) + (notice.isEmpty() ? QString() : QStringLiteral("\n\n") + notice);
    app->setPersistentNotice(notice, personalDataNoticeDetail(report));
    return app;
}

} // namespace rudo
