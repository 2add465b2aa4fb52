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
    switch (reason) {
    case BoxLockReason::unreadableFile:
        text += oneFile ? QStringLiteral(". Kayıtlar silinmedi, dosya olduğu gibi duruyor. "
                                         "Geri almak için RUDO'yu kapatıp Ayrıntı'daki dosyayı silmeden başka bir "
                                         "klasöre taşıyın, ")
                        : QStringLiteral(". Kayıtlar silinmedi, dosyalar olduğu gibi duruyor. "
                                         "Geri almak için RUDO'yu kapatıp Ayrıntı'daki dosyaları silmeden başka bir "
                                         "klasöre taşıyın, ");
        // The restore refuses while a box stands as a placeholder: the file
        // has to leave the folder first.
        text += QStringLiteral("sonra RUDO'yu açıp bu uyarıdan önceki son yedeği yükleyin (Ayarlar ve Yetkilendirme "
                               "> Yedekleme > Yedekten Geri Yükle).");
        break;
    case BoxLockReason::noKey:
        text += QStringLiteral(". Kayıtlar silinmedi, dosyaları olduğu gibi duruyor; "
                               "sistem anahtarlığı ve içindeki RUDO anahtarı erişilebilir olunca RUDO'yu yeniden "
                               "başlatın, kayıtlar yeniden açılır.");
        break;
    case BoxLockReason::other:
        text += QStringLiteral(". Kayıtlar silinmedi; RUDO yeniden açılınca yeniden denenir.");
        break;
    }
    text += oneSection ? QStringLiteral(" O zamana kadar bu bölüme girilen kayıtlar kaydedilmez.")
                       : QStringLiteral(" O zamana kadar bu bölümlere girilen kayıtlar kaydedilmez.");
    return text;
}

} // namespace

QString personalDataNotice(const PersonalBoxesReport& report)
{
    QStringList lines;
    if (!report.plain.isEmpty())
        lines << QStringLiteral("Sistem anahtarlığına erişilemediği için kişisel verileriniz bu cihazda "
                                "şifrelenmeden saklanıyor.");
    QStringList unreadable;
    for (const BoxLockReason reason : {BoxLockReason::unreadableFile, BoxLockReason::noKey, BoxLockReason::other}) {
        QStringList boxes;
        for (const QString& box : report.locked) {
            if (report.lockReason(box) == reason)
                boxes << box;
        }
        if (boxes.isEmpty())
            continue;
        lines << lockedBoxesParagraph(boxes, reason);
        if (reason == BoxLockReason::unreadableFile)
            unreadable = boxes;
    }
    if (lines.isEmpty())
        return {};
    QString detail = report.error.value_or(QString());
    if (!unreadable.isEmpty()) {
        QStringList files;
        for (const QString& box : unreadable)
            files << report.boxFile(box);
        if (!detail.isEmpty())
            detail += detail.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
        detail += (files.size() == 1 ? QStringLiteral("Bozuk dosya: ") : QStringLiteral("Bozuk dosyalar: "))
                  + files.join(QStringLiteral(", "));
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
