/*
 * Fills the box of canned replies with the default texts when it is open and holds nothing, either
 * directly or through a task wrapper.
 */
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
    // Nothing is awaited, so the write is finished by the time the task completes.
    writeDefaultsIfEmpty();
    co_return;
}

void CannedReplyRepository::writeDefaultsIfEmpty()
{
    if (!BoxStore::isBoxOpen(kCannedRepliesBox))
        return;
    const auto box = BoxStore::box(kCannedRepliesBox);
    // This test alone prevents duplicates: the keys are new on each call, so a second run into a
    // filled box would add the same texts again.
    if (!box->isEmpty())
        return;
    // One batch: a cut leaves the box empty, and the next start seeds it again.
    std::vector<std::pair<BoxKey, Record>> rows;
    for (const QString& text : defaults())
        rows.emplace_back(newRecordId(), text.toStdString());
    box->putAll(rows);
}

} // namespace rudo
