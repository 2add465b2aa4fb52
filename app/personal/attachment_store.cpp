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

} // namespace rudo
