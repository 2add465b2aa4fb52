#include "personal/attachment_store.h"

#include "storage/document_blob_store.h"
#include "reference/document_store.h"
#include "core/app_errors.h"
#include "storage/box.h"
#include "personal/personal_record_boxes.h"

#include <QUuid>

namespace rudo {

QString AttachmentStore::put(const QByteArray& bytes, const QString& fileName)
{
    if (bytes.isEmpty())
        throw ArgumentError(QStringLiteral("Dosya boş."));
    if (bytes.size() > kMaxBytes) {
        const QString mb = QString::number(static_cast<double>(bytes.size()) / 1024.0 / 1024.0, 'f', 1);
        throw ArgumentError(QStringLiteral("Dosya çok büyük (%1 MB); en fazla 25 MB eklenebilir.").arg(mb));
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    DocumentBlobStore(BoxStore::box(kAttachmentsBox), std::nullopt).write(id, documentRecord(bytes, fileName));
    return id;
}

QCoro::Task<std::pair<qint64, int>> AttachmentStore::stats()
{
    if (!BoxStore::isBoxOpen(kAttachmentsBox))
        co_return std::pair<qint64, int>(0, 0);
    const auto box = BoxStore::box(kAttachmentsBox);
    qint64 bytes = 0;
    int count = 0;
    for (const BoxKey& key : box->keys()) {
        const auto record = box->get(key);
        if (!record)
            continue;
        ++count;
        if (record->is_object())
            if (const auto size = record->find("size"); size != record->end() && size->is_number())
                bytes += size->get<qint64>();
    }
    co_return std::pair<qint64, int>(bytes, count);
}

} // namespace rudo
