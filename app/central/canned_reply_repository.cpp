#include "central/canned_reply_repository.h"

#include "central/central_boxes.h"
#include "core/record_time.h"
#include "storage/box.h"

namespace rudo {

const QStringList& CannedReplyRepository::defaults()
{
    static const QStringList texts = {
        QStringLiteral("Teşekkürler, geri bildiriminiz değerlendirmeye alındı."),
        QStringLiteral("Bu öneriniz için teşekkürler, ilgili bölüme ekleyeceğiz."),
        QStringLiteral("Bu konu üzerinde çalışıyoruz, yakında güncellenecek."),
        QStringLiteral("Bu içerik/özellik zaten mevcut, ilgili menüden ulaşabilirsiniz."),
        QStringLiteral("Daha fazla detay verebilir misiniz?"),
        QStringLiteral("Bu talebi şu an için hayata geçiremiyoruz, ilginiz için teşekkürler."),
    };
    return texts;
}

QCoro::Task<> CannedReplyRepository::seedDefaultsIfEmpty()
{
    if (!BoxStore::isBoxOpen(kCannedRepliesBox))
        co_return;
    const auto box = BoxStore::box(kCannedRepliesBox);
    if (!box->isEmpty())
        co_return;
    for (const QString& text : defaults())
        box->put(newRecordId(), text.toStdString());
}

} // namespace rudo
